// ZTableAlpha16: the blend table of the 16-bit alpha routines: for each alpha level the
// blend of every pair of 5-bit channels, table[level][source][destination].
#pragma once

#include "platform/afx/Object.h"

class ZTableAlpha16 : public CObject {
    DECLARE_SERIAL(ZTableAlpha16)

public:
    ZTableAlpha16();
    ~ZTableAlpha16() override;

    void Free();
    // 2^bits levels (bits 0 to 8) of 1,024 bytes: byte a*1024 + s*32 + d is
    // (s*a + d*(levels - a)) / levels truncated. Another bit count, or no memory: empty.
    void Build(DWORD bits);

    const BYTE* GetTable() const { return m_table; }
    DWORD GetLevelBits() const { return m_bits; }
    DWORD GetSize() const { return m_size; }
    // The 1,024 bytes of one level, or null when the table is empty or the level is beyond it.
    const BYTE* GetLevel(DWORD level) const;

    // The record: version word, level bits, size, the bytes. A loaded table must have 0 to 8
    // level bits and exactly 1,024 bytes a level; any other record leaves it empty.
    void Serialize(CArchive& ar) override;

    // The process-wide table of 32 levels, built on first use; ReleaseInstance deletes it.
    static ZTableAlpha16* GetInstance();
    static void ReleaseInstance();

    // Largest level bit count a table may have.
    static constexpr DWORD kMaxBits = 8;

private:
    BYTE* m_table;
    DWORD m_bits;
    DWORD m_size;
};
