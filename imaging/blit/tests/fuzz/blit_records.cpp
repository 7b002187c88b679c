// Fuzz target: stored blit-effect and alpha-table records loaded from outside bytes.
#include <cstdint>
#include <vector>

#include "imaging/blit/ZBlitFX.h"
#include "imaging/blit/ZTableAlpha16.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"

// Uses the lowest bit of the first byte to choose a record type, loads the rest as that record,
// and traps if a load that succeeds breaks the type's rule: a table size that fits its level bits,
// or a block size of 100 with known flags only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        if (data[0] & 1) {
            ZTableAlpha16 table;
            table.Serialize(ar);
            if (table.GetSize() != (table.GetTable() ? (DWORD(1) << table.GetLevelBits()) * 1024 : 0))
                __builtin_trap();
        } else {
            ZBlitFX fx;
            fx.Serialize(ar);
            if (fx.m_fx.dwSize != 100 || (fx.m_flags & ~ZBLITFX_KNOWN_FLAGS))
                __builtin_trap();
        }
    } catch (CException* e) {
        // Rejected input is a normal outcome; the exception arrives by pointer and must be deleted
        // here.
        e->Delete();
    }
    return 0;
}
