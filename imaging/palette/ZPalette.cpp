// ZPalette: building the framed palettes, realization, animation by brightness and fades,
// swatches and the stored record with its checked palette block.
#include "imaging/palette/ZPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

// Builds GDI logical palettes and keeps two handles: the live one, which is selected and animated,
// and a reference copy that holds the colours at full brightness. New handles from Create,
// ReserveAnimatedRange and ReadEntries go through SetPalette, which replaces both together.
// SetBrightness reads the reference and animates the live palette, so repeated changes lose
// nothing to rounding; Fade drives it by the clock. ReserveAnimatedRange has to come before
// either, because AnimatePalette changes only entries marked PC_RESERVED. Serialize sends the name
// through the archive but the entries straight to its file.
IMPLEMENT_SERIAL(ZPalette, CObject, VERSIONABLE_SCHEMA | 0)

void (*ZPaletteDrawSection::begin)(ZSurface*) = nullptr;
void (*ZPaletteDrawSection::end)(ZSurface*) = nullptr;

namespace {

enum { kGrayFull, kGrayFramed, kCube };

// A drawing section of a surface for the guard's lifetime (none without a surface).
class DrawSection {
public:
    explicit DrawSection(ZSurface* surface) : m_surface(surface)
    {
        if (m_surface && ZPaletteDrawSection::begin)
            ZPaletteDrawSection::begin(m_surface);
    }
    ~DrawSection()
    {
        if (m_surface && ZPaletteDrawSection::end)
            ZPaletteDrawSection::end(m_surface);
    }
    // A copy would call end a second time for a single begin.
    DrawSection(const DrawSection&) = delete;
    DrawSection& operator=(const DrawSection&) = delete;

private:
    ZSurface* m_surface;
};

// A logical palette block of n entries (version 0x300).
std::vector<BYTE> Block(int n)
{
    // LOGPALETTE already contains one entry, so the block has one to spare: 256 entries take 8 +
    // 1024 bytes. The vector starts zeroed, so entries not filled in are black with no flags.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + static_cast<size_t>(std::max(n, 1)) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    return block;
}

// The pointer is good only as long as the vector lives and is not resized.
LOGPALETTE* AsLog(std::vector<BYTE>& block) { return reinterpret_cast<LOGPALETTE*>(block.data()); }

// With the deadline at 0x10 and the clock at 0xFFFFFFF8 the difference is -24, so the wait goes
// on, where a plain comparison would end it.
bool Wait(DWORD deadline)
{
    // Wrap-safe: the deadline has passed when the signed difference is not negative.
    return static_cast<int32_t>(timeGetTime() - deadline) >= 0;
}

}  // namespace

ZPalette::ZPalette()
{
    HDC screen = GetDC(nullptr);
    // Read once, at construction: a later change of the screen's depth does not reach this object.
    // When FALSE, SetBrightness and Fade do nothing.
    m_paletteDevice = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) ? TRUE : FALSE;
    ReleaseDC(nullptr, screen);
}

ZPalette::~ZPalette() { DeleteObjects(); }

void ZPalette::DeleteObjects()
{
    if (m_hPalette)
        DeleteObject(m_hPalette);
    if (m_hReference)
        DeleteObject(m_hReference);
    // Cleared so that a second call, or the destructor after it, does not delete the handles
    // twice.
    m_hPalette = nullptr;
    m_hReference = nullptr;
}

int ZPalette::SetPalette(HPALETTE palette)
{
    if (!palette)
        return 1;
    // The current palette handed in again stays; only its reference copy is made anew.
    if (palette == m_hPalette)
        m_hPalette = nullptr;
    DeleteObjects();
    m_hPalette = palette;
    // If the copy fails the new palette is still owned and in use, but SetBrightness does nothing
    // without a reference.
    m_hReference = TKX_CopyPalette(palette, 0);
    return m_hReference ? 0 : 2;
}

SHORT ZPalette::GetEntryCount() const
{
    WORD n = 0;
    // For a palette GetObject writes its entry count as a WORD and returns 2 bytes. The cap at
    // 0x7FFF keeps the SHORT result from turning negative.
    if (!m_hPalette || GetObject(m_hPalette, sizeof n, &n) != 2)
        return 0;
    return static_cast<SHORT>(std::min<WORD>(n, 0x7FFF));
}

BOOL ZPalette::CreateGray(BOOL full) { return Create(full ? kGrayFull : kGrayFramed); }
// CreateCube(TRUE) gives the same palette as CreateGray(FALSE).
BOOL ZPalette::CreateCube(BOOL grey) { return Create(grey ? kGrayFramed : kCube); }

BOOL ZPalette::Create(int kind)
{
    HDC dc = TKX_CreateWindowCompatibleDC(nullptr);
    if (!dc)
        return FALSE;
    std::vector<BYTE> block = Block(256);
    PALETTEENTRY* e = AsLog(block)->palPalEntry;
    if (kind == kGrayFull) {
        // PC_NOCOLLAPSE asks GDI for a system palette slot of its own for each entry instead of a
        // match with an equal colour already there.
        for (int i = 0; i < 256; ++i)
            e[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), PC_NOCOLLAPSE};
    } else {
        // The static colours frame the palette; a display without a system palette has them
        // in its default palette.
        if (GetSystemPaletteEntries(dc, 0, 10, e) != 10 || GetSystemPaletteEntries(dc, 246, 10, e + 246) != 10) {
            PALETTEENTRY statics[20];
            GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics);
            std::copy(statics, statics + 10, e);
            std::copy(statics + 10, statics + 20, e + 246);
        }
        if (kind == kGrayFramed) {
            for (int k = 0; k < 236; ++k) {
                // Fills 10 to 245. The last step, k = 235, gives 253, so pure white has to come
                // from the static colours.
                BYTE v = static_cast<BYTE>(k * 255 / 236);
                e[10 + k] = PALETTEENTRY{v, v, v, PC_NOCOLLAPSE};
            }
        } else {
            // The cube fills 10 to 225, with blue changing fastest: r = 1, g = 2, b = 3 lands on
            // 10 + 36 + 12 + 3 = 61 with the colour (42, 85, 127).
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        e[10 + 36 * r + 6 * g + b] =
                            PALETTEENTRY{BYTE(r * 255 / 6), BYTE(g * 255 / 6), BYTE(b * 255 / 6), PC_NOCOLLAPSE};
            // Twenty greys take the 20 places left between the cube and the upper static colours,
            // 226 to 245.
            for (int k = 0; k < 20; ++k) {
                BYTE v = static_cast<BYTE>(k * 255 / 20);
                e[226 + k] = PALETTEENTRY{v, v, v, PC_NOCOLLAPSE};
            }
        }
    }
    DeleteDC(dc);
    // When CreatePalette fails, SetPalette gets null and the former palette stays.
    return SetPalette(CreatePalette(AsLog(block))) == 0;
}

SHORT ZPalette::Realize(HDC dc, BOOL background)
{
    HDC screen = nullptr;
    if (!dc)
        dc = screen = GetDC(nullptr);
    HPALETTE previous = SelectPalette(dc, m_hPalette, background);
    UINT mapped = RealizePalette(dc);
    // The palette must not stay selected in the caller's DC, since SetPalette or the destructor
    // may delete it later. TRUE puts the former one back as a background palette.
    if (previous)
        SelectPalette(dc, previous, TRUE);
    if (screen)
        ReleaseDC(nullptr, screen);
    return mapped == GDI_ERROR ? 0 : static_cast<SHORT>(mapped);
}

int ZPalette::ReserveAnimatedRange(SHORT first, SHORT last, ZSurface* surface)
{
    int n = GetEntryCount();
    if (first < 0)
        first = 0;
    // On 16 entries a last of 20 becomes 15. Without a palette n is 0 and last becomes -1, so
    // nothing is marked and the palette creation below gives 1.
    if (last >= n || last < first)
        last = static_cast<SHORT>(n - 1);
    // The clamped range is the one animated later.
    m_firstAnimated = first;
    m_lastAnimated = last;
    std::vector<BYTE> block = Block(n);
    LOGPALETTE* lp = AsLog(block);
    if (n > 0)
        GetPaletteEntries(m_hPalette, 0, static_cast<UINT>(n), lp->palPalEntry);
    // Entries outside the range keep the flags read from the current palette.
    for (int i = first; i <= last && i < n; ++i)
        lp->palPalEntry[i].peFlags = PC_RESERVED;
    int result = SetPalette(CreatePalette(lp));
    if (result != 0)
        return result;
    // Runs once the new palette is in place and before its first animation; the return value is
    // not used.
    AnimationHook(surface);
    SetBrightness(255, surface);
    return 0;
}

void ZPalette::SetBrightness(SHORT level, ZSurface* surface)
{
    if (!m_paletteDevice || !m_hReference || m_lastAnimated < m_firstAnimated || m_firstAnimated < 0)
        return;
    int wanted = std::min(256, m_lastAnimated - m_firstAnimated + 1);
    PALETTEENTRY entries[256];
    // Returns fewer entries than wanted when the range runs past the palette's end, and just that
    // many are animated.
    UINT count = GetPaletteEntries(m_hReference, static_cast<UINT>(m_firstAnimated), static_cast<UINT>(wanted), entries);
    int l = std::clamp<int>(level, 0, 255);
    for (UINT i = 0; i < count; ++i) {
        PALETTEENTRY& e = entries[i];
        if (l == 0) {
            e.peRed = e.peGreen = e.peBlue = 0;
        } else if (l != 255) {
            // At level 128 a red of 200 becomes 200 * 128 >> 8 = 100. Level 255 is left out of the
            // scaling because the shift would turn 200 into 199.
            e.peRed = static_cast<BYTE>(e.peRed * l >> 8);
            e.peGreen = static_cast<BYTE>(e.peGreen * l >> 8);
            e.peBlue = static_cast<BYTE>(e.peBlue * l >> 8);
        }
        e.peFlags = PC_RESERVED;
    }
    if (count == 0)
        return;
    DrawSection section(surface);
    AnimatePalette(m_hPalette, static_cast<UINT>(m_firstAnimated), count, entries);
}

void ZPalette::Fade(BOOL out, SHORT step, ZSurface* surface, SHORT delay)
{
    if (!m_paletteDevice)
        return;
    // One section spans the whole fade, which is why SetBrightness gets no surface below and opens
    // none itself.
    DrawSection section(surface);
    int rising = 0, falling = 255;
    for (;;) {
        // Taken before the level is set, so the time spent on animation counts towards the delay.
        DWORD deadline = timeGetTime() + static_cast<DWORD>(delay);
        int level = out ? falling : rising;
        // A step that does not move the level goes straight to the end.
        bool finished = step <= 0 || (out ? level <= 0 : level >= 255);
        if (finished) {
            SetBrightness(out ? 0 : 255, nullptr);
            return;
        }
        SetBrightness(static_cast<SHORT>(level), nullptr);
        rising += step;
        falling -= step;
        // Polls the clock without sleeping, so the calling thread is busy for the whole fade.
        while (!Wait(deadline)) {
        }
    }
}

SHORT ZPalette::AnimationHook(ZSurface*) { return 0; }

void ZPalette::DrawSwatches(HDC dc, const RECT* rect, BOOL background)
{
    HPALETTE previous = SelectPalette(dc, m_hPalette, background);
    RealizePalette(dc);
    int count = GetEntryCount();
    int drawn = 0, rowEdgePrev = 0;
    for (int j = 0; j < 16 && drawn < count; ++j) {
        int rowEdge = rect->bottom * (j + 1) / 16 + 1, colEdgePrev = 0;
        for (int i = 0; i < 16 && drawn < count; ++i, ++drawn) {
            // Only right and bottom of the rectangle count; the grid starts at the origin. With
            // right = 160 the first cell runs from -1 to 11 and the next starts at 10, so
            // neighbours share a border line.
            int colEdge = rect->right * (i + 1) / 16 + 1;
            // PALETTEINDEX refers to the palette selected in the DC, so the selection above must
            // come first.
            HBRUSH brush = CreateSolidBrush(PALETTEINDEX(16 * j + i));
            HGDIOBJ old = SelectObject(dc, brush);
            Rectangle(dc, colEdgePrev - 1, rowEdgePrev - 1, colEdge, rowEdge);
            SelectObject(dc, old);
            DeleteObject(brush);
            colEdgePrev = colEdge;
        }
        rowEdgePrev = rowEdge;
    }
    if (previous)
        SelectPalette(dc, previous, FALSE);
}

void ZPalette::SetSystemPaletteUse(BOOL staticColors, BOOL setSystemColors, BOOL broadcast)
{
    HDC screen = GetDC(nullptr);
    TKX_SetStaticColors(screen, !staticColors, setSystemColors, broadcast);
    ReleaseDC(nullptr, screen);
}

void ZPalette::WriteEntries(CFile* file)
{
    int n = GetEntryCount();
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(n));
    if (n > 0)
        GetPaletteEntries(m_hPalette, 0, static_cast<UINT>(n), entries.data());
    // The size leaves out its own four bytes: 3 entries give 4 + 12 = 16. An empty palette writes
    // size 4 and count 0, a block that ReadEntries skips.
    DWORD size = 4 + 4 * static_cast<DWORD>(n);
    std::vector<BYTE> block = {BYTE(size), BYTE(size >> 8), BYTE(size >> 16), BYTE(size >> 24), 0x00, 0x03,
                               BYTE(n), BYTE(n >> 8)};
    for (const PALETTEENTRY& e : entries) {
        block.push_back(e.peRed);
        block.push_back(e.peGreen);
        block.push_back(e.peBlue);
        block.push_back(e.peFlags);
    }
    file->Write(block.data(), static_cast<UINT>(block.size()));
}

void ZPalette::ReadEntries(CFile* file)
{
    BYTE head[4];
    if (file->Read(head, 4) != 4)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    DWORD size = DWORD(head[0]) | DWORD(head[1]) << 8 | DWORD(head[2]) << 16 | DWORD(head[3]) << 24;
    DWORD position = file->GetPosition(), length = file->GetLength();
    // Checking the position first keeps the subtraction from wrapping, and comparing with the rest
    // of the file avoids an overflow in position + size.
    if (position > length || size > length - position)
        AfxThrowArchiveException(CArchiveException::endOfFile);  // the block is not all there
    DWORD end = position + size;
    // A block that does not hold what it says is skipped whole and the palette kept.
    WORD version = 0, count = 0;
    if (size >= 4) {
        file->Read(head, 4);
        version = WORD(head[0] | head[1] << 8);
        count = WORD(head[2] | head[3] << 8);
    }
    // The test of size >= 4 must stay first, or size - 4 would wrap. A size of 8 has room for (8 -
    // 4) / 4 = 1 entry, so a count of 2 is refused.
    bool usable = size >= 4 && version == 0x300 && count > 0 && count <= 256 && count <= (size - 4) / 4;
    std::vector<BYTE> bytes(usable ? 4 * static_cast<size_t>(count) : 0);
    if (usable && file->Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // Goes to the stated end whether or not the block was used, so spare bytes are passed over and
    // the archive continues behind it.
    file->Seek(static_cast<LONG>(end), CFile::begin);
    if (!usable)
        return;
    std::vector<BYTE> log = Block(count);
    PALETTEENTRY* e = AsLog(log)->palPalEntry;
    for (WORD i = 0; i < count; ++i)
        e[i] = PALETTEENTRY{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    SetPalette(CreatePalette(AsLog(log)));
}

void ZPalette::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_name;
        // Writes out what the archive still buffers, so that the block lands behind the name in
        // the file.
        ar.Flush();
        WriteEntries(ar.GetFile());
    } else {
        TKX_ArchiveVersion(ar, 0);
        ar >> m_name;
        // Puts the file back to where the archive has read to, undoing its read-ahead, so that
        // ReadEntries starts at the size word.
        ar.Flush();
        ReadEntries(ar.GetFile());
    }
}
