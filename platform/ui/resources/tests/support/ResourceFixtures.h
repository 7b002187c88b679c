// Test helpers of the resource tests: BMP files written from pixels, and compiled resources
// registered for a module of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/ui/resources/ResourceCompiler.h"

namespace tkx::test {

// A BMP file of 0x00RRGGBB pixels (rows top down) at 24 bits, or at 8 bits with a colour
// table of the distinct colours; `topDown` stores the rows in that order.
inline std::vector<BYTE> BmpFile(int width, int height, const std::vector<DWORD>& pixels, int bits = 24,
                                 bool topDown = false)
{
    std::vector<DWORD> palette;
    if (bits == 8)
        for (DWORD p : pixels) {
            bool found = false;
            for (DWORD q : palette)
                found = found || q == p;
            if (!found)
                palette.push_back(p);
        }
    const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
    const size_t offset = 14 + 40 + palette.size() * 4;
    std::vector<BYTE> f(offset + stride * static_cast<size_t>(height), 0);
    auto put = [&f](size_t at, DWORD v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<DWORD>(f.size()), 4);
    put(10, static_cast<DWORD>(offset), 4);
    put(14, 40, 4);
    put(18, static_cast<DWORD>(width), 4);
    put(22, static_cast<DWORD>(topDown ? -height : height), 4);
    put(26, 1, 2);
    put(28, static_cast<DWORD>(bits), 2);
    put(46, static_cast<DWORD>(palette.size()), 4);
    for (size_t i = 0; i < palette.size(); ++i)
        put(54 + i * 4, palette[i], 4);
    for (int y = 0; y < height; ++y) {
        const size_t row = offset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (bits == 8) {
                for (size_t i = 0; i < palette.size(); ++i)
                    if (palette[i] == p)
                        f[row + static_cast<size_t>(x)] = static_cast<BYTE>(i);
            } else {
                put(row + static_cast<size_t>(x) * 3, p, 3);
            }
        }
    }
    return f;
}

// Registers compiled resources for `module` (a handle of the test's own choosing).
inline void RegisterCompiled(HMODULE module, const std::vector<tkx::resources::CompiledResource>& compiled)
{
    std::vector<tkx::resources::Entry> entries;
    for (const tkx::resources::CompiledResource& r : compiled)
        entries.push_back(tkx::resources::Entry{r.type.c_str(), r.name.c_str(), r.bytes.data(),
                                                static_cast<DWORD>(r.bytes.size())});
    tkx::resources::Register(module, entries.data(), entries.size());
}

inline HMODULE TestModule(uintptr_t n) { return reinterpret_cast<HMODULE>(0x7000 + n * 0x10); }

}  // namespace tkx::test
