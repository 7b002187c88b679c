// The fixture writer: form trees, objects, raw streams and one-colour pictures into a star file.
#include "ZFormFixture.h"

#include <algorithm>
#include <cstring>

#include "foundation/storage/ZStarFile.h"
#include "framework/forms/ZIForm.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicBMP.h"
#include "platform/afx/Exceptions.h"
#include "platform/storage/COleException.h"
#include "platform/storage/WideText.h"

namespace tkx::test {

// Turns forms built in code into stored streams that a loader can later open by name. A tree is
// walked from the top form down, each form is prepared and stored under its own name, and one list
// of written names is passed through the whole walk. Objects, pictures and raw reads address their
// streams through the same spec, while raw writes open the storage themselves.
ZStarSpec StreamSpec(const char* storage, const char* name)
{
    ZStarSpec spec;
    spec.m_nKind = ZStarSpec::kindStream;
    spec.m_strStorage = storage;
    spec.m_strName = name;
    return spec;
}

void FormFixtureWriter::WriteTree(ZIForm* form, const char* storage, std::vector<std::string>& written)
{
    form->PrepareSave();
    const std::string name = static_cast<LPCSTR>(form->GetName());
    // The key includes the storage, so "Worlds/A" and "Forms/A" are two entries. A second form
    // with a name already written is not stored, yet it is still prepared and its children are
    // still visited.
    if (std::find(written.begin(), written.end(), std::string(storage) + "/" + name) == written.end()) {
        written.push_back(std::string(storage) + "/" + name);
        WriteObject(storage, name.c_str(), form);
    }
    for (int i = 0; i < form->GetChildCount(); ++i)
        WriteTree(form->GetChild(i), "Forms", written);
}

void FormFixtureWriter::WriteWorld(ZIForm* world)
{
    std::vector<std::string> written;
    WriteTree(world, "Worlds", written);
}

void FormFixtureWriter::WriteForm(ZIForm* form)
{
    std::vector<std::string> written;
    WriteTree(form, "Forms", written);
}

void FormFixtureWriter::WriteObject(const char* storage, const char* name, CObject* object)
{
    m_pFile->StoreObject(StreamSpec(storage, name), object);
}

void FormFixtureWriter::WriteStream(const char* storage, const char* name, const FixtureBytes& bytes)
{
    IStorage* folder = m_pFile->OpenStorage(storage, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    if (!folder)
        AfxThrowOleException(STG_E_FILENOTFOUND);
    IStream* stream = nullptr;
    HRESULT hr = folder->CreateStream(TKX_AnsiToWide(name).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                      0, 0, &stream);
    // Released before the result is checked, so the failure path does not leak the folder.
    folder->Release();
    if (FAILED(hr))
        AfxThrowOleException(hr);
    ULONG done = 0;
    // An empty vector may have no data pointer, so nothing is written; the create flag has already
    // left an empty stream.
    hr = bytes.empty() ? S_OK : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &done);
    stream->Release();
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

FixtureBytes FormFixtureWriter::ReadStream(const char* storage, const char* name)
{
    IStream* stream = m_pFile->GetStream(StreamSpec(storage, name), STGM_READ);
    FixtureBytes out;
    unsigned char chunk[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0)
        out.insert(out.end(), chunk, chunk + got);
    stream->Release();
    return out;
}

ZStarSpec FormFixtureWriter::WritePicture(const char* name, int width, int height, COLORREF colour)
{
    ZDIB dib;
    dib.Create(24, width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, not by width: a 24-bit row of 3 pixels holds 9 colour bytes
        // but is padded to 12.
        BYTE* row = dib.GetBits() + static_cast<size_t>(y) * static_cast<size_t>(dib.GetPitch());
        for (int x = 0; x < width; ++x) {
            // A 24-bit bitmap stores blue first, so RGB(1, 2, 3) becomes the bytes 3, 2, 1.
            row[3 * x] = GetBValue(colour);
            row[3 * x + 1] = GetGValue(colour);
            row[3 * x + 2] = GetRValue(colour);
        }
    }
    auto* picture = new ZPicBMP;
    picture->FromDIB(dib);
    ZCelSpec spec;
    spec.m_spec = StreamSpec("Cels", name);
    spec.SetImage(picture);
    spec.m_dwTransparentColor = 0xFFFFFFFFu;
    WriteObject("Cels", name, &spec);
    return StreamSpec("Cels", name);
}

}  // namespace tkx::test
