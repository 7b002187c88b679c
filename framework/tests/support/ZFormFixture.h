// The framework's fixture writer: saves forms made in code into a star file as an authoring
// tool does (PrepareSave on every form; worlds in "Worlds", linked forms in "Forms", cel specs
// in "Cels"), and writes and reads raw streams for damaged fixtures and fuzz seeds.
#pragma once

#include <string>
#include <vector>

#include "foundation/storage/ZStarSpec.h"
#include "platform/afx/Object.h"
#include "platform/gdi/WinGdi.h"

class ZIForm;
class ZStarFile;

namespace tkx::test {

using FixtureBytes = std::vector<unsigned char>;

// A stream spec "<storage>/<name>" that names no star file.
ZStarSpec StreamSpec(const char* storage, const char* name);
// Names the form: its spec becomes "<storage>/<name>" ("Forms" unless told); the form is returned.
template <class F>
F* Named(F* form, const char* name, const char* storage = "Forms")
{
    form->m_spec = StreamSpec(storage, name);
    return form;
}

class FormFixtureWriter {
public:
    explicit FormFixtureWriter(ZStarFile* file) : m_pFile(file) {}

    // PrepareSave over the whole tree; the top form into "Worlds/<its name>", every form
    // below it into "Forms/<its name>" (a name met twice is written once).
    void WriteWorld(ZIForm* world);
    // The same with the top form in "Forms".
    void WriteForm(ZIForm* form);
    // One object as the one object of "<storage>/<name>".
    void WriteObject(const char* storage, const char* name, CObject* object);
    // Raw bytes as the stream "<storage>/<name>", replacing it.
    void WriteStream(const char* storage, const char* name, const FixtureBytes& bytes);
    FixtureBytes ReadStream(const char* storage, const char* name);
    // A cel spec "Cels/<name>" whose picture is a 24-bit bitmap of one colour; the spec that
    // names it (for a picture spec).
    ZStarSpec WritePicture(const char* name, int width, int height, COLORREF colour);

private:
    void WriteTree(ZIForm* form, const char* storage, std::vector<std::string>& written);

    ZStarFile* m_pFile;
};

}  // namespace tkx::test
