// ZGIF: a held GIF file, its record, and decodes of its first image into a bitmap it keeps.
#include "imaging/pictures/ZGIF.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/files/TKXFiles.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXGIFReader.h"
#include "platform/ui/WinUser.h"

// Keeps its own copy of a GIF's bytes and turns them into a bitmap in steps: Open makes a reader
// over the held bytes, ReadHeader starts it and takes the image size, DecodeToNewDIB fills a fresh
// bitmap, and Close ends the reader. The steps share m_source, so they must run in that order, as
// they do in Decode. The object owns the bytes, and owns the bitmap until DetachDIB hands it over.
IMPLEMENT_SERIAL(ZGIF, CObject, VERSIONABLE_SCHEMA | 0)

namespace {
const char kSaveFilter[] = "Image files (*.jpg, *.GIF)|*.jpg;*.GIF|All files (*.*)|*.*||";
}

ZGIF::ZGIF(WORD outputBits) : m_outputBits(outputBits) {}

ZGIF::~ZGIF()
{
    delete[] m_bytes;
    delete m_dib;
}

void ZGIF::SetFrameControl(const DWORD block[6]) { std::memcpy(m_frameControl, block, sizeof m_frameControl); }

BOOL ZGIF::SetData(const BYTE* data, DWORD size)
{
    if (m_bytes)
        return FALSE;
    if (!data || !size)
        return FALSE;
    BYTE* copy = new (std::nothrow) BYTE[size];
    if (!copy)
        return FALSE;
    std::memcpy(copy, data, size);
    m_bytes = copy;
    m_size = size;
    if (m_deferHeader)
        return TRUE;
    // A FALSE from here still leaves the copy held, so a later SetData is refused. Open also fails
    // when the output depth is not 8, 16 or 24.
    BOOL found = Open() && ReadHeader();
    Close();
    return found;
}

BOOL ZGIF::Save(CFile* file)
{
    return file ? TKX_WriteImageBytes(*file, m_bytes, m_size) : FALSE;
}

BOOL ZGIF::Save(const char* path)
{
    return TKX_SaveImageByName(path, kSaveFilter, [](CFile& file, void* self) {
        return static_cast<ZGIF*>(self)->Save(&file);
    }, this);
}

BOOL ZGIF::Open()
{
    if (m_outputBits != 8 && m_outputBits != 16 && m_outputBits != 24)
        return FALSE;
    if (!m_bytes || !m_size)
        return FALSE;
    m_source = jinit_read_gif_mem(m_bytes, m_size, 0);
    m_source->expandRGB = m_outputBits > 8;
    return TRUE;
}

BOOL ZGIF::ReadHeader()
{
    if (!m_source || !start_input_gif(*m_source))
        return FALSE;
    m_width = m_source->image_width;
    m_height = m_source->image_height;
    return TRUE;
}

BOOL ZGIF::DecodeToNewDIB()
{
    if (!m_source)
        return FALSE;
    auto dib = std::make_unique<ZDIB>();
    if (!TKX_DecodeGIFImage(*m_source, m_outputBits, m_rgb16Format, TRUE, m_frameControl, *dib))
        return FALSE;
    // The old bitmap is deleted only once the new one has decoded, so a failed decode leaves it in
    // place.
    delete m_dib;
    m_dib = dib.release();
    m_highestImage = std::max(m_highestImage, m_source->wantedImage);
    return TRUE;
}

void ZGIF::Close()
{
    // Decode calls Close even when Open has failed, so there may be no reader to finish.
    if (m_source)
        finish_input_gif(*m_source);
    m_source.reset();
}

BOOL ZGIF::Decode()
{
    BOOL ok = Open() && ReadHeader() && DecodeToNewDIB();
    Close();
    return ok;
}

ZDIB* ZGIF::DetachDIB()
{
    // The result needs no check: if decoding fails, m_dib stays null and the caller gets that
    // null.
    if (!m_dib)
        Decode();
    ZDIB* dib = m_dib;
    m_dib = nullptr;
    return dib;
}

void ZGIF::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        // The depth is widened with its sign, so 16 is stored as 0x00000010 and 0xFFFF as
        // 0xFFFFFFFF; loading keeps the low 16 bits, which restores either value.
        ar << m_desiredColours << m_dither << static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(m_outputBits)))
           << m_size;
        ar.Write(m_frameControl, sizeof m_frameControl);
        if (m_size)
            ar.Write(m_bytes, m_size);
    } else {
        DWORD bits = 0, size = 0;
        ar >> m_desiredColours >> m_dither >> bits >> size;
        m_outputBits = static_cast<WORD>(bits);
        // The frame-control read comes first in the condition, so the bytes left are counted after
        // those 24 bytes and cover just the file data.
        if (ar.Read(m_frameControl, sizeof m_frameControl) != sizeof m_frameControl || size > ar.GetBytesLeft())
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        BYTE* bytes = size ? new (std::nothrow) BYTE[size] : nullptr;
        if (size && !bytes)
            AfxThrowMemoryException();
        if (size && ar.Read(bytes, size) != size) {
            delete[] bytes;
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        }
        // The held bytes are replaced only after the new block has been read in full; an exception
        // above leaves them and m_size as they were.
        delete[] m_bytes;
        m_bytes = bytes;
        m_size = size;
    }
    ar.Flush();
}
