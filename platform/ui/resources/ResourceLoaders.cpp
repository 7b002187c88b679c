// Finding a resource's bytes and reading them into templates; the string and bitmap loaders.
#include <cstring>

#include "platform/ui/resources/WinResources.h"

namespace {

// The bytes of a resource; false when the module has none of that type and name.
bool Find(HINSTANCE module, LPCSTR name, LPCSTR type, const BYTE*& data, size_t& size)
{
    // Both lookups take the same module, so a null one passes through unchanged to the resource
    // functions.
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
        return false;
    // The pointer refers to the resource's own bytes; no copy is made here and the callers never
    // free it.
    data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    size = SizeofResource(module, found);
    return data != nullptr;
}

// The read function runs only after Find has set data and size. A missing resource and a malformed
// one both come back as false, so callers cannot tell them apart.
template <class T, class Reader>
bool LoadTemplate(HINSTANCE module, LPCSTR name, LPCSTR type, T& out, Reader read)
{
    const BYTE* data = nullptr;
    size_t size = 0;
    return Find(module, name, type, data, size) && read(data, size, out);
}

}  // namespace

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // The buffer is emptied before the lookup, so a caller that ignores the result still reads a
    // valid empty string.
    buffer[0] = '\0';
    const BYTE* data = nullptr;
    size_t length = 0;
    // MAKEINTRESOURCE keeps 16 bits, so without the range check id 65537 would find string 1.
    if (id == 0 || id > 0xFFFF || !Find(module, MAKEINTRESOURCE(id), RT_STRING, data, length))
        return 0;
    // The layout has no terminator, so the resource size is the length unless a zero comes
    // earlier.
    if (const void* zero = std::memchr(data, 0, length))
        length = static_cast<size_t>(static_cast<const BYTE*>(zero) - data);
    // One byte is kept for the zero: an 11-byte text and size 8 copy 7 bytes and put the zero at
    // buffer[7].
    if (length > static_cast<size_t>(size - 1))
        length = static_cast<size_t>(size - 1);
    std::memcpy(buffer, data, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

namespace tkx::resources {

bool LoadMenuTemplate(HINSTANCE module, LPCSTR name, tkx::ui::MenuTemplate& menu)
{
    return LoadTemplate(module, name, RT_MENU, menu, ReadMenu);
}

bool LoadAcceleratorTable(HINSTANCE module, LPCSTR name, std::vector<ACCEL>& table)
{
    return LoadTemplate(module, name, RT_ACCELERATOR, table, ReadAccelerators);
}

bool LoadDialogTemplate(HINSTANCE module, LPCSTR name, tkx::ui::DialogTemplate& dialog)
{
    return LoadTemplate(module, name, RT_DIALOG, dialog, ReadDialog);
}

bool LoadToolBarTemplate(HINSTANCE module, LPCSTR name, tkx::ui::ToolBarTemplate& toolBar)
{
    return LoadTemplate(module, name, RT_TOOLBAR, toolBar, ReadToolBar);
}

bool LoadIconImage(HINSTANCE module, LPCSTR name, tkx::ui::IconImage& icon)
{
    return LoadTemplate(module, name, RT_ICON, icon, ReadIcon);
}

bool LoadBitmapImage(HINSTANCE module, LPCSTR name, BitmapImage& bitmap)
{
    return LoadTemplate(module, name, RT_BITMAP, bitmap, ReadBitmap);
}

bool LoadVersionInfo(HINSTANCE module, LPCSTR name, VersionInfo& version)
{
    return LoadTemplate(module, name, RT_VERSION, version, ReadVersion);
}

}  // namespace tkx::resources

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name)
{
    tkx::resources::BitmapImage image;
    if (!tkx::resources::LoadBitmapImage(module, name, image))
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // rows top down, as the resource keeps them
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row is exactly width * 4 bytes with no padding, which lets the single copy
    // below fill the whole section.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    // The section was made from the same width and height: a 3 by 2 picture copies 6 pixels, 24
    // bytes.
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(DWORD));
    return bitmap;
}
