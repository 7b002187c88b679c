// ZDIB: creation and attachment, the checked bitmap-file reader and the writer, the archive
// record, drawing, palette mapping, colour keys, mirroring and flipping.
#include "imaging/dib/ZDIB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "foundation/log/TKXLog.h"
#include "foundation/resource/ZResourceBlock.h"
#include "imaging/blit/TKXBlit.h"
#include "imaging/dib/TKXDIBMirror.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/TKXReadOwned.h"
#include "imaging/dib/TKXLittleEndian.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/pictures/ZPicLZ.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/WinUser.h"

// Keeps a bitmap in two parts, a ZPixiDIB with the header and colour table and a separate block of
// pixel bits, and m_bOwnsBits says whether that block is freed here. Create and Load prepare both
// parts and hand them over through Replace, while Attach takes bits from its caller. Files,
// resources and inline archive records share one checked reader, Load(CFile*), and the inline
// record is written by the same Save(CFile*) as a file. Drawing hands the held bitmap to the
// blitter or to GDI; palette mapping, mirroring and flipping change the pixels in place.
IMPLEMENT_SERIAL(ZDIB, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

const DWORD kFileHeaderSize = 14;
const DWORD kInfoHeaderSize = 40;
const DWORD kCoreHeaderSize = 12;
const DWORD kMaskBytes = 12;
const WORD kBitmapType = 0x4D42;  // "BM"
const char kImageFilter[] = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";

// CFile::Read signals the end of the file by a short count, not by an exception, so anything below
// `count` means cut-off data.
bool ReadAll(CFile* file, void* buffer, UINT count) { return file->Read(buffer, count) == count; }

bool IsSupportedDepth(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

BOOL Fail(const char* message)
{
    // Passed through "%s", so a percent sign in a message is not read as a format.
    TKX_Log("%s", message);
    return FALSE;
}

// The 40 header bytes as stored, field by field.
void PutInfoHeader(BYTE* p, const BITMAPINFOHEADER& h)
{
    // Writing each field at its fixed offset keeps the stored form independent of the machine's
    // byte order and structure layout.
    TKX_PutLE32(p, h.biSize);
    TKX_PutLE32(p + 4, static_cast<DWORD>(h.biWidth));
    TKX_PutLE32(p + 8, static_cast<DWORD>(h.biHeight));
    TKX_PutLE16(p + 12, h.biPlanes);
    TKX_PutLE16(p + 14, h.biBitCount);
    TKX_PutLE32(p + 16, h.biCompression);
    TKX_PutLE32(p + 20, h.biSizeImage);
    TKX_PutLE32(p + 24, static_cast<DWORD>(h.biXPelsPerMeter));
    TKX_PutLE32(p + 28, static_cast<DWORD>(h.biYPelsPerMeter));
    TKX_PutLE32(p + 32, h.biClrUsed);
    TKX_PutLE32(p + 36, h.biClrImportant);
}

// The reverse of PutInfoHeader; `p` must hold 40 bytes. Width and height pass through LONG, so a
// stored 0xFFFFFFFF becomes -1, the sign that marks a top-down height.
BITMAPINFOHEADER GetInfoHeader(const BYTE* p)
{
    BITMAPINFOHEADER h{};
    h.biSize = TKX_GetLE32(p);
    h.biWidth = static_cast<LONG>(TKX_GetLE32(p + 4));
    h.biHeight = static_cast<LONG>(TKX_GetLE32(p + 8));
    h.biPlanes = TKX_GetLE16(p + 12);
    h.biBitCount = TKX_GetLE16(p + 14);
    h.biCompression = TKX_GetLE32(p + 16);
    h.biSizeImage = TKX_GetLE32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(TKX_GetLE32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(TKX_GetLE32(p + 28));
    h.biClrUsed = TKX_GetLE32(p + 32);
    h.biClrImportant = TKX_GetLE32(p + 36);
    return h;
}

// Matches only four zeros; an empty rectangle elsewhere, such as {5, 5, 5, 5}, still goes on to
// the drawing call.
bool IsZeroRect(const RECT* r) { return r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0; }

// Index of the entry nearest to the colour among the first `count` (least squared RGB
// distance, the first of equals).
BYTE Nearest(const PALETTEENTRY* entries, int count, BYTE r, BYTE g, BYTE b)
{
    int best = 0;
    // -1 means that no entry has been compared yet. With a count of 0 the loop does not run and
    // the result is index 0.
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<BYTE>(best);
}

// A colour channel scaled into a mask's field.
DWORD PackChannel(BYTE value, DWORD mask)
{
    int shift = TKX_MaskShift(mask);
    DWORD width = TKX_MaskBitCount(mask);
    if (shift < 0 || width == 0)
        return 0;
    // Keeps the high bits of the value when the field is narrower than 8 bits. For mask 0x03E0
    // (shift 5, width 5) a value of 200 becomes 200 >> 3 = 25, then 25 << 5 = 0x0320.
    DWORD v = width >= 8 ? static_cast<DWORD>(value) << (width - 8) : static_cast<DWORD>(value) >> (8 - width);
    return (v << shift) & mask;
}

}  // namespace

// A new object starts with an 8 x 8 bitmap of 8 bits, so it can be used before anything is loaded.
ZDIB::ZDIB() { Create(8, 8, 8); }

ZDIB::~ZDIB()
{
    Release();
    delete m_pStoredPicture;
}

// Owned bits are released with std::free, so they must come from malloc or calloc, never from new.
// The stored picture is not touched here: it belongs to archiving, not to the current bitmap.
void ZDIB::Release()
{
    delete m_pPixi;
    m_pPixi = nullptr;
    if (m_bOwnsBits)
        std::free(m_pBits);
    m_pBits = nullptr;
    m_bOwnsBits = TRUE;
}

// Takes over both arguments; `pixi` must not be null. SetBits is needed because the ZPixiDIB keeps
// its own reference to the pixels, which has to match m_pBits for blitting.
void ZDIB::Replace(ZPixiDIB* pixi, BYTE* bits)
{
    Release();
    m_pPixi = pixi;
    m_pBits = bits;
    m_bOwnsBits = TRUE;
    m_pPixi->SetBits(m_pBits);
}

BOOL ZDIB::Create(WORD bitCount, int width, int height, ZPalette* palette)
{
    return Create(bitCount, width, height, palette ? palette->GetHandle() : nullptr);
}

BOOL ZDIB::Create(WORD bitCount, int width, int height, HPALETTE palette)
{
    // The old bitmap goes first, so a Create that fails leaves the object without one. Load
    // differs: it keeps the old bitmap until the new one is complete.
    Release();
    auto pixi = std::make_unique<ZPixiDIB>(static_cast<SHORT>(bitCount), width, height);
    if (!pixi->GetInfo())
        return FALSE;
    if (palette)
        pixi->SetColorTable(palette);
    // Zeroed, so that row padding never carries stale memory into saved files.
    BYTE* bits = static_cast<BYTE*>(std::calloc(1, static_cast<size_t>(pixi->GetImageSize())));
    if (!bits)
        return Fail("ZDIB::Load():Out of memory for DIB bits\n");
    Replace(pixi.release(), bits);
    return TRUE;
}

BOOL ZDIB::Attach(BITMAPINFO* info, BYTE* bits, BOOL owns)
{
    // Built before the old ZPixiDIB is deleted, because `info` may point into the header that is
    // being replaced.
    auto pixi = std::make_unique<ZPixiDIB>(info, TRUE);
    BYTE* old = m_bOwnsBits ? m_pBits : nullptr;
    delete m_pPixi;
    m_pPixi = nullptr;
    // Attaching the block already held must not free it, since the same pointer is stored again
    // below.
    if (old != bits)
        std::free(old);
    m_pBits = nullptr;
    m_bOwnsBits = TRUE;
    if (!pixi->GetInfo()) {
        // With `owns` set the bits are taken over even on failure, so the caller must not free
        // them whatever the result.
        if (owns)
            std::free(bits);
        return FALSE;
    }
    m_pPixi = pixi.release();
    m_pBits = bits;
    m_bOwnsBits = owns;
    m_pPixi->SetBits(m_pBits);
    return TRUE;
}

void ZDIB::SetTransparentColor(COLORREF colour)
{
    if (!m_pPixi)
        return;
    BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (GetBitCount()) {
    case 1:
    case 4:
    case 8: {
        int index = m_pPixi->FindColor(colour);
        // A colour missing from the table gives 0xFFFFFFFF, which no pixel of 8 bits or fewer can
        // equal, so nothing matches the key.
        m_dwTransparentColor = index < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(index);
        break;
    }
    case 16:
    case 24:
    case 32: {
        // Packed by the bitmap's own masks (5-5-5 unless its header gives others).
        const DDPIXELFORMAT& f = m_pPixi->GetDescription()->ddpfPixelFormat;
        // With 5-5-5 masks, magenta (255, 0, 255) gives 0x7C00 | 0 | 0x001F = 0x7C1F, the value
        // such a pixel holds.
        m_dwTransparentColor = PackChannel(r, f.dwRBitMask) | PackChannel(g, f.dwGBitMask) | PackChannel(b, f.dwBBitMask);
        break;
    }
    default: TKX_Log("ZDIB::SetTransparentColor: Unsupported Depth\n"); break;
    }
}

DWORD ZDIB::GetStoreSize()
{
    if (!m_pPixi)
        return 0;
    return static_cast<DWORD>(GetImageSize()) + GetInfoSize() + 18;
}

BOOL ZDIB::Load(CFile* file)
{
    if (!file)
        return FALSE;
    // bfOffBits counts from the bitmap's own first byte, which need not be the start of the file.
    // In an archive record that begins at 1000, an offset of 54 puts the bits at 1054.
    const ULONGLONG start = file->GetPosition();
    BYTE fileHeader[kFileHeaderSize];
    if (!ReadAll(file, fileHeader, kFileHeaderSize))
        return Fail("ZDIB::Load(): Failed to read file header\n");
    if (TKX_GetLE16(fileHeader) != kBitmapType)
        return Fail("ZDIB::Load(): Can't load, not a bitmap file format\n");
    const DWORD bfSize = TKX_GetLE32(fileHeader + 2);
    const DWORD bfOffBits = TKX_GetLE32(fileHeader + 10);

    // The header's size says which header follows: the 40-byte Windows or the 12-byte OS/2 one.
    BYTE raw[kInfoHeaderSize] = {};
    if (!ReadAll(file, raw, 4))
        return Fail("ZDIB::Load():Failed to read BITMAPINFOHEADER\n");
    const DWORD headerSize = TKX_GetLE32(raw);
    BITMAPINFOHEADER header{};
    const bool core = headerSize == kCoreHeaderSize;
    if (headerSize == kInfoHeaderSize) {
        if (!ReadAll(file, raw + 4, kInfoHeaderSize - 4))
            return Fail("ZDIB::Load():Failed to read BITMAPINFOHEADER\n");
        header = GetInfoHeader(raw);
    } else if (core) {
        if (!ReadAll(file, raw + 4, kCoreHeaderSize - 4))
            return Fail("ZDIB::Load():Failed to read BITMAPCOREHEADER\n");
        // The short header is widened to the 40-byte form used from here on. Fields it lacks stay
        // 0, which means BI_RGB and no explicit colour count. Its width and height are unsigned
        // 16-bit values, so neither turns negative.
        header.biSize = kInfoHeaderSize;
        header.biWidth = TKX_GetLE16(raw + 4);
        header.biHeight = TKX_GetLE16(raw + 6);
        header.biPlanes = TKX_GetLE16(raw + 8);
        header.biBitCount = TKX_GetLE16(raw + 10);
    } else {
        return Fail("ZDIB::Load(): File is not Windows or PM DIB format\n");
    }

    // A negative height is valid and means top-down rows, but INT32_MIN has no positive
    // counterpart in 32 bits, so its row count could not be formed by negation.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN || header.biPlanes != 1 ||
        !IsSupportedDepth(header.biBitCount))
        return Fail("ZDIB::Load(): Invalid bitmap header\n");
    const bool bitFields = header.biCompression == BI_BITFIELDS;
    if (header.biCompression != BI_RGB && !(bitFields && (header.biBitCount == 16 || header.biBitCount == 32))) {
        TKX_Log("ZDIB::Load(): Unsupported compression %u\n", static_cast<unsigned>(header.biCompression));
        return FALSE;
    }
    // The count comes from the file and feeds the table size, so it is bounded before memory is
    // allocated for it.
    if (header.biClrUsed > 256)
        return Fail("ZDIB::Load(): Too many color table entries\n");

    // The header block: 40 bytes, the masks of a bit-field header, then the colour table.
    const DWORD colors = static_cast<DWORD>(TKX_DIBGetNumColorsInTable(&header));
    const DWORD masks = bitFields ? kMaskBytes : 0;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[kInfoHeaderSize + masks + 4 * colors]());
    if (!block)
        return Fail("ZDIB::Load():Out of memory for DIB header\n");
    std::memcpy(block.get(), &header, kInfoHeaderSize);
    if (masks) {
        BYTE stored[kMaskBytes];
        if (!ReadAll(file, stored, kMaskBytes))
            return Fail("ZDIB::Load():Failed to read color table\n");
        // The masks are stored little-endian and placed in the block as native DWORDs, the form in
        // which a BITMAPINFO holds them.
        for (DWORD i = 0; i < 3; ++i) {
            DWORD mask = TKX_GetLE32(stored + 4 * i);
            std::memcpy(block.get() + kInfoHeaderSize + 4 * i, &mask, 4);
        }
    }
    BYTE* table = block.get() + kInfoHeaderSize + masks;
    if (core) {
        // OS/2 entries take three bytes, so each is read into the front of a four-byte slot; entry
        // 2 lands at bytes 8 to 10. The fourth byte stays 0 because the block was allocated
        // zeroed.
        for (DWORD i = 0; i < colors; ++i) {
            if (!ReadAll(file, table + 4 * i, 3))
                return Fail("ZDIB::Load():Failed to read RGBTRIPLE\n");
        }
    } else if (colors && !ReadAll(file, table, 4 * colors)) {
        return Fail("ZDIB::Load():Failed to read color table\n");
    }
    auto pixi = std::make_unique<ZPixiDIB>(reinterpret_cast<const BITMAPINFO*>(block.get()), TRUE);
    if (!pixi->GetInfo())
        return Fail("ZDIB::Load(): Invalid bitmap header\n");

    // The pixel block always holds the whole image, and the file must hold it too, whatever
    // bfSize says (so a small file never makes a large bitmap); a bfSize that claims more
    // than the image still moves the file past what it claims.
    const ULONGLONG imageSize = pixi->GetImageSize();
    // For a 1000-byte image at offset 54, a bfSize of 1154 gives 1100, so 1000 bytes are read and
    // 100 skipped; a bfSize of 500 gives 1000. Comparing first keeps the unsigned subtraction from
    // wrapping when bfSize is the smaller.
    const ULONGLONG given = bfSize > bfOffBits ? std::max<ULONGLONG>(bfSize - bfOffBits, imageSize) : imageSize;
    const ULONGLONG toRead = imageSize;
    const ULONGLONG bitsAt = start + bfOffBits;
    // The sums are 64-bit and cannot wrap. The second limit is there because Seek takes a LONG,
    // and both tests come before the pixel block is allocated.
    if (bitsAt + given > file->GetLength() || bitsAt + given > 0x7FFFFFFFull)
        return Fail("ZDIB::Load():Failed to read bits\n");
    BYTE* bits = static_cast<BYTE*>(std::calloc(1, static_cast<size_t>(imageSize)));
    if (!bits)
        return Fail("ZDIB::Load():Out of memory for DIB bits\n");
    // Seek and Read can throw while `bits` is still a bare pointer with no owner, so it is freed
    // here before the exception passes on.
    try {
        file->Seek(static_cast<LONG>(bitsAt), CFile::begin);
        if (!ReadAll(file, bits, static_cast<UINT>(toRead))) {
            std::free(bits);
            return Fail("ZDIB::Load():Failed to read bits\n");
        }
        if (given > toRead)
            file->Seek(static_cast<LONG>(bitsAt + given), CFile::begin);
    } catch (...) {
        std::free(bits);
        throw;
    }
    // Only now is the old bitmap dropped; each failure above leaves it as it was.
    Replace(pixi.release(), bits);
    return TRUE;
}

BOOL ZDIB::Load(UINT resourceId)
{
    ZResourceBlock resource(resourceId, "DIB");
    void* data = resource.GetData();
    if (!data)
        return Fail("ZDIB::Load():Could not find or load DIB resource.\n");
    // The resource's bytes go through the same checked reader; they are only read.
    CMemFile file(static_cast<BYTE*>(data), resource.GetSize());
    BOOL ok = Load(&file);
    // CMemFile reads straight from the resource's memory, so the resource may be released only
    // after Load has finished.
    resource.Release();
    return ok;
}

BOOL ZDIB::Load(const char* path)
{
    return TKX_LoadImagePath(path, kImageFilter, [this](CFile& file) { return Load(&file); });
}

BOOL ZDIB::Save(CFile* file)
{
    if (!file || !m_pPixi || !m_pBits)
        return Fail("ZDIB::Save(): No bitmap to save\n");
    const DWORD infoSize = GetInfoSize();
    const DWORD bitsSize = static_cast<DWORD>(GetImageSize());

    BYTE fileHeader[kFileHeaderSize];
    TKX_PutLE16(fileHeader, kBitmapType);
    TKX_PutLE32(fileHeader + 2, kFileHeaderSize + infoSize + bitsSize);
    TKX_PutLE16(fileHeader + 6, 0);
    TKX_PutLE16(fileHeader + 8, 0);
    // The pixels follow both headers and the table directly. For 8 bits with 256 colours that is
    // 14 + 40 + 1024 = 1078.
    TKX_PutLE32(fileHeader + 10, kFileHeaderSize + infoSize);

    // The header as held, its masks, then the colour table's bytes.
    std::vector<BYTE> info(infoSize);
    const BYTE* held = reinterpret_cast<const BYTE*>(m_pPixi->GetInfo());
    PutInfoHeader(info.data(), m_pPixi->GetInfo()->bmiHeader);
    // `at` marks the first byte not yet written: 40, or 52 once the masks are converted. The rest
    // is a table of single bytes, which needs no conversion and is copied as held.
    DWORD at = kInfoHeaderSize;
    const BITMAPINFOHEADER& h = m_pPixi->GetInfo()->bmiHeader;
    if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) {
        for (; at < kInfoHeaderSize + kMaskBytes; at += 4) {
            DWORD mask;
            std::memcpy(&mask, held + at, 4);
            TKX_PutLE32(info.data() + at, mask);
        }
    }
    std::memcpy(info.data() + at, held + at, infoSize - at);

    struct Step {
        const void* data;
        DWORD size;
        const char* failure;
    };
    const Step steps[] = {{fileHeader, kFileHeaderSize, "ZDIB::Save():Failed to write file header\n"},
                          {info.data(), infoSize, "ZDIB::Save():Failed to write BITMAPINFO\n"},
                          {m_pBits, bitsSize, "ZDIB::Save():Failed to write bits\n"}};
    // The order is the file's layout, and the first failed write ends the save, leaving what was
    // already written in the file.
    for (const Step& step : steps) {
        try {
            file->Write(step.data, step.size);
        } catch (CException* e) {
            e->Delete();
            return Fail(step.failure);
        }
    }
    return TRUE;
}

BOOL ZDIB::Save(const char* path)
{
    CFile file;
    if (!TKX_OpenImageFileForSave(file, path, kImageFilter))
        return FALSE;
    BOOL ok = Save(&file);
    file.Close();
    if (!ok) {
        TKX_Log("ZDIB::Save: Failed to save file.\n");
        AfxMessageBox("ZDIB::Save: Failed to save file.\n", MB_OK);
    }
    return ok;
}

void ZDIB::Serialize(CArchive& ar)
{
    // The version comes first in both directions; the fields after it must be read in the order in
    // which they are written.
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        // A mode this bitmap does not know is stored as the inline form.
        DWORD mode = m_dwStorageMode == kStoreLZ ? kStoreLZ : kStoreInline;
        ar << m_dwTransparentColor << mode;
        if (mode == kStoreInline) {
            // Save writes directly to the file, so the archive's buffered fields must get there
            // first or they would land after the bitmap.
            ar.Flush();
            if (!Save(ar.GetFile()))
                AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
        } else {
            auto picture = std::make_unique<ZPicLZ>();
            if (picture->FromDIB(*this) != 0)
                AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
            ar.WriteObject(picture.get());
            picture->Free();
            // The picture just written is kept alive because an archive recognises objects by
            // address: a later picture allocated at the same address would be stored as a
            // reference to this one. It lasts until the next LZ store or the destructor.
            delete m_pStoredPicture;
            m_pStoredPicture = picture.release();
        }
        return;
    }
    DWORD mode = 0;
    ar >> m_dwTransparentColor >> mode;
    if (mode == kStoreInline) {
        // The bitmap file follows the archive's logical position in the file.
        ar.Flush();
        // The archive goes on reading where Load leaves the file, which is why Load also moves
        // past any extra bytes that bfSize claims.
        if (!Load(ar.GetFile()))
            AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
        return;
    }
    // The picture is always a new object of its own: a reference to one read before (and
    // deleted by its bitmap since) is refused before the archive hands it out.
    std::unique_ptr<ZPic> picture(static_cast<ZPic*>(TKX_ReadOwnedObject(ar, RUNTIME_CLASS(ZPic))));
    // ToDIB fills this bitmap and returns 0 on success. The picture is needed only for that and is
    // deleted on leaving, also when the exception is thrown.
    if (!picture || picture->ToDIB(*this) != 0)
        AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
}

BOOL ZDIB::Draw(ZPixi* dst, const RECT* dstRect)
{
    RECT src = {0, 0, GetWidth(), GetHeight()};
    return Draw(dst, dstRect, &src);
}

BOOL ZDIB::Draw(ZPixi* dst, const RECT* dstRect, const RECT* srcRect)
{
    if (!m_pPixi || !m_pBits || !dst || !dstRect || !srcRect || IsZeroRect(dstRect) || IsZeroRect(srcRect))
        return FALSE;
    return TKX_Blit(dst, dstRect, m_pPixi, srcRect, nullptr) ? TRUE : FALSE;
}

int ZDIB::Draw(HDC dc, const RECT* dstRect)
{
    RECT src = {0, 0, GetWidth(), GetHeight()};
    return Draw(dc, dstRect, &src);
}

int ZDIB::Draw(HDC dc, const RECT* dstRect, const RECT* srcRect)
{
    if (!m_pPixi || !m_pBits || !dstRect || !srcRect || IsZeroRect(dstRect) || IsZeroRect(srcRect))
        return 0;
    // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would combine
    // their pixel values and distort the colours. The mode stays set on `dc` afterwards.
    SetStretchBltMode(dc, COLORONCOLOR);
    // StretchDIBits takes the source rectangle from the bottom row of a bottom-up bitmap.
    int ySrc = m_pPixi->IsTopDown() ? srcRect->top : GetHeight() - srcRect->bottom;
    return StretchDIBits(dc, dstRect->left, dstRect->top, dstRect->right - dstRect->left, dstRect->bottom - dstRect->top,
                         srcRect->left, ySrc, srcRect->right - srcRect->left, srcRect->bottom - srcRect->top, m_pBits,
                         m_pPixi->GetInfo(), DIB_RGB_COLORS, SRCCOPY);
}

int ZDIB::DrawAt(HDC dc, int x, int y)
{
    RECT dst = {x, y, x + GetWidth(), y + GetHeight()};
    return Draw(dc, &dst);
}

int ZDIB::DrawAt(CDC* dc, int x, int y) { return DrawAt(dc ? dc->m_hDC : nullptr, x, y); }

BOOL ZDIB::MapToPalette(HPALETTE palette)
{
    return MapToPalette(palette ? static_cast<CPalette*>(CGdiObject::FromHandle(palette)) : nullptr);
}

BOOL ZDIB::MapToPalette(CPalette* palette)
{
    if (!palette || !palette->m_hObject)
        return Fail("No palette to map to\n");
    if (!m_pPixi || !m_pBits)
        return FALSE;
    WORD stored = 0;
    // For a palette handle GetObject writes a WORD with the number of entries, not a structure.
    if (GetObject(palette->m_hObject, sizeof stored, &stored) == 0 || stored == 0)
        return Fail("Failed to get num pal colors\n");
    // At most 256 palette entries take part.
    const int count = std::min<int>(stored, 256);
    PALETTEENTRY entries[256] = {};
    palette->GetPaletteEntries(0, static_cast<UINT>(count), entries);

    const WORD depth = GetBitCount();
    const int n = GetNumColors();
    const RGBQUAD* table = GetColorTable();
    // Indexed pixels map only to entries their table will hold (16 for 4 bits); pixel values
    // past the table map as black.
    const int limit = depth == 24 ? count : std::min(count, n);
    if (limit <= 0 && depth != 24)
        return FALSE;
    // Each old pixel value is matched once against the palette, so indexed pixels need just a
    // lookup instead of a search each.
    BYTE map[256];
    for (int i = 0; i < 256; ++i) {
        if (i < n && table)
            map[i] = Nearest(entries, limit, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        else
            map[i] = Nearest(entries, limit, 0, 0, 0);
    }

    const size_t size = static_cast<size_t>(GetImageSize());
    if (depth == 4) {
        for (size_t i = 0; i < size; ++i) {
            BYTE b = m_pBits[i];
            // Each byte holds two pixels, the left one in the high half. If 3 maps to 7 and 10
            // maps to 12, the byte 0x3A becomes 0x7C.
            m_pBits[i] = static_cast<BYTE>((map[b >> 4] << 4) | (map[b & 15] & 15));
        }
    } else if (depth == 8) {
        for (size_t i = 0; i < size; ++i)
            m_pBits[i] = map[m_pBits[i]];
    } else if (depth == 24) {
        const LONG width = GetWidth(), pitch = GetPitch(), height = GetHeight();
        for (LONG y = 0; y < height; ++y) {
            BYTE* p = m_pBits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
            for (LONG x = 0; x < width; ++x, p += 3) {
                // Pixels are stored blue, green, red, so p[2] is the red value. There is no index
                // to look up here, so every pixel is searched for and replaced by the palette
                // colour itself.
                const PALETTEENTRY& e = entries[Nearest(entries, count, p[2], p[1], p[0])];
                p[0] = e.peBlue;
                p[1] = e.peGreen;
                p[2] = e.peRed;
            }
        }
    } else {
        // Other depths leave here, before either the pixels or the colour table have changed.
        return FALSE;
    }

    // Rewritten last, because the map was built from the old colours. With 100 palette entries and
    // a table of 256, entries 100 to 255 turn black; `limit` kept the pixels from mapping to them.
    RGBQUAD* colours = GetColorTable();
    for (int i = 0; colours && i < n; ++i) {
        if (i < count)
            colours[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        else
            colours[i] = RGBQUAD{0, 0, 0, 0};
    }
    return TRUE;
}

// Each row is mirrored by itself, so top-down and bottom-up bitmaps need no separate handling.
void ZDIB::MirrorHorizontal()
{
    if (m_pPixi && m_pBits)
        TKX_DIBMirror(GetHeader(), m_pBits);
}

void ZDIB::FlipVertical()
{
    if (!m_pPixi || !m_pBits)
        return;
    const size_t pitch = static_cast<size_t>(GetPitch());
    const LONG height = GetHeight();
    std::vector<BYTE> row(pitch);
    // Swaps rows from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays. Whole rows are copied with their padding, so the pixel depth does not matter, and the
    // header's row order is unchanged.
    for (LONG i = 0; i < height / 2; ++i) {
        BYTE* a = m_pBits + static_cast<size_t>(i) * pitch;
        BYTE* b = m_pBits + static_cast<size_t>(height - 1 - i) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}
