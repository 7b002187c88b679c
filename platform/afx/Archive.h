// CArchive: the framework's binary archive over a CFile, byte for byte as the framework lays
// it out (little-endian values, string and count forms, object references with class tags).
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/afx/CString.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/afx/Object.h"

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // An archive over `file` with a buffer of `bufferSize` bytes (4,096 by default; at least
    // 128), the caller's `buffer` when one of at least 128 bytes is given.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // Closes the archive (a storing one writes out its buffer) unless bNoFlushOnDelete was
    // given; an error while doing so is swallowed, so call Close to see it.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_nCur == m_nMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema stored with the object being loaded; once per object, -1 after that.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    // Raw bytes: Read returns fewer at the end of the data; Write throws on failure.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Loading: the bytes still to be read (buffered ones and the rest of the file), for
    // checking a stored size before allocating for it. 0 for a storing archive.
    ULONGLONG GetBytesLeft() const;
    // Storing: writes the buffer out. Loading: moves the file back by the bytes read ahead
    // and empties the buffer, so the file position is where the archive's reading stands.
    void Flush();
    void Close();
    // Lets go of the file without writing the buffer.
    void Abort();

    // Text lines: WriteString writes the bytes only; ReadString reads up to a '\n' and drops it
    // (and a CR before it). FALSE / null when nothing is left.
    void WriteString(LPCSTR text);
    LPSTR ReadString(LPSTR buffer, UINT maxLength);
    BOOL ReadString(CString& line);

    // Element counts: 16 bits, or 0xFFFF and 32 bits from 0xFFFF up.
    DWORD ReadCount();
    void WriteCount(DWORD count);

    // Object references (null, new class, known class, back reference, big-index escape).
    void WriteObject(const CObject* object);
    // Reads an object reference; the object must be of `expected` (or derived) when given.
    // Malformed data gives a CArchiveException: badIndex, badClass, badSchema, endOfFile.
    // An object whose loading fails is deleted before the exception passes on.
    CObject* ReadObject(const CRuntimeClass* expected);
    void WriteClass(const CRuntimeClass* runtimeClass);
    CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, UINT* schema = nullptr, DWORD* objectTag = nullptr);
    // Counts an object as met, as if it had been written or read here.
    void MapObject(const CObject* object);
    // Loading: every object this archive has created so far and still hands out, once each
    // (for a loader that must free a partly loaded graph after a failure).
    std::vector<CObject*> GetCreatedObjects() const;

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(signed char v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(WORD v);
    CArchive& operator<<(short v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(int v) { return *this << static_cast<DWORD>(v); }
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(LONGLONG v) { return *this << static_cast<ULONGLONG>(v); }
    CArchive& operator<<(unsigned long long v) { return *this << static_cast<ULONGLONG>(v); }
    CArchive& operator<<(long long v) { return *this << static_cast<ULONGLONG>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v) { return *this >> reinterpret_cast<BYTE&>(v); }
    CArchive& operator>>(signed char& v) { return *this >> reinterpret_cast<BYTE&>(v); }
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(short& v) { return *this >> reinterpret_cast<WORD&>(v); }
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(int& v) { return *this >> reinterpret_cast<DWORD&>(v); }
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(LONGLONG& v) { return *this >> reinterpret_cast<ULONGLONG&>(v); }
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(long long& v) { return *this >> reinterpret_cast<unsigned long long&>(v); }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    CString m_strFileName;  // the file's path, named by archive exceptions
    CDocument* m_pDocument = nullptr;
    BOOL m_bForceFlat = TRUE;

private:
    struct LoadEntry {
        void* pointer;  // a CRuntimeClass* or a CObject* (null for index 0 and failed objects)
        bool isClass;
        bool created;  // an object this archive made (not one given to MapObject)
        UINT schema;   // for classes: the schema stored with the class
    };

    [[noreturn]] void Fail(int cause) const;
    void CheckLoading() const;
    void CheckStoring() const;
    // Makes at least `count` bytes available in the buffer, or throws endOfFile.
    void FillBuffer(UINT count);
    // Writes the buffered bytes to the file.
    void WriteBuffer();
    BYTE* Take(UINT count);   // `count` loaded bytes, count <= buffer size
    BYTE* Space(UINT count);  // room for `count` stored bytes, count <= buffer size
    DWORD NextMapIndex();
    CRuntimeClass* LoadClassRecord(UINT* schema);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_ownBuffer;
    BYTE* m_lpBuf;
    UINT m_nBufSize;
    UINT m_nCur = 0;  // next byte to load / store
    UINT m_nMax = 0;  // loading: end of the bytes read ahead
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    UINT m_nDepth = 0;  // objects being loaded inside one another
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<LoadEntry> m_loadArray;
};

CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);
CArchive& operator>>(CArchive& ar, const CObject*& object);
// Strings: the length (1 byte below 255; 0xFF and 16 bits below 0xFFFE; else 0xFF 0xFFFF and
// 32 bits), then the bytes.
CArchive& operator<<(CArchive& ar, const CString& text);
CArchive& operator>>(CArchive& ar, CString& text);
