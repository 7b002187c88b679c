// Fuzzes the stored records of this folder: the bytes after a first selector byte are read as
// one object record requiring the version record or the star spec; each either loads or is
// refused with a framework exception.
#include <cstdint>
#include <vector>

#include "foundation/storage/ZStarSpec.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CRuntimeClass* required = (data[0] & 1) ? RUNTIME_CLASS(ZStarSpec) : RUNTIME_CLASS(ZVersionInfo);
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        CObject* object = ar.ReadObject(required);
        delete object;
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
