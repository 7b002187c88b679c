// Icons and cursors: pictures behind HICON handles (made from images, or the standard ones the
// window system draws itself), drawing them, and the cursor shown.
#include <cmath>
#include <map>
#include <memory>

#include "platform/ui/core/WindowInternal.h"

namespace {

// Keeps pictures in one table keyed by made-up handle numbers, and draws them pixel by pixel.
// AddIcon gives out the handles, and the other functions look a handle up before using it, so an
// unknown one ends in null or FALSE. Standard icons and cursors are built on first request,
// remembered by id and flagged so that destroying them has no effect. Cursors live in the same
// table as icons, while the current cursor and the show count are held in the shared window state.
struct IconObject {
    tkx::ui::IconImage image;
    bool standard = false;  // shared, never destroyed
};

// The map is allocated once and never deleted, so it can still be used while other static objects
// are being destroyed at exit.
std::map<HICON, std::unique_ptr<IconObject>>& Icons()
{
    static auto* icons = new std::map<HICON, std::unique_ptr<IconObject>>;
    return *icons;
}

// Only ever grows, 0x7100, then 0x7110 and so on, so the handle of a destroyed icon is not given
// to a new one. The numbers are keys, not addresses to follow.
uintptr_t nextIcon = 0x7100;

HICON AddIcon(tkx::ui::IconImage image, bool standard)
{
    auto obj = std::make_unique<IconObject>();
    obj->image = std::move(image);
    obj->standard = standard;
    HICON h = reinterpret_cast<HICON>(nextIcon);
    nextIcon += 0x10;
    Icons()[h] = std::move(obj);
    return h;
}

// The table keeps ownership; the pointer holds until that icon is erased, and adding other icons
// does not move it.
IconObject* FindIcon(HICON icon)
{
    auto it = Icons().find(icon);
    return it == Icons().end() ? nullptr : it->second.get();
}

constexpr DWORD kClear = 0x00000000u;
// A COLORREF has red in its lowest byte, while a picture has alpha on top, then red, green and
// blue. RGB(255, 0, 0), which is 0x000000FF, becomes 0xFFFF0000.
DWORD Opaque(COLORREF rgb) { return 0xFF000000u | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb); }

// A picture of the standard icons: a disc or a triangle with a sign on it.
tkx::ui::IconImage StandardPicture(int which)
{
    tkx::ui::IconImage img;
    img.width = img.height = 32;
    img.pixels.assign(32 * 32, kClear);
    auto set = [&](int x, int y, DWORD c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32)
            img.pixels[static_cast<size_t>(y * 32 + x)] = c;
    };
    auto disc = [&](DWORD fill) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The centre falls between pixels 15 and 16, which keeps the disc symmetric in 32
                // pixels. At y 15, x 0 is about 15.5 away and stays clear, while x 1 is about 14.5
                // away and becomes outline.
                double d = std::hypot(x - 15.5, y - 15.5);
                if (d <= 15.0)
                    set(x, y, d > 14.0 ? Opaque(RGB(0, 0, 0)) : fill);
            }
    };
    // The right and bottom limits are exclusive, as in a RECT.
    auto bar = [&](int l, int t, int r, int b, DWORD c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                set(x, y, c);
    };
    switch (which) {
    case 32513: {  // hand (error): a red disc with a white cross
        disc(Opaque(RGB(255, 0, 0)));
        for (int i = 9; i < 23; ++i)
            for (int k = -1; k <= 1; ++k) {
                set(i + k, i, Opaque(RGB(255, 255, 255)));
                set(i + k, 31 - i, Opaque(RGB(255, 255, 255)));
            }
        break;
    }
    case 32514:  // question: a white disc with a blue question mark
        disc(Opaque(RGB(255, 255, 255)));
        bar(12, 7, 20, 10, Opaque(RGB(0, 0, 255)));
        bar(18, 9, 21, 15, Opaque(RGB(0, 0, 255)));
        bar(14, 14, 19, 17, Opaque(RGB(0, 0, 255)));
        bar(14, 16, 17, 20, Opaque(RGB(0, 0, 255)));
        bar(14, 22, 17, 25, Opaque(RGB(0, 0, 255)));
        break;
    case 32515: {  // exclamation: a yellow triangle with a black mark
        for (int y = 2; y < 30; ++y) {
            // The half width grows by one every two rows: 1 at y 2, which is two pixels, up to 14
            // at y 29, which spans x 2 to 29.
            int half = (y - 2) / 2 + 1;
            for (int x = 16 - half; x < 16 + half; ++x)
                set(x, y, (x == 16 - half || x == 15 + half || y == 29) ? Opaque(RGB(0, 0, 0)) : Opaque(RGB(255, 255, 0)));
        }
        bar(14, 10, 18, 22, Opaque(RGB(0, 0, 0)));
        bar(14, 24, 18, 27, Opaque(RGB(0, 0, 0)));
        break;
    }
    case 32516:  // asterisk (information): a white disc with a blue 'i'
        disc(Opaque(RGB(255, 255, 255)));
        bar(14, 7, 18, 11, Opaque(RGB(0, 0, 255)));
        bar(14, 13, 18, 25, Opaque(RGB(0, 0, 255)));
        bar(12, 23, 20, 25, Opaque(RGB(0, 0, 255)));
        break;
    default:  // application: a window with a blue title bar
        // Each bar covers part of the one before, so the order matters: the black one survives as
        // a one-pixel frame, and the title bar lies over the white.
        bar(3, 5, 29, 27, Opaque(RGB(0, 0, 0)));
        bar(4, 6, 28, 26, Opaque(RGB(255, 255, 255)));
        bar(4, 6, 28, 10, Opaque(RGB(0, 0, 128)));
        break;
    }
    return img;
}

}  // namespace

namespace tkx::ui {

HICON CreateIconFromImage(const IconImage& image)
{
    // The pixel count must match the size exactly, because DrawIconEx computes its index from
    // width and height without checking it again.
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return nullptr;
    return AddIcon(image, false);
}

HICON StandardIcon(LPCSTR name)
{
    // The name has to be a number packed into the pointer; a real string is refused before it
    // could be taken for an id.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (id < 32512 || id > 32516)
        return nullptr;
    static std::map<int, HICON>* made = new std::map<int, HICON>;
    auto it = made->find(id);
    if (it != made->end())
        return it->second;
    HICON h = AddIcon(StandardPicture(id), true);
    (*made)[id] = h;
    return h;
}

}  // namespace tkx::ui

BOOL DestroyIcon(HICON icon)
{
    auto it = Icons().find(icon);
    if (it == Icons().end())
        return FALSE;
    // A standard icon stays in the table and the call still reports success, so its remembered
    // handle remains valid.
    if (!it->second->standard)
        Icons().erase(it);
    return TRUE;
}

HICON CopyIcon(HICON icon)
{
    IconObject* o = FindIcon(icon);
    // The copy is not standard even if its source is, so its owner can and must destroy it.
    return o ? AddIcon(o->image, false) : nullptr;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT)
{
    IconObject* o = FindIcon(icon);
    if (!dc || !o)
        return FALSE;
    const tkx::ui::IconImage& img = o->image;
    if (width <= 0)
        width = img.width;
    if (height <= 0)
        height = img.height;
    for (int dy = 0; dy < height; ++dy) {
        // Picks the nearest earlier source row by integer division: drawing 32 rows at height 16
        // takes row 10 for dy 5.
        int sy = dy * img.height / height;
        for (int dx = 0; dx < width; ++dx) {
            int sx = dx * img.width / width;
            DWORD p = img.pixels[static_cast<size_t>(sy) * static_cast<size_t>(img.width) + static_cast<size_t>(sx)];
            // Alpha only switches a pixel on or off: zero leaves the background, and any other
            // value paints the full colour without blending.
            if (p >> 24)
                SetPixelV(dc, x + dx, y + dy, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// ---- Cursors -------------------------------------------------------------------------------

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    static std::map<int, HCURSOR>* cursors = new std::map<int, HCURSOR>;
    auto it = cursors->find(id);
    if (it != cursors->end())
        return it->second;
    // Checked after the lookup, which is harmless because only ids inside this range are ever
    // stored.
    if (id < 32512 || id > 32651)
        return nullptr;
    // Cursors are shapes the back end shows; a tiny arrow picture stands for all of them.
    tkx::ui::IconImage img;
    img.width = img.height = 1;
    img.pixels.assign(1, 0xFF000000u);
    // Marked as standard, so DestroyCursor cannot invalidate the handle remembered for this id.
    HCURSOR h = AddIcon(img, true);
    (*cursors)[id] = h;
    return h;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = tkx::ui::detail::State();
    HCURSOR old = s.currentCursor;
    // The back end is told only about a real change, so setting the same cursor repeatedly costs
    // nothing there.
    if (cursor != old) {
        s.currentCursor = cursor;
        tkx::ui::Backend().SetCursor(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return tkx::ui::detail::State().currentCursor; }

// Returns the count after the change, so calls to show and to hide have to balance.
int ShowCursor(BOOL show)
{
    auto& s = tkx::ui::detail::State();
    s.cursorCount += show ? 1 : -1;
    return s.cursorCount;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }
