// Byte sources and sinks the "Compact" engine reads and writes through, each with its own status
// record, and their forms over memory: a source over a byte range, a sink over a fixed buffer and
// a growing sink that owns its bytes.
#pragma once

#include "foundation/codec/LzhStatus.h"

#include <cstddef>

class LzhByteSource {
public:
    virtual ~LzhByteSource() = default;

    // Opening gives the status code; an open source stays open until Close.
    virtual int Open();
    virtual void Close();
    bool IsOpen() const { return m_open; }

    // Hands out up to `count` bytes into `dst`: the number given, 0 at the end or on an error.
    virtual DWORD Read(BYTE* dst, DWORD count) = 0;
    virtual ULONGLONG Tell() const = 0;
    // False (and an error status) when the position lies outside the source.
    virtual bool Seek(ULONGLONG position) = 0;
    // The source's size in bytes.
    virtual ULONGLONG Size() const = 0;

    LzhStatus& Status() { return m_status; }
    const LzhStatus& Status() const { return m_status; }

protected:
    LzhStatus m_status;
    bool m_open = false;
};

class LzhByteSink {
public:
    virtual ~LzhByteSink() = default;

    virtual int Open();
    virtual void Close();
    bool IsOpen() const { return m_open; }

    // Takes up to `count` bytes: the number taken; fewer than asked sets an error status.
    virtual DWORD Write(const BYTE* src, DWORD count) = 0;
    virtual ULONGLONG Tell() const = 0;
    virtual bool Seek(ULONGLONG position) = 0;

    LzhStatus& Status() { return m_status; }
    const LzhStatus& Status() const { return m_status; }

protected:
    LzhStatus m_status;
    bool m_open = false;
};

// A source over bytes the caller keeps alive.
class LzhMemorySource : public LzhByteSource {
public:
    LzhMemorySource(const BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    DWORD Read(BYTE* dst, DWORD count) override;
    ULONGLONG Tell() const override { return m_pos; }
    bool Seek(ULONGLONG position) override;
    ULONGLONG Size() const override { return m_size; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A sink over a caller's buffer of fixed capacity; a byte past the capacity is refused.
class LzhMemorySink : public LzhByteSink {
public:
    LzhMemorySink(BYTE* buffer, size_t capacity) : m_buffer(buffer), m_capacity(buffer ? capacity : 0) {}

    DWORD Write(const BYTE* src, DWORD count) override;
    ULONGLONG Tell() const override { return m_pos; }
    bool Seek(ULONGLONG position) override;
    // Bytes written: the furthest position ever reached.
    size_t Length() const { return m_length; }

private:
    BYTE* m_buffer;
    size_t m_capacity;
    size_t m_pos = 0;
    size_t m_length = 0;
};

// A sink that grows its own buffer (allocated with new[]) up to a limit.
class LzhGrowingSink : public LzhByteSink {
public:
    explicit LzhGrowingSink(size_t limit = 0xFFFFFFFFu) : m_limit(limit) {}
    ~LzhGrowingSink() override;
    LzhGrowingSink(const LzhGrowingSink&) = delete;
    LzhGrowingSink& operator=(const LzhGrowingSink&) = delete;

    DWORD Write(const BYTE* src, DWORD count) override;
    ULONGLONG Tell() const override { return m_pos; }
    bool Seek(ULONGLONG position) override;
    size_t Length() const { return m_length; }
    const BYTE* Data() const { return m_buffer; }

    // Hands the bytes to the caller (free with delete[]); the sink is empty afterwards. Gives a
    // valid (1-byte) allocation also for an empty sink, null only when memory runs out.
    BYTE* Detach(size_t* length);

private:
    bool Reserve(size_t needed);

    BYTE* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_pos = 0;
    size_t m_length = 0;
    size_t m_limit;
};

// Copies up to `limit` bytes from the source to the sink, until the source ends; a sink that
// refuses bytes is left with an error status.
void LzhCopy(LzhByteSource& in, LzhByteSink& out, ULONGLONG limit);
