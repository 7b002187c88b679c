// ZJPEGDecompress: a held JPEG file, its record, and decodes into a bitmap it keeps.
#include "imaging/pictures/ZJPEGDecompress.h"

#include <memory>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/files/TKXFiles.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXDecodeBitmap.h"
#include "imaging/pictures/TKXJPEGSource.h"
#include "imaging/pictures/ZPicBytes.h"
#include "platform/ui/WinUser.h"

// Holds a JPEG file's bytes and decodes them on demand into one cached bitmap. Both loaders and
// their path and resource forms end in TakeLoaded, which adopts the block and normally checks it
// with ReadHeader. Decode and ReadHeader pass the same settings to the JPEG routines and record
// the output size. DetachDIB gives the cached bitmap away, so the next Decode makes a new one. The
// palette is only borrowed: the destructor frees the bytes and the bitmap but not m_pPalette,
// which must outlive its use in decoding.
IMPLEMENT_SERIAL(ZJPEGDecompress, CObject, VERSIONABLE_SCHEMA | 0)

namespace {
const char kOpenFilter[] = "Image files (*.JPG, *.JPEG)|*.JPG;*.JPEG|All files (*.*)|*.*||";
const char kSaveFilter[] = "Image files (*.jpg, *.jpeg)|*.jpg;*.jpeg|All files (*.*)|*.*||";
}  // namespace

ZJPEGDecompress::ZJPEGDecompress(WORD outputBits, ZPalette* palette) : m_outputBits(outputBits), m_pPalette(palette) {}

ZJPEGDecompress::~ZJPEGDecompress()
{
    delete m_dib;
    delete[] m_bytes;
}

// Takes ownership of a block made with new[]. It overwrites m_bytes without freeing it, so callers
// must first make sure that nothing is held.
BOOL ZJPEGDecompress::TakeLoaded(BYTE* bytes, DWORD size)
{
    if (!bytes)
        return FALSE;
    m_bytes = bytes;
    m_size = size;
    if (m_deferHeader || ReadHeader())
        return TRUE;
    // A file that does not decode is not kept.
    delete[] m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    return FALSE;
}

BOOL ZJPEGDecompress::LoadResource(UINT id)
{
    if (m_bytes)
        return FALSE;
    DWORD size = 0;
    BYTE* bytes = TKX_ReadJPEGResource(id, &size);
    return TakeLoaded(bytes, size);
}

BOOL ZJPEGDecompress::Load(CFile& file)
{
    if (m_bytes)
        return FALSE;
    DWORD size = 0;
    BYTE* bytes = TKX_ReadJPEGFile(file, &size);
    return TakeLoaded(bytes, size);
}

BOOL ZJPEGDecompress::Load(const char* path)
{
    // Tested here as well as in the file overload, so that an empty path does not bring up the
    // open dialog for a load that would be refused.
    if (m_bytes)
        return FALSE;
    return TKX_LoadImagePath(path, kOpenFilter, [this](CFile& file) { return Load(file); });
}

BOOL ZJPEGDecompress::Save(CFile& file)
{
    return TKX_WriteImageBytes(file, m_bytes, m_size);
}

BOOL ZJPEGDecompress::Save(const char* path)
{
    // The lambda captures nothing; the object travels through the void pointer, and the CFile
    // argument selects the overload that writes the bytes.
    return TKX_SaveImageByName(path, kSaveFilter, [](CFile& file, void* self) {
        return static_cast<ZJPEGDecompress*>(self)->Save(file);
    }, this);
}

namespace {
TKX_JPEGSettings SettingsOf(WORD bits, DWORD format, DWORD colours, DWORD dither, ZPalette* palette)
{
    TKX_JPEGSettings s;
    s.outputBits = bits;
    s.rgb16Format = format;
    s.desiredColours = colours;
    s.dither = dither;
    s.palette = palette;
    return s;
}
}  // namespace

BOOL ZJPEGDecompress::ReadHeader()
{
    LONG width = 0, height = 0;
    if (!TKX_JPEGReadHeader(m_bytes, m_size, SettingsOf(m_outputBits, m_rgb16Format, m_desiredColours, m_dither, m_pPalette),
                            &width, &height))
        return FALSE;
    // The size fields change only on success, so a failed read keeps the previous values.
    m_width = static_cast<DWORD>(width);
    m_height = static_cast<DWORD>(height);
    return TRUE;
}

BOOL ZJPEGDecompress::Decode()
{
    // A held bitmap is returned whatever the settings are now; a changed depth or dither takes
    // effect only after DetachDIB has emptied m_dib.
    if (m_dib)
        return TRUE;
    TKX_DecodeTarget target;
    if (!TKX_JPEGDecode(m_bytes, m_size, SettingsOf(m_outputBits, m_rgb16Format, m_desiredColours, m_dither, m_pPalette),
                        target))
        return FALSE;
    m_width = static_cast<DWORD>(target.width);
    m_height = static_cast<DWORD>(target.height);
    // The unique_ptr frees the new bitmap if attaching the decoded pixels fails, and m_dib stays
    // null so that a later call tries again.
    auto dib = std::make_unique<ZDIB>();
    if (!target.AttachTo(*dib))
        return FALSE;
    m_dib = dib.release();
    return TRUE;
}

ZDIB* ZJPEGDecompress::DetachDIB()
{
    if (!m_dib)
        Decode();
    ZDIB* dib = m_dib;
    m_dib = nullptr;
    return dib;
}

ZDIB* ZJPEGDecompress::MakeDIBFromResource(UINT id)
{
    // Decode reads the whole file just afterwards and sets the size itself, so a separate header
    // pass would be wasted work. The object must hold no bytes yet, or the load is refused and the
    // result is null.
    m_deferHeader = TRUE;
    BOOL loaded = LoadResource(id);
    m_deferHeader = FALSE;
    if (!loaded || !Decode())
        return nullptr;
    return DetachDIB();
}

ZDIB* ZJPEGDecompress::MakeDIBFromFile(const char* path)
{
    m_deferHeader = TRUE;
    BOOL loaded = Load(path);
    m_deferHeader = FALSE;
    if (!loaded || !Decode())
        return nullptr;
    // The bitmap passes to the caller, while the file bytes stay held and block another load into
    // this object.
    return DetachDIB();
}

void ZJPEGDecompress::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << m_desiredColours << m_dither << static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(m_outputBits)))
           << m_rgb16Format;
        TKX_StoreSizedBlock(ar, m_bytes, m_size);
    } else {
        DWORD bits = 0;
        ar >> m_desiredColours >> m_dither >> bits >> m_rgb16Format;
        m_outputBits = static_cast<WORD>(bits);
        // Replaces the held block; the old one is freed before the new size is read.
        TKX_LoadSizedBlock(ar, m_bytes, m_size);
    }
    ar.Flush();
}
