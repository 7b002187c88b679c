// Fuzzes the framework's stored records: after a selector byte, the bytes are one object record
// that must be an automaton (an automaton or a form, as its class tag says), or the plain record
// of a form or of an automaton. Each loads or is refused with a framework exception.
#include <cstdint>
#include <vector>

#include "framework/automata/ZAutomaton.h"
#include "framework/forms/ZIForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        if (mode == 0) {
            delete ar.ReadObject(RUNTIME_CLASS(ZAutomaton));
        } else if (mode == 1) {
            ZIForm form;
            form.Serialize(ar);
        } else {
            ZAutomaton automaton;
            automaton.Serialize(ar);
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
