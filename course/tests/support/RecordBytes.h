// Test helpers for archive records: a little-endian byte image builder in the record forms
// (values, archive strings, NUL-terminated strings) and runners of storing and loading archives
// over memory files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace tkx::test {

using RecordImage = std::vector<uint8_t>;

class RecordBytes {
public:
    RecordBytes& U8(uint8_t v) { bytes.push_back(v); return *this; }
    RecordBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    RecordBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    RecordBytes& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
    }
    RecordBytes& Point(double x, double y) { return F64(x).F64(y); }
    RecordBytes& Rect(double l, double t, double r, double b) { return F64(l).F64(t).F64(r).F64(b); }
    // The archive string: length (1 byte below 255, else 0xFF and 16 bits; longer texts are not
    // needed here), then the bytes.
    RecordBytes& Str(const std::string& s)
    {
        if (s.size() < 255)
            U8(static_cast<uint8_t>(s.size()));
        else
            U8(0xFF).U16(static_cast<uint16_t>(s.size()));
        return Raw(s);
    }
    // Bytes up to and including a terminating 0.
    RecordBytes& NulStr(const std::string& s) { return Raw(s).U8(0); }
    // One length byte, then the bytes.
    RecordBytes& PStr(const std::string& s) { return U8(static_cast<uint8_t>(s.size())).Raw(s); }
    RecordBytes& Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); return *this; }
    RecordBytes& Raw(const RecordImage& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    RecordBytes& Fill(size_t n, uint8_t v = 0) { bytes.insert(bytes.end(), n, v); return *this; }

    RecordImage bytes;
};

// The bytes a storing archive over a memory file receives from `store(ar)`.
template <class F>
RecordImage StoreRecord(F&& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const DWORD n = file.GetLength();
    RecordImage out(n);
    file.SeekToBegin();
    if (n)
        file.Read(out.data(), n);
    return out;
}

// Runs `load(ar)` on a loading archive over a copy of the bytes; returns the bytes it left
// unread. The archive's exceptions pass to the caller.
template <class F>
uint64_t LoadRecord(const RecordImage& bytes, F&& load)
{
    RecordImage copy(bytes);
    static uint8_t none = 0;
    CMemFile file(copy.empty() ? &none : copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
    return ar.GetBytesLeft();
}

// The cause of the CArchiveException that loading the bytes throws (the exception deleted), or
// -1 when it throws none.
template <class F>
int LoadFailure(const RecordImage& bytes, F&& load)
{
    try {
        LoadRecord(bytes, std::forward<F>(load));
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace tkx::test
