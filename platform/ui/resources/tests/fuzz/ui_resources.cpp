// Fuzzes the readers of compiled user-interface resources, the BMP reader of the resource
// compiler and the compiler itself, each with the same bytes. A resource that reads writes the
// very same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/resources/ResourceCompiler.h"
#include "platform/ui/resources/ResourceFormat.h"

namespace {

template <class T, class Read, class Write>
void RoundTrip(const BYTE* data, size_t size, Read read, Write write)
{
    T value;
    if (!read(data, size, value))
        return;
    std::vector<BYTE> again;
    if (!write(value, again) || again != std::vector<BYTE>(data, data + size))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace r = tkx::resources;
    RoundTrip<tkx::ui::MenuTemplate>(data, size, r::ReadMenu, r::WriteMenu);
    RoundTrip<std::vector<ACCEL>>(data, size, r::ReadAccelerators, r::WriteAccelerators);
    RoundTrip<tkx::ui::DialogTemplate>(data, size, r::ReadDialog, r::WriteDialog);
    RoundTrip<tkx::ui::ToolBarTemplate>(data, size, r::ReadToolBar, r::WriteToolBar);
    RoundTrip<tkx::ui::IconImage>(data, size, r::ReadIcon, r::WriteIcon);
    RoundTrip<r::BitmapImage>(data, size, r::ReadBitmap, r::WriteBitmap);
    RoundTrip<r::VersionInfo>(data, size, r::ReadVersion, r::WriteVersion);

    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    std::string error;
    if (r::ReadBmpFile(std::vector<BYTE>(data, data + size), width, height, pixels, error) &&
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        std::abort();

    // The same bytes as a source; the files it names are looked for in a folder that holds none.
    std::vector<r::CompiledResource> out;
    error.clear();
    if (!r::CompileResources(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent/", "fuzz", out,
                             error) &&
        error.empty())
        std::abort();
    return 0;
}
