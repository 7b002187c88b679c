// ZPicGIF: GIF files held whole, their record, header reads and decodes of the first image.
#include "imaging/pictures/ZPicGIF.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXGIFReader.h"
#include "platform/ui/WinUser.h"

// Keeps GIF bytes and runs a reader over them in a fixed order: Open, ReadHeader, DecodeInto,
// Close. The reader in m_source exists from Open to Close, and the two middle steps return FALSE
// without it. Decode performs the whole sequence for ToDIB, while LoadFromMemory stops after the
// header to learn the size. The output depth, the 16-bit format and the frame-control block are
// handed to the decoder each time, so changes to them take effect at the next decode.
IMPLEMENT_SERIAL(ZPicGIF, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {

const char kImageFilter[] = "Image files (*.GIF)|*.GIF|All files (*.*)|*.*||";
// Records before this version carry no frame-control block.
const DWORD kFrameControlVersion = 262;

}  // namespace

ZPicGIF::ZPicGIF(WORD outputBits, ZPalette*) : ZPicBytes(1), m_outputBits(outputBits) { m_nBitCount = 8; }

ZPicGIF::~ZPicGIF() = default;

int ZPicGIF::FromDIB(ZDIB&) { return 1; }

int ZPicGIF::ToDIB(ZDIB& dib)
{
    if (!m_pBytes || !m_dwSize)
        return -1;
    return Decode(dib) ? 0 : -1;
}

ZPic* ZPicGIF::Clone() { return TKX_ClonePicture(*this); }

ZPicGIF& ZPicGIF::operator=(const ZPicGIF& other)
{
    if (&other == this)
        return *this;
    // The reader is not among the copied members, so one that is open on the other picture is not
    // shared.
    CopyFrom(other);
    m_desiredColours = other.m_desiredColours;
    m_dither = other.m_dither;
    m_outputBits = other.m_outputBits;
    m_rgb16Format = other.m_rgb16Format;
    m_highestImage = other.m_highestImage;
    std::memcpy(m_frameControl, other.m_frameControl, sizeof m_frameControl);
    return *this;
}

void ZPicGIF::SetFrameControl(const DWORD block[6]) { std::memcpy(m_frameControl, block, sizeof m_frameControl); }

void ZPicGIF::Serialize(CArchive& ar)
{
    ZPic::Serialize(ar);
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        // The depth is sign-extended from 16 to 32 bits: 24 is stored as 24, 0xFFFF as 0xFFFFFFFF.
        // Loading keeps the low word, which restores either value.
        ar << m_desiredColours << m_dither << static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(m_outputBits)))
           << m_rgb16Format;
        ar.Write(m_frameControl, sizeof m_frameControl);
        TKX_StoreSizedBlock(ar, m_pBytes, m_dwSize);
    } else {
        DWORD bits = 0;
        ar >> m_desiredColours >> m_dither >> bits >> m_rgb16Format;
        m_outputBits = static_cast<WORD>(bits);
        // Cleared first, so a record without the block does not leave the words of an earlier
        // picture in place.
        std::memset(m_frameControl, 0, sizeof m_frameControl);
        if (version >= kFrameControlVersion && ar.Read(m_frameControl, sizeof m_frameControl) != sizeof m_frameControl)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        TKX_LoadSizedBlock(ar, m_pBytes, m_dwSize);
    }
    ar.Flush();
}

BOOL ZPicGIF::LoadFromMemory(const BYTE* data, DWORD size)
{
    // The old bytes go before the arguments are tested, so a null or empty input also empties the
    // picture. For the same reason the input must not point into the bytes already held.
    Free();
    if (!data || !size)
        return FALSE;
    BYTE* copy = new (std::nothrow) BYTE[size];
    if (!copy)
        return FALSE;
    std::memcpy(copy, data, size);
    // The copy stays held even when no image is found below; FALSE then means that the size was
    // not read, not that the picture is empty.
    Take(copy, size);
    BOOL found = FALSE;
    if (Open())
        found = ReadHeader();
    Close();
    return found;
}

BOOL ZPicGIF::Save(CFile& file)
{
    return TKX_WriteImageBytes(file, m_pBytes, m_dwSize);
}

BOOL ZPicGIF::Save(const char* path)
{
    return TKX_SaveImagePath(path, kImageFilter, "ZPicGIF::Save: Failed to save file.\n",
                             [this](CFile& file) { return Save(file); });
}

BOOL ZPicGIF::Open()
{
    // Tested here because Serialize accepts whatever depth the archive holds.
    if (m_outputBits != 8 && m_outputBits != 16 && m_outputBits != 24)
        return FALSE;
    if (!m_pBytes || !m_dwSize)
        return FALSE;
    m_source = jinit_read_gif_mem(m_pBytes, m_dwSize, 0);
    m_source->expandRGB = m_outputBits > 8;
    return TRUE;
}

BOOL ZPicGIF::ReadHeader()
{
    if (!m_source || !start_input_gif(*m_source))
        return FALSE;
    m_nWidth = static_cast<LONG>(m_source->image_width);
    m_nHeight = static_cast<LONG>(m_source->image_height);
    return TRUE;
}

BOOL ZPicGIF::DecodeInto(ZDIB& dib)
{
    if (!m_source || !TKX_DecodeGIFImage(*m_source, m_outputBits, m_rgb16Format, FALSE, m_frameControl, dib))
        return FALSE;
    // A high-water mark: it starts at -1 and a later decode of a lower image does not bring it
    // down.
    m_highestImage = std::max(m_highestImage, m_source->wantedImage);
    return TRUE;
}

void ZPicGIF::Close()
{
    // The reader must be finished while the structure still exists. Without a reader this does
    // nothing, so callers may close after a failed Open.
    if (m_source)
        finish_input_gif(*m_source);
    m_source.reset();
}

BOOL ZPicGIF::Decode(ZDIB& dib)
{
    // The first step to fail stops the chain, and Close follows in either case. If only DecodeInto
    // fails, the picture's width and height have already been updated.
    BOOL ok = Open() && ReadHeader() && DecodeInto(dib);
    Close();
    return ok;
}
