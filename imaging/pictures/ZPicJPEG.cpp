// ZPicJPEG: JPEG files held whole, loaded from resources and files, stored, and decoded.
#include "imaging/pictures/ZPicJPEG.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXDecodeBitmap.h"
#include "imaging/pictures/TKXJPEGSource.h"
#include "platform/ui/WinUser.h"

// Keeps JPEG bytes and passes them, with the current settings, to the JPEG helpers for each header
// read or decode. Resource and file loads meet in TakeLoaded, which keeps the bytes only if their
// header reads, unless m_deferHeader postpones that test. The two MakeDIB methods set that flag,
// load, and decode at once. Loading is refused while bytes are held, so a picture must be freed
// before it can load again.
IMPLEMENT_SERIAL(ZPicJPEG, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {
const char kOpenFilter[] = "Image files (*.JPG, *.JPEG)|*.JPG;*.JPEG|All files (*.*)|*.*||";
const char kSaveFilter[] = "Image files (*.jpg, *.jpeg)|*.jpg;*.jpeg|All files (*.*)|*.*||";
}  // namespace

ZPicJPEG::ZPicJPEG(WORD outputBits, ZPalette* palette) : ZPicBytes(1), m_outputBits(outputBits), m_pPalette(palette)
{
    // Stays 24 whatever output depth was asked for.
    m_nBitCount = 24;
}

ZPicJPEG::~ZPicJPEG() = default;

int ZPicJPEG::FromDIB(ZDIB&) { return 1; }

int ZPicJPEG::ToDIB(ZDIB& dib)
{
    if (!m_pBytes || !m_dwSize)
        return -1;
    return Decode(dib) ? 0 : -1;
}

ZPic* ZPicJPEG::Clone() { return TKX_ClonePicture(*this); }

ZPicJPEG& ZPicJPEG::operator=(const ZPicJPEG& other)
{
    if (&other == this)
        return *this;
    CopyFrom(other);
    m_desiredColours = other.m_desiredColours;
    m_dither = other.m_dither;
    m_outputBits = other.m_outputBits;
    // Only the pointer is copied: both pictures then use one palette, which must outlive their
    // decodes.
    m_pPalette = other.m_pPalette;
    m_rgb16Format = other.m_rgb16Format;
    m_deferHeader = other.m_deferHeader;
    return *this;
}

void ZPicJPEG::Serialize(CArchive& ar)
{
    ZPic::Serialize(ar);
    // The result is not needed, as the fields do not vary with the version, but the call must stay
    // to move the version word through the archive.
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        // Neither the palette nor m_deferHeader is stored, so after loading both keep the values
        // they had in this object.
        ar << m_desiredColours << m_dither << static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(m_outputBits)))
           << m_rgb16Format;
        TKX_StoreSizedBlock(ar, m_pBytes, m_dwSize);
    } else {
        DWORD bits = 0;
        ar >> m_desiredColours >> m_dither >> bits >> m_rgb16Format;
        m_outputBits = static_cast<WORD>(bits);
        TKX_LoadSizedBlock(ar, m_pBytes, m_dwSize);
    }
    ar.Flush();
}

TKX_JPEGSettings ZPicJPEG::Settings() const
{
    // Built afresh for each call, so a setter affects the next header read or decode without
    // further steps.
    TKX_JPEGSettings s;
    s.outputBits = m_outputBits;
    s.rgb16Format = m_rgb16Format;
    s.desiredColours = m_desiredColours;
    s.dither = m_dither;
    s.palette = m_pPalette;
    return s;
}

BOOL ZPicJPEG::TakeLoaded(BYTE* bytes, DWORD size)
{
    if (!bytes)
        return FALSE;
    // Must come before ReadHeader, which works on the held members and not on the arguments.
    Take(bytes, size);
    if (m_deferHeader || ReadHeader())
        return TRUE;
    // A file that does not decode is not kept.
    Free();
    return FALSE;
}

BOOL ZPicJPEG::LoadResource(UINT id)
{
    if (m_pBytes)
        return FALSE;
    DWORD size = 0;
    BYTE* bytes = TKX_ReadJPEGResource(id, &size);
    return TakeLoaded(bytes, size);
}

BOOL ZPicJPEG::Load(CFile& file)
{
    if (m_pBytes)
        return FALSE;
    DWORD size = 0;
    BYTE* bytes = TKX_ReadJPEGFile(file, &size);
    return TakeLoaded(bytes, size);
}

BOOL ZPicJPEG::Load(const char* path)
{
    // The CFile overload tests this too, but testing here avoids opening a dialog or file for a
    // load that is bound to be refused.
    if (m_pBytes)
        return FALSE;
    return TKX_LoadImagePath(path, kOpenFilter, [this](CFile& file) { return Load(file); });
}

BOOL ZPicJPEG::Save(CFile& file)
{
    return TKX_WriteImageBytes(file, m_pBytes, m_dwSize);
}

BOOL ZPicJPEG::Save(const char* path)
{
    return TKX_SaveImagePath(path, kSaveFilter, "ZPicJPEG::Save: Failed to save file.\n",
                             [this](CFile& file) { return Save(file); });
}

BOOL ZPicJPEG::ReadHeader()
{
    // Locals take the result so that a failed read leaves the picture's size as it was.
    LONG width = 0, height = 0;
    if (!TKX_JPEGReadHeader(m_pBytes, m_dwSize, Settings(), &width, &height))
        return FALSE;
    m_nWidth = width;
    m_nHeight = height;
    return TRUE;
}

BOOL ZPicJPEG::Decode(ZDIB& dib)
{
    TKX_DecodeTarget target;
    if (!TKX_JPEGDecode(m_pBytes, m_dwSize, Settings(), target))
        return FALSE;
    // Set before the bitmap is attached, so the size changes even if AttachTo then fails.
    m_nWidth = target.width;
    m_nHeight = target.height;
    return target.AttachTo(dib);
}

ZDIB* ZPicJPEG::MakeDIBFromResource(UINT id)
{
    // Decode goes through the file anyway, so a separate header read would be wasted. The flag is
    // cleared straight after the load so that later loads check their headers again.
    m_deferHeader = TRUE;
    BOOL loaded = LoadResource(id);
    m_deferHeader = FALSE;
    if (!loaded)
        return nullptr;
    // The owner deletes the bitmap if decoding fails; on success the caller receives it and must
    // delete it. The picture goes on holding the bytes, so a second call on the same object
    // returns null until they are freed.
    auto dib = std::make_unique<ZDIB>();
    return Decode(*dib) ? dib.release() : nullptr;
}

ZDIB* ZPicJPEG::MakeDIBFromFile(const char* path)
{
    m_deferHeader = TRUE;
    BOOL loaded = Load(path);
    m_deferHeader = FALSE;
    if (!loaded)
        return nullptr;
    auto dib = std::make_unique<ZDIB>();
    return Decode(*dib) ? dib.release() : nullptr;
}
