// ZLZ77Block: attaches a valid "LZ77" block and decodes it with the shared decoder.
#include "foundation/codec/ZLZ77Block.h"

#include "foundation/codec/ZCodecLZ77.h"

// Reads a coded block in place: Attach checks the header and keeps only the pointer, through which
// the getters and Unpack later read the sizes, so the block must outlive its use here.
int ZLZ77Block::Attach(const BYTE* block)
{
    m_block = m_header = nullptr;
    if (!TKX_IsLZ77Block(block))
        return 1;
    m_block = m_header = block;
    OnAttach();
    return 0;
}

int ZLZ77Block::Attach(const BYTE* block, DWORD blockLen)
{
    m_block = m_header = nullptr;
    // The length test comes before the header is read, since fewer than 32 bytes would not hold
    // its fields.
    if (!block || blockLen < TKX_LZ77_HEADER || !TKX_IsLZ77Block(block) || TKX_ReadBlockWord(block + 8) > blockLen)
        return 1;
    return Attach(block);
}

DWORD ZLZ77Block::GetUnpackedSize() { return m_header ? TKX_ReadBlockWord(m_header + 16) : 0; }

DWORD ZLZ77Block::GetPackedSize() { return m_header ? TKX_ReadBlockWord(m_header + 12) : 0; }

const BYTE* ZLZ77Block::GetDataPointer() { return m_block ? m_block + TKX_LZ77_HEADER : nullptr; }

int ZLZ77Block::Unpack(BYTE* dst)
{
    if (!dst || !m_block)
        return 1;
    return DecodeBits(m_block + TKX_LZ77_HEADER, GetPackedSize(), dst, GetUnpackedSize()) ? 0 : 1;
}
