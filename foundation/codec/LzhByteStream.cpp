// Byte sources and sinks of the "Compact" engine over memory.
#include "foundation/codec/LzhByteStream.h"

#include <algorithm>
#include <cstring>
#include <new>

// Acquires nothing. The code returned is that of the status record as it stands, so an error set
// earlier shows up here, though the source is marked open all the same.
int LzhByteSource::Open()
{
    m_open = true;
    return m_status.code;
}

// Only the flag changes; position and status survive a later Open.
void LzhByteSource::Close() { m_open = false; }

int LzhByteSink::Open()
{
    m_open = true;
    return m_status.code;
}

void LzhByteSink::Close() { m_open = false; }

DWORD LzhMemorySource::Read(BYTE* dst, DWORD count)
{
    // Read and Seek keep m_pos at or below m_size, so the subtraction cannot wrap. With 10 bytes
    // and m_pos at 8, a request for 4 gives 2.
    size_t n = std::min<size_t>(count, m_size - m_pos);
    if (n)
        std::memcpy(dst, m_data + m_pos, n);
    m_pos += n;
    return static_cast<DWORD>(n);
}

bool LzhMemorySource::Seek(ULONGLONG position)
{
    // The end itself is a valid position, where Read gives 0. The test precedes the cast to
    // size_t, which could cut a large position short.
    if (position > m_size) {
        m_status.Set(LZH_ERROR_SEEK, "Seek to %llu past the end of a %zu-byte source", static_cast<unsigned long long>(position), m_size);
        return false;
    }
    m_pos = static_cast<size_t>(position);
    return true;
}

DWORD LzhMemorySink::Write(const BYTE* src, DWORD count)
{
    // Takes what fits: with capacity 10 and m_pos at 8, a write of 4 stores 2, sets the error and
    // returns 2.
    size_t n = std::min<size_t>(count, m_capacity - m_pos);
    if (n)
        std::memcpy(m_buffer + m_pos, src, n);
    m_pos += n;
    // Rewriting after a seek back must not shorten the length: 10 bytes written at the start of
    // 100 leave it at 100.
    m_length = std::max(m_length, m_pos);
    if (n < count)
        m_status.Set(LZH_ERROR_SINK_FULL, "Output buffer full: capacity %zu bytes", m_capacity);
    return static_cast<DWORD>(n);
}

bool LzhMemorySink::Seek(ULONGLONG position)
{
    if (position > m_capacity) {
        m_status.Set(LZH_ERROR_SEEK, "Seek to %llu past the end of a %zu-byte buffer", static_cast<unsigned long long>(position), m_capacity);
        return false;
    }
    m_pos = static_cast<size_t>(position);
    return true;
}

LzhGrowingSink::~LzhGrowingSink() { delete[] m_buffer; }

// On failure the old buffer and its contents stay as they were.
bool LzhGrowingSink::Reserve(size_t needed)
{
    if (needed <= m_capacity)
        return true;
    if (needed > m_limit)
        return false;
    // Doubling keeps repeated small writes from copying each time: at capacity 4096, a need of
    // 5000 gives 8192, a need of 20000 gives 20000.
    size_t grown = std::max<size_t>(needed, m_capacity < 4096 ? 4096 : m_capacity * 2);
    // Still at least `needed`, which was checked against the limit above.
    grown = std::min(grown, m_limit);
    BYTE* bigger = new (std::nothrow) BYTE[grown];
    if (!bigger)
        return false;
    // Copies up to m_length, not m_pos, as written bytes may lie beyond the position after a seek
    // back.
    if (m_length)
        std::memcpy(bigger, m_buffer, m_length);
    delete[] m_buffer;
    m_buffer = bigger;
    m_capacity = grown;
    return true;
}

DWORD LzhGrowingSink::Write(const BYTE* src, DWORD count)
{
    // All or nothing, unlike the fixed buffer's sink: when growing fails, no byte is taken.
    if (!Reserve(m_pos + count)) {
        m_status.Set(LZH_ERROR_SINK_FULL, "Output buffer cannot grow past %zu bytes", m_capacity);
        return 0;
    }
    if (count)
        std::memcpy(m_buffer + m_pos, src, count);
    m_pos += count;
    m_length = std::max(m_length, m_pos);
    return count;
}

bool LzhGrowingSink::Seek(ULONGLONG position)
{
    // Bounded by the written length, not the capacity, so that no gap of uninitialised bytes can
    // end up inside the data.
    if (position > m_length) {
        m_status.Set(LZH_ERROR_SEEK, "Seek to %llu past the end of %zu written bytes", static_cast<unsigned long long>(position), m_length);
        return false;
    }
    m_pos = static_cast<size_t>(position);
    return true;
}

BYTE* LzhGrowingSink::Detach(size_t* length)
{
    if (!m_buffer)
        m_buffer = new (std::nothrow) BYTE[1];
    BYTE* out = m_buffer;
    if (length)
        *length = out ? m_length : 0;
    // Dropping the pointer passes ownership on; otherwise the destructor would free the caller's
    // bytes.
    m_buffer = nullptr;
    m_capacity = m_pos = m_length = 0;
    return out;
}

void LzhCopy(LzhByteSource& in, LzhByteSink& out, ULONGLONG limit)
{
    BYTE chunk[16384];
    while (limit) {
        // The minimum is taken in 64 bits, so a limit of ~0ull is no problem for the cast. A limit
        // of 20000 is read as 16384 and then 3616.
        DWORD n = in.Read(chunk, static_cast<DWORD>(std::min<ULONGLONG>(sizeof chunk, limit)));
        // Zero means the end or a read error; the source's status tells which.
        if (!n)
            return;
        if (out.Write(chunk, n) < n) {
            // An error the sink has set itself is more precise and is kept.
            if (!out.Status().Failed())
                out.Status().Set(LZH_ERROR_SINK_FULL, "%s", "The sink refused bytes");
            return;
        }
        limit -= n;
    }
}
