// Fuzz target: path records loaded from arbitrary archive data, one after another until the
// data runs out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/files/ZFilePath.h"
#include "platform/afx/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        for (int i = 0; i < 16; ++i) {
            ZFilePath path;
            path.Serialize(ar);
            if (static_cast<size_t>(path.GetFullPath().GetLength()) > size)
                __builtin_trap();  // a path can never be longer than the data
            ZFilePath copy(path.GetFileName(), path.GetDriveDirectory(TRUE));
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
