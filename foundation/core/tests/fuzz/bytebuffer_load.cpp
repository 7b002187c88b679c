// Fuzz target: byte buffers loaded from arbitrary archive data, one after another until the
// data runs out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/core/ZByteBuffer.h"
#include "platform/afx/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        ZByteBuffer buffer;
        for (int i = 0; i < 64; ++i) {
            ar >> buffer;
            if (buffer.GetSize() > size)
                __builtin_trap();  // a buffer can never hold more than the data
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
