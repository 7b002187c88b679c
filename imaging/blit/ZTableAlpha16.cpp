// ZTableAlpha16: building the blend table and the process-wide instance.
#include "imaging/blit/ZTableAlpha16.h"

#include <algorithm>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Precomputes the mix of two 5-bit channel values for every alpha level, so that a blend becomes a
// table read. Build and the loading half of Serialize both free the old table first and set the
// members last, so a failure on the way leaves an empty table and not a half-filled one.
// GetInstance keeps one shared table of 32 levels until ReleaseInstance deletes it.
IMPLEMENT_SERIAL(ZTableAlpha16, CObject, VERSIONABLE_SCHEMA | 277)

namespace {
ZTableAlpha16* g_instance = nullptr;
const DWORD kLevelBytes = 1024;
}  // namespace

ZTableAlpha16::ZTableAlpha16() : m_table(nullptr), m_bits(0), m_size(0) {}

ZTableAlpha16::~ZTableAlpha16() { Free(); }

void ZTableAlpha16::Free()
{
    delete[] m_table;
    m_table = nullptr;
    m_bits = 0;
    m_size = 0;
}

void ZTableAlpha16::Build(DWORD bits)
{
    Free();
    // Checked before the shift below, which is undefined for a count of 32 or more.
    if (bits > kMaxBits)
        return;
    DWORD levels = DWORD(1) << bits;
    BYTE* table = new (std::nothrow) BYTE[levels * kLevelBytes];
    if (!table)
        return;
    // s*t + d*(1 - t) with t = a / levels, exactly: levels is a power of two.
    for (DWORD a = 0; a < levels; ++a)
        for (DWORD s = 0; s < 32; ++s)
            for (DWORD d = 0; d < 32; ++d)
                table[a * kLevelBytes + s * 32 + d] = static_cast<BYTE>((s * a + d * (levels - a)) >> bits);
    m_table = table;
    // With 5 bits, a = 8, s = 31 and d = 0 give 248 >> 5 = 7. The highest level is levels - 1, so
    // the source never gets full weight: a = 31 gives 961 >> 5 = 30.
    m_bits = bits;
    m_size = levels * kLevelBytes;
}

const BYTE* ZTableAlpha16::GetLevel(DWORD level) const
{
    if (!m_table || level >= (m_size / kLevelBytes))
        return nullptr;
    return m_table + level * kLevelBytes;
}

void ZTableAlpha16::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_bits << m_size;
        // An empty table stores two zeros and no bytes. On loading, size 0 fails the size test,
        // nothing is skipped and the table stays empty.
        if (m_size)
            ar.Write(m_table, m_size);
        ar.Flush();
        return;
    }
    Free();
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    DWORD bits, size;
    ar >> bits >> size;
    // The bit count is tested first, so the shift never runs with a count from a damaged record.
    bool valid = bits <= kMaxBits && size == (DWORD(1) << bits) * kLevelBytes;
    BYTE* table = valid ? new (std::nothrow) BYTE[size] : nullptr;
    // Reached for a refused record and for lack of memory alike; the bytes are still consumed, so
    // that whatever follows in the archive is read from its right place.
    if (!table) {
        // Skipped in pieces, so that a false size ends at the end of the data, not in memory.
        BYTE piece[4096];
        for (DWORD left = size; left > 0;) {
            UINT want = std::min<DWORD>(left, sizeof piece);
            if (ar.Read(piece, want) != want)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            left -= want;
        }
        ar.Flush();
        return;
    }
    if (ar.Read(table, size) != size) {
        // No member owns the buffer yet, so it must be freed here before the exception leaves.
        delete[] table;
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    ar.Flush();
    m_table = table;
    m_bits = bits;
    m_size = size;
}

ZTableAlpha16* ZTableAlpha16::GetInstance()
{
    if (!g_instance) {
        g_instance = new ZTableAlpha16;
        g_instance->Build(5);
    }
    return g_instance;
}

void ZTableAlpha16::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}
