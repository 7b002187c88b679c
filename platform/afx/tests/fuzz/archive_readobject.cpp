// Fuzz target: CArchive::ReadObject over arbitrary bytes in a CMemFile, with a few registered
// classes (plain, versionable, and one holding a child, a name and counted arrays).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx/Afx.h"

namespace fuzz_archive {

// No class here owns another object: the harness frees every object the archive created,
// so shared references (back references) are never freed twice and nothing leaks.
class FzPlain : public CObject {
    DECLARE_SERIAL(FzPlain)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            ar >> a >> b >> c;
    }
    DWORD a = 0;
    WORD b = 0;
    double c = 0;
};

class FzVersioned : public CObject {
    DECLARE_SERIAL(FzVersioned)
public:
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsLoading())
            return;
        UINT schema = ar.GetObjectSchema();
        if (schema >= 2)
            ar >> text;
        else
            ar >> flag;
    }
    CString text;
    BYTE flag = 0;
};

class FzHolder : public CObject {
    DECLARE_SERIAL(FzHolder)
public:
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsLoading())
            return;
        DWORD version;
        ar >> version;
        ar >> child;
        ar >> name;
        items.Serialize(ar);
        if (version & 1)
            numbers.Serialize(ar);
        if (version & 2)
            names.Serialize(ar);
    }
    CObject* child = nullptr;
    CString name;
    CObArray items;
    CDWordArray numbers;
    CStringArray names;
};

IMPLEMENT_SERIAL(FzPlain, CObject, 1)
IMPLEMENT_SERIAL(FzVersioned, CObject, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(FzHolder, CObject, 2)

}  // namespace fuzz_archive

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_archive;
    if (size == 0 || size > (1u << 20))
        return 0;
    // The first byte picks the class the caller asks for; the rest is the stored data.
    const CRuntimeClass* choices[] = {nullptr, RUNTIME_CLASS(FzPlain), RUNTIME_CLASS(FzVersioned),
                                      RUNTIME_CLASS(FzHolder), RUNTIME_CLASS(CObject)};
    const CRuntimeClass* expected = choices[data[0] % 5];
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        for (int i = 0; i < 4; ++i) {
            CObject* object = ar.ReadObject(expected);
            if (object && expected && !object->IsKindOf(expected))
                __builtin_trap();  // ReadObject handed out an object of the wrong class
        }
    } catch (CException* e) {
        e->Delete();
    }
    for (CObject* object : ar.GetCreatedObjects())
        delete object;
    return 0;
}
