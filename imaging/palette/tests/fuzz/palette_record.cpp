// Fuzzes the stored palette record: any bytes load into a palette of at most 256 entries or
// fail with an archive exception; nothing is read beyond the bytes given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/palette/ZPalette.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size()));
    ZPalette palette;
    try {
        CArchive ar(&file, CArchive::load);
        palette.Serialize(ar);
        DWORD next;
        ar >> next;  // the archive stays usable after the block
    } catch (CException* e) {
        e->Delete();
    }
    if (palette.GetEntryCount() < 0 || palette.GetEntryCount() > 256)
        std::abort();
    if (file.GetPosition() > bytes.size())
        std::abort();
    return 0;
}
