// CArchive: buffered little-endian values, strings, counts and the object reference scheme.
// Loading checks every tag, index, length and schema against the data and the load map.
#include "platform/afx/Archive.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Tags of object references.
constexpr WORD kNullTag = 0;
// This word announces a full class record: schema, name length and name. Later uses of the class
// write kClassTag with its index in the map instead.
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
// This word says that a DWORD follows with the real tag, for indexes too large for 15 bits. That
// DWORD carries the class mark in its top bit, kBigClassTag.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// Indexes stay below this limit, so they cannot run into the kBigClassTag bit.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
// Class names longer than this are refused on loading.
constexpr UINT kMaxClassName = 63;
// Objects nested deeper than this are refused, so hostile data cannot exhaust the stack.
constexpr UINT kMaxDepth = 512;
// Strings and raw blocks are read in pieces of this size, so that a stored length is never
// trusted for an allocation before the bytes are really there.
constexpr UINT kChunk = 65536;

}  // namespace

// The file may be null; the first read or write then fails with a generic archive exception. A
// buffer passed by the caller is used in place and must outlive the archive.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pFile(file), m_nMode(mode)
{
    if (bufferSize < 128) {
        bufferSize = 128;  // room for the largest single value and a class header
        buffer = nullptr;  // a caller's smaller block cannot hold that: use our own
    }
    m_nBufSize = static_cast<UINT>(bufferSize);
    if (buffer) {
        m_lpBuf = static_cast<BYTE*>(buffer);
    } else {
        m_ownBuffer.resize(m_nBufSize);
        m_lpBuf = m_ownBuffer.data();
    }
    if (file)
        m_strFileName = file->GetFilePath();
    m_loadArray.push_back(LoadEntry{nullptr, false, false, 0});  // index 0 is the null object
}

// Exceptions from the last flush are swallowed, since a destructor must not let them out. Call
// Close() first to learn of a failed write. With bNoFlushOnDelete set, buffered bytes are dropped.
CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    Abort();
}

void CArchive::Fail(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// A wrong direction is reported before a missing file. After Close() or Abort() the file pointer
// is null, so later reads end in the generic failure.
void CArchive::CheckLoading() const
{
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
    if (!m_pFile)
        Fail(CArchiveException::generic);
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
    if (!m_pFile)
        Fail(CArchiveException::generic);
}

// Hands out the schema that ReadObject stored for the object being loaded and resets it to -1. A
// second call within the same Serialize gets -1, so keep the first result.
UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

// --- buffer ----------------------------------------------------------------------------------

void CArchive::FillBuffer(UINT count)
{
    // While loading, m_nCur is the next unread byte and m_nMax the end of valid bytes. While
    // storing, m_nCur counts the bytes waiting to be written.
    UINT left = m_nMax - m_nCur;
    if (left >= count)
        return;
    // The unread tail moves to the front so that a value split between two file reads becomes
    // contiguous. With 3 bytes left and 8 wanted, the 3 move to offset 0 and the file is read in
    // behind them. Source and destination may overlap, hence memmove.
    if (m_nCur)
        std::memmove(m_lpBuf, m_lpBuf + m_nCur, left);
    m_nCur = 0;
    m_nMax = left;
    // The file may deliver fewer bytes than asked, so reading repeats until count is reached.
    // Count must not exceed m_nBufSize: a full buffer would ask for 0 bytes and end as endOfFile.
    while (m_nMax < count) {
        UINT n = m_pFile->Read(m_lpBuf + m_nMax, m_nBufSize - m_nMax);
        if (n == 0)
            Fail(CArchiveException::endOfFile);
        m_nMax += n;
    }
}

// Returns a pointer into the buffer to count contiguous bytes and steps past them. Use the bytes
// before the next read, which may move or overwrite them. The cursor moves only once all the bytes
// are there.
BYTE* CArchive::Take(UINT count)
{
    CheckLoading();
    FillBuffer(count);
    BYTE* p = m_lpBuf + m_nCur;
    m_nCur += count;
    return p;
}

void CArchive::WriteBuffer()
{
    if (m_nCur) {
        UINT n = m_nCur;
        m_nCur = 0;  // emptied first: a failed write is not repeated by a later close
        m_pFile->Write(m_lpBuf, n);
    }
}

// Reserves count contiguous bytes, flushing first if they don't fit. They count as pending at
// once, so the caller must fill all of them before the next write.
BYTE* CArchive::Space(UINT count)
{
    CheckStoring();
    if (m_nBufSize - m_nCur < count)
        WriteBuffer();
    BYTE* p = m_lpBuf + m_nCur;
    m_nCur += count;
    return p;
}

// Returns the number of bytes read, which is short at end of file instead of throwing. Callers
// that need an exact length must compare it, as the string and class name loaders do.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // The file is touched only when the buffer is used up, which keeps the bytes in order.
        // With a 4096-byte buffer holding 100 unread bytes, a request for 10000 copies those 100
        // and then asks the file directly for 9900.
        if (m_nCur == m_nMax) {
            UINT want = count - done;
            if (want >= m_nBufSize) {  // large reads go straight to the file
                UINT n = m_pFile->Read(out + done, want);
                if (n == 0)
                    break;
                done += n;
                continue;
            }
            m_nCur = m_nMax = 0;
            UINT n = m_pFile->Read(m_lpBuf, m_nBufSize);
            if (n == 0)
                break;
            m_nMax = n;
        }
        UINT n = std::min(count - done, m_nMax - m_nCur);
        std::memcpy(out + done, m_lpBuf + m_nCur, n);
        m_nCur += n;
        done += n;
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // Blocks of at least a buffer's size bypass the buffer. Pending bytes must go out first, or
    // they would land behind the block in the file.
    if (count >= m_nBufSize) {
        WriteBuffer();
        m_pFile->Write(in, count);
        return;
    }
    while (count) {
        UINT n = std::min(count, m_nBufSize - m_nCur);
        std::memcpy(m_lpBuf + m_nCur, in, n);
        m_nCur += n;
        in += n;
        count -= n;
        if (m_nCur == m_nBufSize)
            WriteBuffer();
    }
}

ULONGLONG CArchive::GetBytesLeft() const
{
    if (!IsLoading() || !m_pFile)
        return 0;
    ULONGLONG length = m_pFile->GetLength(), position = m_pFile->GetPosition();
    // The file position is already past the buffered bytes, so the unread ones are added. Length
    // 1000, position 400 and 100 unread bytes give 700. The comparison keeps the unsigned
    // difference from wrapping when the position is beyond the end.
    return (m_nMax - m_nCur) + (length > position ? length - position : 0);
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    // On loading, the file is moved back over bytes that were buffered but not consumed, so that
    // other users of the file continue where the archive stopped. With 100 bytes buffered and 30
    // consumed, it seeks back 70.
    if (IsLoading()) {
        if (m_nMax != m_nCur)
            m_pFile->Seek(-static_cast<LONG>(m_nMax - m_nCur), CFile::current);
        m_nCur = m_nMax = 0;
    } else {
        WriteBuffer();
    }
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

// Lets go of the file without writing pending bytes or moving the file position back.
void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nCur = m_nMax = 0;
}

// --- values ----------------------------------------------------------------------------------

CArchive& CArchive::operator<<(BYTE v)
{
    *Space(1) = v;
    return *this;
}

// Bytes are placed one by one, so the stored order is little-endian on any host: 0x1234 becomes 34
// 12.
CArchive& CArchive::operator<<(WORD v)
{
    BYTE* p = Space(2);
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    return *this;
}

CArchive& CArchive::operator<<(DWORD v)
{
    BYTE* p = Space(4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
    return *this;
}

CArchive& CArchive::operator<<(ULONGLONG v)
{
    BYTE* p = Space(8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
    return *this;
}

// The bit pattern is stored through the DWORD operator, so the value comes back bit for bit and in
// the same byte order as integers.
CArchive& CArchive::operator<<(float v)
{
    DWORD bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator<<(double v)
{
    ULONGLONG bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator>>(BYTE& v)
{
    v = *Take(1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& v)
{
    const BYTE* p = Take(2);
    v = static_cast<WORD>(p[0] | (p[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(DWORD& v)
{
    const BYTE* p = Take(4);
    v = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
        (static_cast<DWORD>(p[3]) << 24);
    return *this;
}

CArchive& CArchive::operator>>(ULONGLONG& v)
{
    const BYTE* p = Take(8);
    v = 0;
    // Starts at the most significant byte, p[7], and shifts each one up to make room for the next.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return *this;
}

// ULONGLONG is a different type from unsigned long long here, so a variable of the latter cannot
// bind to the overload above and is loaded through a temporary.
CArchive& CArchive::operator>>(unsigned long long& v)
{
    ULONGLONG x;
    *this >> x;
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(float& v)
{
    DWORD bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    ULONGLONG bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// --- text and counts -------------------------------------------------------------------------

void CArchive::WriteString(LPCSTR text)
{
    if (text)
        Write(text, static_cast<UINT>(std::strlen(text)));
}

// Reads up to '\n' or the end of the file and drops the '\n' and one '\r' before it. An empty line
// returns TRUE with empty text; FALSE means that no byte was left.
BOOL CArchive::ReadString(CString& line)
{
    CheckLoading();
    std::string text;
    bool any = false;
    BYTE c;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        text += static_cast<char>(c);
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    line = CString(text);
    return any;
}

LPSTR CArchive::ReadString(LPSTR buffer, UINT maxLength)
{
    CheckLoading();
    if (!buffer || maxLength == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    BYTE c;
    // One place is kept for the terminator, and the rest of a long line waits for the next call.
    // With maxLength 4, "abcdef\n" comes back as "abc", "def" and then an empty string for the
    // line end.
    while (n + 1 < maxLength && Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        buffer[n++] = static_cast<char>(c);
    }
    if (n && buffer[n - 1] == '\r')
        --n;
    buffer[n] = 0;
    // A maxLength of 1 has room only for the terminator, so it returns an empty string without
    // reading; otherwise null marks the end of the file.
    return any || maxLength == 1 ? buffer : nullptr;
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

// The word 0xFFFF is the escape to the long form, so that count itself must use it: 65534 is
// stored as FE FF, 65535 as FF FF FF FF 00 00.
void CArchive::WriteCount(DWORD count)
{
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << count;
    }
}

// The length takes the shortest of three forms: a byte, FF and a word, or FF FF FF and a DWORD. A
// length of 300 is stored as FF 2C 01. The characters follow without a terminator.
CArchive& operator<<(CArchive& ar, const CString& text)
{
    DWORD n = static_cast<DWORD>(text.GetLength());
    if (n < 255) {
        ar << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF);
        ar << static_cast<WORD>(n);
    } else {
        ar << static_cast<BYTE>(0xFF);
        ar << static_cast<WORD>(0xFFFF);
        ar << n;
    }
    ar.Write(static_cast<const char*>(text), n);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& text)
{
    BYTE b;
    ar >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w;
        ar >> w;
        n = w;
        if (w == 0xFFFF)
            ar >> n;
    }
    std::string out;
    // A length of 70000 is read as 65536 and then 4464 bytes, so a false length fails at the end
    // of the data. The target text is assigned only after the loop and keeps its old value on
    // failure.
    while (out.size() < n) {
        UINT piece = static_cast<UINT>(std::min<size_t>(kChunk, n - out.size()));
        size_t at = out.size();
        out.resize(at + piece);
        if (ar.Read(out.data() + at, piece) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    text = CString(out);
    return ar;
}

// --- objects ---------------------------------------------------------------------------------

DWORD CArchive::NextMapIndex()
{
    if (m_nMapCount >= kMaxMapCount)
        Fail(CArchiveException::badIndex);
    return m_nMapCount++;
}

// Enters an object that is not itself stored, so that references to it become indexes. Storing and
// loading must make this call at the same point for the matching object, or later indexes
// disagree. Storing skips an object already mapped, while loading adds an entry on each call.
void CArchive::MapObject(const CObject* object)
{
    if (!object)
        return;
    if (IsStoring()) {
        if (!m_storeMap.count(object))
            m_storeMap[object] = NextMapIndex();
    } else {
        NextMapIndex();
        m_loadArray.push_back(LoadEntry{const_cast<CObject*>(object), false, false, 0});
    }
}

std::vector<CObject*> CArchive::GetCreatedObjects() const
{
    std::vector<CObject*> out;
    // Class records and objects entered by MapObject are not marked as created, and an object
    // whose loading failed has a null pointer, so these are left out.
    for (const LoadEntry& e : m_loadArray)
        if (e.created && e.pointer)
            out.push_back(static_cast<CObject*>(e.pointer));
    return out;
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    CheckStoring();
    if (!runtimeClass || !runtimeClass->IsSerial())
        AfxThrowNotSupportedException();
    auto it = m_storeMap.find(runtimeClass);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        // Index 0x7FFF cannot use the short form: with kClassTag it would become 0xFFFF, the
        // new-class tag. It is written as the word 7FFF followed by the DWORD 0x80007FFF.
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(kClassTag | index);
        } else {
            *this << kBigObjectTag;
            *this << static_cast<DWORD>(kBigClassTag | index);
        }
        return;
    }
    size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
    *this << kNewClassTag;
    *this << static_cast<WORD>(runtimeClass->m_wSchema);
    *this << static_cast<WORD>(nameLength);
    Write(runtimeClass->m_lpszClassName, static_cast<UINT>(nameLength));
    // Classes and objects share one numbering. The class takes its index after its record and
    // before its object does, the order in which ReadClass and ReadObject add their entries.
    m_storeMap[runtimeClass] = NextMapIndex();
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        DWORD index = it->second;
        if (index < kBigObjectTag) {
            *this << static_cast<WORD>(index);
        } else {
            *this << kBigObjectTag;
            *this << index;
        }
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // The object is mapped before its contents are written, so a reference back to it from inside
    // Serialize, as in a cycle, becomes an index instead of endless recursion.
    m_storeMap[object] = NextMapIndex();
    const_cast<CObject*>(object)->Serialize(*this);
}

CRuntimeClass* CArchive::LoadClassRecord(UINT* schema)
{
    WORD storedSchema, nameLength;
    *this >> storedSchema >> nameLength;
    if (nameLength > kMaxClassName)
        Fail(CArchiveException::badClass);
    char name[kMaxClassName + 1];
    if (Read(name, nameLength) != nameLength)
        Fail(CArchiveException::endOfFile);
    name[nameLength] = 0;
    if (std::strlen(name) != nameLength)  // a zero inside the name names no class
        Fail(CArchiveException::badClass);
    CRuntimeClass* found = CRuntimeClass::FromName(name);
    if (!found || !found->IsSerial())  // a class without a serial schema is never read
        Fail(CArchiveException::badClass);
    // A differing schema is accepted only for classes marked VERSIONABLE_SCHEMA; their Serialize
    // can ask GetObjectSchema() which layout was stored. The flag itself is masked out of the
    // comparison.
    if ((found->m_wSchema & ~VERSIONABLE_SCHEMA) != storedSchema && !(found->m_wSchema & VERSIONABLE_SCHEMA))
        Fail(CArchiveException::badSchema);
    *schema = storedSchema;
    return found;
}

// Reads one tag and returns the class it names, or null with the index in *objectTag when it
// refers to an object. A null objectTag means that only a class is acceptable. Expected, if given,
// must be the class or one of its bases.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema, DWORD* objectTag)
{
    CheckLoading();
    WORD tag;
    *this >> tag;
    DWORD obTag;
    // Short tags are widened to the long layout by moving the class bit from bit 15 to bit 31:
    // 0x8005 becomes 0x80000005, class index 5, and 0x0005 stays object index 5.
    if (tag == kBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);

    if (!(obTag & kBigClassTag)) {  // an object reference (or null), not a class
        if (!objectTag)
            Fail(CArchiveException::badIndex);
        *objectTag = obTag;
        return nullptr;
    }

    CRuntimeClass* found;
    UINT storedSchema;
    // The raw tag is tested because 0xFFFF widens to 0x80007FFF, the same value as a long
    // reference to class index 0x7FFF.
    if (tag == kNewClassTag) {
        found = LoadClassRecord(&storedSchema);
        NextMapIndex();
        m_loadArray.push_back(LoadEntry{found, true, false, storedSchema});
    } else {
        DWORD index = obTag & ~kBigClassTag;
        // The index must name an earlier class entry. Without the isClass test, an object pointer
        // would be cast to a class.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].isClass)
            Fail(CArchiveException::badIndex);
        found = static_cast<CRuntimeClass*>(m_loadArray[index].pointer);
        storedSchema = m_loadArray[index].schema;
    }
    if (expected && !found->IsDerivedFrom(expected))
        Fail(CArchiveException::badClass);
    if (schema)
        *schema = storedSchema;
    if (objectTag)
        *objectTag = obTag;
    return found;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    UINT schema = 0;
    DWORD obTag = 0;
    CRuntimeClass* cls = ReadClass(expected, &schema, &obTag);
    if (!cls) {
        // Index 0 is the null object and passes these checks to return null. Other indexes must
        // name an object already entered, which may still be in the middle of its own loading.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            Fail(CArchiveException::badIndex);
        if (obTag != 0 && !m_loadArray[obTag].pointer)  // an object whose loading failed
            Fail(CArchiveException::badIndex);
        CObject* object = static_cast<CObject*>(m_loadArray[obTag].pointer);
        if (object && expected && !object->IsKindOf(expected))
            Fail(CArchiveException::badClass);
        return object;
    }
    if (m_nDepth >= kMaxDepth)
        Fail(CArchiveException::generic);
    CObject* object = cls->CreateObject();
    if (!object)
        AfxThrowMemoryException();
    // The entry is added before Serialize so that the object's contents can refer back to it. In a
    // fresh archive the first class takes entry 1 and its object entry 2. The slot is remembered
    // because nested objects append more entries.
    size_t slot = m_loadArray.size();
    try {
        NextMapIndex();
        m_loadArray.push_back(LoadEntry{object, false, true, 0});
    } catch (...) {
        delete object;
        throw;
    }
    // Nested objects overwrite the pending schema, so the outer value is put back after each one,
    // on success and on failure alike.
    UINT savedSchema = m_nObjectSchema;
    m_nObjectSchema = schema;
    ++m_nDepth;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The object never reaches the caller: free it and let no later reference name it.
        --m_nDepth;
        m_nObjectSchema = savedSchema;
        m_loadArray[slot].pointer = nullptr;
        delete object;
        throw;
    }
    --m_nDepth;
    m_nObjectSchema = savedSchema;
    return object;
}

CArchive& operator<<(CArchive& ar, const CObject* object)
{
    ar.WriteObject(object);
    return ar;
}

// Passes no expected class, so an object of any serial class is accepted; the caller must check
// the type before casting. The variable keeps its old value if loading throws.
CArchive& operator>>(CArchive& ar, CObject*& object)
{
    object = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& object)
{
    object = ar.ReadObject(nullptr);
    return ar;
}
