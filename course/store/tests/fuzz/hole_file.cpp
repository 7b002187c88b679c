// Fuzzes the hole-file reading road: the input, after a valid chunk-file header, is written as
// a hole file and read as the course store reads it: the hole part, the terrain and the
// overhead picture. Failures must be results or framework exceptions, never crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "course/parts/EPartHole.h"
#include "course/store/EFileHoleKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "imaging/dib/ZDIB.h"

namespace {

const std::string& InputPath()
{
    static const std::string path = "/tmp/tkx-fuzz-hole-" + std::to_string(::getpid()) + ".hol";
    return path;
}

void RemoveInput() { std::remove(InputPath().c_str()); }

bool WriteInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(193, 0);
    for (int at : {185, 189}) {
        file[size_t(at)] = 1000 & 0xFF;
        file[size_t(at) + 1] = 1000 >> 8;
    }
    file.insert(file.end(), data, data + size);
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (std::atexit(RemoveInput), true);
    (void)registered;
    if (!WriteInput(data, size))
        return 0;
    try {
        EFileHoleKelm file(InputPath().c_str());
        try {
            EPartHole part;
            file.ReadHolePart(part);
        } catch (CException* e) {
            e->Delete();
        }
        EHoleTerrain terrain;
        const WORD before = terrain.GetSampleCount() ? terrain.GetSample(0, 0) : 0;
        if (!file.ReadTerrain(terrain) && terrain.GetSampleCount() && terrain.GetSample(0, 0) != before)
            std::abort();  // a refused terrain leaves the grid as it was
        ZDIB dib;
        if (!file.ReadOverheadBitmap(dib) && dib.GetWidth() != 8)
            std::abort();  // a refused picture leaves the bitmap as it was
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
