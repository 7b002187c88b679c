// ZBitmapInfo: creating, adopting and copying BITMAPINFO blocks.
#include "imaging/dib/ZBitmapInfo.h"

#include <cstdlib>
#include <cstring>

#include "foundation/gdi/TKXGdi.h"

// Holds one BITMAPINFO block, either allocated here or borrowed from the caller, with m_bOwns
// deciding whether Free releases it. Create and Set both begin with Free, so a call that fails
// leaves the holder empty, and its size and colour count are then 0.
ZBitmapInfo::ZBitmapInfo(WORD bitCount, int width, int height) { Create(bitCount, width, height); }

ZBitmapInfo::ZBitmapInfo(BITMAPINFO* info, BOOL copy) { Set(info, copy); }

ZBitmapInfo::~ZBitmapInfo() { Free(); }

void ZBitmapInfo::Free()
{
    if (m_bOwns)
        std::free(m_pInfo);
    m_pInfo = nullptr;
    m_bOwns = TRUE;
}

BOOL ZBitmapInfo::Create(WORD bitCount, int width, int height)
{
    Free();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)
        return FALSE;
    // Indexed depths get 2^bitCount entries: 4 bits give 16, so the block takes 40 + 64 = 104
    // bytes, while 16 and 24 bits take the bare 40.
    const int entries = bitCount <= 8 ? 1 << bitCount : 0;
    BYTE* block = static_cast<BYTE*>(std::calloc(1, 40 + 4 * static_cast<size_t>(entries)));
    if (!block)
        return FALSE;
    m_pInfo = reinterpret_cast<BITMAPINFO*>(block);
    BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    // A ramp of raw index values, not a grey scale of the depth.
    for (int i = 0; i < entries; ++i) {
        BYTE v = static_cast<BYTE>(i);
        RGBQUAD q = {v, v, v, 0};
        std::memcpy(block + 40 + 4 * i, &q, 4);
    }
    m_bOwns = TRUE;
    return TRUE;
}

BOOL ZBitmapInfo::Set(BITMAPINFO* info, BOOL copy)
{
    Free();
    if (!info)
        return FALSE;
    if (!copy) {
        m_pInfo = info;
        m_bOwns = FALSE;
        return TRUE;
    }
    // The header alone decides how much is copied, so `info` must really hold that many bytes:
    // with 256 entries, 40 + 1024 = 1064.
    size_t size = 40 + 4 * static_cast<size_t>(TKX_DIBGetNumColorsInTable(&info->bmiHeader));
    void* block = std::malloc(size);
    if (!block)
        return FALSE;
    std::memcpy(block, info, size);
    m_pInfo = static_cast<BITMAPINFO*>(block);
    m_bOwns = TRUE;
    return TRUE;
}

int ZBitmapInfo::GetNumColors() const { return m_pInfo ? TKX_DIBGetNumColorsInTable(&m_pInfo->bmiHeader) : 0; }

DWORD ZBitmapInfo::GetSize() const { return m_pInfo ? 40 + 4 * static_cast<DWORD>(GetNumColors()) : 0; }
