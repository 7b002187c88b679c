// CFile, CMemFile and CStdioFile; the process-wide sharing table that gives opens of one file
// the Windows share-mode rules.
#include "platform/afx/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/WinBase.h"

// Implements files over a POSIX descriptor, a memory block or a C stream behind one interface.
// Disk opens of CFile and CStdioFile meet in OpenDescriptor, which opens the descriptor, claims an
// entry in the process-wide sharing table and only then records handle, share id and flags in the
// object; CStdioFile afterwards lays a stream over that descriptor. Close and Abort undo this,
// giving up the descriptor and then the table entry. CMemFile uses neither descriptor nor table,
// so its m_hFile stays hFileNull and the base destructor has nothing to close. Operations that
// fail throw heap-allocated exceptions, while Open returns FALSE.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// --- sharing ---------------------------------------------------------------------------------
// Every open of a file records the access it wants and the access it lets others have; a new
// open must agree with all the opens that are still there, in both directions.
constexpr unsigned kRead = 1, kWrite = 2;

// One live open of a file. Two opens can coexist when each one's access bits lie within the
// other's allowed bits.
struct ShareEntry {
    unsigned long long id;
    unsigned access;  // kRead / kWrite bits this open uses
    unsigned allowed;  // kRead / kWrite bits this open lets others use
};

// Lists the live opens by device and inode, so two paths or hard links to one file meet in the
// same list. byId leads from an id back to that key, which lets a release work from the id alone.
// Both maps change together under the lock.
struct ShareTable {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::vector<ShareEntry>> files;
    std::map<unsigned long long, std::pair<dev_t, ino_t>> byId;
    // Starts at 1 because 0 means a refused open in AcquireShare and no entry in CFile::m_shareId.
    unsigned long long nextId = 1;
};

ShareTable& Shares()
{
    static ShareTable* table = new ShareTable;  // never freed: files may close during exit
    return *table;
}

unsigned AccessOf(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite: return kWrite;
    case CFile::modeReadWrite: return kRead | kWrite;
    default: return kRead;
    }
}

// Turns the deny flags into what remains permitted: shareDenyWrite (0x20) leaves kRead,
// shareDenyRead (0x30) leaves kWrite. The three share bits form one number, so they must be
// compared as a whole and not tested bit by bit.
unsigned AllowedOf(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: return kRead;
    case CFile::shareDenyRead: return kWrite;
    case CFile::shareDenyNone: return kRead | kWrite;
    default: return 0;  // exclusive and compatibility mode
    }
}

// 0 when the open conflicts with another one.
unsigned long long AcquireShare(int fd, UINT flags)
{
    // The key comes from the open descriptor and not from the path, so a rename between open and
    // check cannot mislead it. An open descriptor also keeps the inode number from being reused.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return 0;
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> g(t.lock);
    auto key = std::make_pair(st.st_dev, st.st_ino);
    std::vector<ShareEntry>& opens = t.files[key];
    unsigned access = AccessOf(flags), allowed = AllowedOf(flags);
    // Tests both directions. With a reader that used shareDenyWrite (access 1, allowed 1) in the
    // list, a writer with shareDenyNone has access 2, and 2 & ~1 is not 0, so it is refused. A
    // second reader with shareDenyWrite gives 0 both ways and gets in.
    for (const ShareEntry& e : opens)
        if ((access & ~e.allowed) || (e.access & ~allowed)) {
            if (opens.empty())
                t.files.erase(key);
            return 0;
        }
    unsigned long long id = t.nextId++;
    opens.push_back(ShareEntry{id, access, allowed});
    t.byId[id] = key;
    return id;
}

// Id 0 and ids no longer listed are ignored, so Close and Abort may call this for wrapped
// descriptors and repeatedly for the same object.
void ReleaseShareId(unsigned long long id)
{
    if (!id)
        return;
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.byId.find(id);
    if (it == t.byId.end())
        return;
    auto files = t.files.find(it->second);
    if (files != t.files.end()) {
        std::vector<ShareEntry>& opens = files->second;
        for (size_t i = 0; i < opens.size(); ++i)
            if (opens[i].id == id) {
                opens.erase(opens.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        // Dropping the empty list keeps the table from growing with every file ever opened.
        if (opens.empty())
            t.files.erase(files);
    }
    t.byId.erase(it);
}

// --- paths -----------------------------------------------------------------------------------
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The path as given, made absolute against the current folder when it is relative.
CString FullPath(LPCSTR name)
{
    // The result is the name kept for messages and GetFilePath; OpenDescriptor opens the file
    // through TKX_NativePath instead. In folder /home/u, "./a.txt" becomes "/home/u/a.txt". If the
    // current folder cannot be read, the name is returned as given.
    CString path(name);
    // A drive prefix counts as rooted even without a separator, so "C:a.txt" is returned
    // unchanged.
    bool rooted = !path.IsEmpty() && (IsSeparator(path[0]) || (path.GetLength() >= 2 && path[1] == ':'));
    if (rooted)
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return path;
    CString full(cwd);
    if (full.IsEmpty() || !IsSeparator(full[full.GetLength() - 1]))
        full += '/';
    if (path.Left(2) == "./" || path.Left(2) == ".\\")
        path = path.Mid(2);
    return full + path;
}

// Index of the first character after the last separator or drive colon: 7 for "C:\dir\a.txt", 2
// for "C:a.txt", 0 for a bare name. A path ending in a separator gives its length, hence an empty
// name.
int NameStart(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i]) || (i == 1 && path[i] == ':'))
            return i + 1;
    return 0;
}

void FillError(CFileException* error, int cause, LONG osError, LPCSTR name)
{
    if (!error)
        return;
    error->m_cause = cause;
    error->m_lOsError = osError;
    error->m_strFileName = name;
}

}  // namespace

// --- CFile -----------------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The descriptor gets no sharing entry. Its real access mode is not queried: modeReadWrite lets
// both Read and Write past their own checks, and the system call then decides.
CFile::CFile(int hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE), m_nOpenFlags(modeReadWrite) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // Open fills this local object; the throw makes a heap copy of it, since catchers expect a
    // pointer they can Delete.
    CFileException error;
    if (!CFile::Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // The call is qualified because the derived part is already gone here. A wrapped descriptor is
    // left open for its owner.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        CFile::Abort();
}

BOOL CFile::OpenDescriptor(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    // Opening an object that is already open drops the old file first, so a failed reopen leaves
    // the object closed and not on its former file.
    if (m_hFile != hFileNull)
        Abort();
    CString full = FullPath(fileName ? fileName : "");
    if (!fileName || !*fileName) {
        FillError(error, CFileException::badPath, ENOENT, full);
        return FALSE;
    }
    // Both mode bits set is no valid mode; without this test the switch below would take it as
    // read-only.
    if ((openFlags & 3) == 3) {
        FillError(error, CFileException::generic, EINVAL, full);
        return FALSE;
    }
    std::string native = TKX_NativePath(fileName);
    int oflags = O_CLOEXEC;
    switch (openFlags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (openFlags & modeCreate)
        oflags |= O_CREAT;
    int fd;
    // Opened without blocking, so that a FIFO of that name cannot hang the open; folders and
    // FIFOs are not files here.
    do
        fd = ::open(native.c_str(), oflags | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int e = errno;
        FillError(error, CFileException::ErrnoToException(e), e, full);
        return FALSE;
    }
    // Zeroed so that the S_ISDIR test in the error path reads a defined mode when fstat itself
    // fails; the error number is then EINVAL.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        ::close(fd);
        FillError(error, CFileException::accessDenied, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, full);
        return FALSE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    unsigned long long share = AcquireShare(fd, openFlags);
    if (!share) {
        ::close(fd);
        FillError(error, CFileException::sharingViolation, EBUSY, full);
        return FALSE;
    }
    // Truncate only once the sharing rules allow this open, so a refused open changes nothing.
    if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && st.st_size != 0 &&
        ::ftruncate(fd, 0) != 0) {
        // Saved first, because releasing the share and closing the descriptor may change errno.
        int e = errno;
        ReleaseShareId(share);
        ::close(fd);
        FillError(error, CFileException::ErrnoToException(e), e, full);
        return FALSE;
    }
    // Members are set only after every step that can fail, so the failure paths above have just
    // the local descriptor and share to undo.
    m_hFile = fd;
    m_shareId = share;
    m_nOpenFlags = openFlags;
    m_bCloseOnDelete = TRUE;
    m_strFileName = full;
    return TRUE;
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    // CFile passes bytes through unchanged, so the text and binary flags have no meaning here and
    // are kept out of m_nOpenFlags.
    return OpenDescriptor(fileName, openFlags & ~static_cast<UINT>(typeText | typeBinary), error);
}

void CFile::ReleaseShare()
{
    ReleaseShareId(m_shareId);
    m_shareId = 0;
}

void CFile::ThrowErrno(int errnoValue) const { CFileException::ThrowErrno(errnoValue, m_strFileName); }

void CFile::CheckOpen() const
{
    if (m_hFile == hFileNull)
        throw new CFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

DWORD CFile::GetPosition() const
{
    CheckOpen();
    off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<DWORD>(pos);
}

LONG CFile::Seek(LONG offset, UINT from)
{
    CheckOpen();
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    off_t pos = ::lseek(m_hFile, offset, whence);
    if (pos < 0) {
        int e = errno;
        throw new CFileException(CFileException::badSeek, e, m_strFileName);
    }
    return static_cast<LONG>(pos);
}

DWORD CFile::GetLength() const
{
    CheckOpen();
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno);
    return static_cast<DWORD>(st.st_size);
}

void CFile::SetLength(DWORD newLength)
{
    CheckOpen();
    if (::ftruncate(m_hFile, static_cast<off_t>(newLength)) != 0)
        ThrowErrno(errno);
}

UINT CFile::Read(void* buffer, UINT count)
{
    CheckOpen();
    if (count == 0)
        return 0;
    // Checked on the two masked bits because modeRead is 0 and cannot be tested as a flag.
    if ((m_nOpenFlags & 3) == modeWrite)
        throw new CFileException(CFileException::accessDenied, EBADF, m_strFileName);
    char* out = static_cast<char*>(buffer);
    UINT done = 0;
    // A single read may deliver less than asked, so the loop goes on until the count is met or
    // read returns 0. A short result therefore means the end of the file. If an error comes after
    // some bytes, the exception replaces the count although the position has moved.
    while (done < count) {
        ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    CheckOpen();
    if (count == 0)
        return;
    if ((m_nOpenFlags & 3) == modeRead)
        throw new CFileException(CFileException::accessDenied, EBADF, m_strFileName);
    const char* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_hFile, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        // No progress on a non-empty request is reported as a full disk; going round again could
        // loop forever.
        if (n == 0)
            ThrowErrno(ENOSPC);
        done += static_cast<UINT>(n);
    }
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    // fsync gives EINVAL for descriptors that cannot be synchronised, such as pipes, and EROFS on
    // some read-only ones; neither counts as a failed flush.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

void CFile::Close()
{
    // The error is held back until handle and share are cleared, so the object is closed even when
    // this throws. Unlike Abort, this closes a wrapped descriptor too.
    int e = 0;
    if (m_hFile != hFileNull) {
        if (::close(m_hFile) != 0 && errno != EINTR)
            e = errno;
    }
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    ReleaseShare();
    if (e)
        ThrowErrno(e);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    ReleaseShare();
}

CString CFile::GetFileName() const { return m_strFileName.Mid(NameStart(m_strFileName)); }

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    // The test is > 0, not >= 0, so a name like ".profile" stays whole. "a.tar.gz" gives "a.tar".
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

namespace {

// Builds the attribute byte from the POSIX mode: archive for anything but a folder, plus readOnly
// when the owner's write bit is missing, whoever is asking. A name too long for the buffer is cut
// to MAX_PATH - 1 bytes.
void FillStatus(const struct stat& st, const CString& name, CFileStatus& status)
{
    status.m_ctime = static_cast<LONGLONG>(st.st_ctime);
    status.m_mtime = static_cast<LONGLONG>(st.st_mtime);
    status.m_atime = static_cast<LONGLONG>(st.st_atime);
    status.m_size = static_cast<LONG>(st.st_size);
    BYTE attr = S_ISDIR(st.st_mode) ? CFile::directory : CFile::archive;
    if (!(st.st_mode & S_IWUSR))
        attr |= CFile::readOnly;
    status.m_attribute = attr;
    lstrcpynA(status.m_szFullName, name, MAX_PATH);
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& status) const
{
    // Cleared first, so a caller that gets FALSE sees zeros and not old values.
    std::memset(&status, 0, sizeof status);
    struct stat st;
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0)
        return FALSE;
    FillStatus(st, m_strFileName, status);
    return TRUE;
}

BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status)
{
    std::memset(&status, 0, sizeof status);
    if (!fileName || !*fileName)
        return FALSE;
    struct stat st;
    if (::stat(TKX_NativePath(fileName).c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, FullPath(fileName), status);
    return TRUE;
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName)
{
    // POSIX rename replaces an existing file at the new name without an error.
    if (::rename(TKX_NativePath(oldName).c_str(), TKX_NativePath(newName).c_str()) != 0)
        CFileException::ThrowErrno(errno, oldName);
}

void CFile::Remove(LPCSTR fileName)
{
    if (::unlink(TKX_NativePath(fileName).c_str()) != 0)
        CFileException::ThrowErrno(errno, fileName);
}

// --- CMemFile --------------------------------------------------------------------------------

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT bufferSize, UINT growBytes) : m_nGrowBytes(growBytes)
{
    Attach(buffer, bufferSize, growBytes);
}

CMemFile::~CMemFile() { FreeBuffer(); }

void CMemFile::FreeBuffer()
{
    if (m_lpBuffer && m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::Attach(BYTE* buffer, UINT bufferSize, UINT growBytes)
{
    // Must run before m_bAutoDelete changes below, since that flag still tells whether the
    // previous block is the file's own to free.
    FreeBuffer();
    m_nGrowBytes = growBytes;
    m_lpBuffer = buffer;
    m_nBufferSize = buffer ? bufferSize : 0;
    // A fixed block counts as content that can be read at once; a growable one is only capacity,
    // so its file length starts at 0.
    m_nFileSize = growBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // The next block will come from GrowFile and belong to the file, even if the one handed out
    // was attached.
    m_bAutoDelete = TRUE;
    return block;
}

BOOL CMemFile::Open(LPCSTR, UINT, CFileException* error)
{
    FillError(error, CFileException::generic, EINVAL, nullptr);
    return FALSE;
}

void CMemFile::GrowFile(DWORD newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    unsigned long long size = m_nBufferSize;
    // Whole steps of the grow size, at least half the buffer again, so that a file written in
    // many small pieces is not copied over and over.
    const unsigned long long wanted = std::max<unsigned long long>(newLength, size + size / 2);
    // Rounds up to whole steps. With steps of 1024, a full 1024-byte buffer that needs 1025 wants
    // 1536 and gets one step, 2048; a 4096-byte one that needs 4097 wants 6144 and gets two.
    unsigned long long steps = (wanted - size + m_nGrowBytes - 1) / m_nGrowBytes;
    size += steps * m_nGrowBytes;
    if (size > 0xFFFFFFFFull)
        size = newLength;  // the last step would pass 4 GB: take just what is needed
    // When realloc fails the old block stays valid and the members are unchanged, so the contents
    // survive the exception.
    void* block = std::realloc(m_lpBuffer, static_cast<size_t>(size));
    if (!block)
        AfxThrowMemoryException();
    m_lpBuffer = static_cast<BYTE*>(block);
    m_nBufferSize = static_cast<DWORD>(size);
}

LONG CMemFile::Seek(LONG offset, UINT from)
{
    // Computed in 64 bits so that position plus offset cannot wrap. Positions past the end are
    // accepted up to the largest LONG; no memory is taken until a Write there.
    long long base = from == current ? m_nPosition : (from == end ? m_nFileSize : 0);
    long long pos = base + offset;
    if (pos < 0 || pos > 0x7FFFFFFFll)
        throw new CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    m_nPosition = static_cast<DWORD>(pos);
    return static_cast<LONG>(pos);
}

void CMemFile::SetLength(DWORD newLength)
{
    if (newLength > m_nBufferSize)
        GrowFile(newLength);
    // Growth is cleared explicitly, as neither realloc nor an earlier shrink zeroes the bytes;
    // shrinking only lowers m_nFileSize and keeps the block.
    if (newLength > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
    m_nFileSize = newLength;
    if (m_nPosition > newLength)
        m_nPosition = newLength;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    if (count == 0 || m_nPosition >= m_nFileSize)
        return 0;
    UINT n = m_nFileSize - m_nPosition < count ? m_nFileSize - m_nPosition : count;
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // Summed in 64 bits, because the end position is stored as a DWORD and a wrapped sum would
    // pass the size check below.
    unsigned long long endPos = static_cast<unsigned long long>(m_nPosition) + count;
    if (endPos > 0xFFFFFFFFull)
        AfxThrowMemoryException();
    if (endPos > m_nBufferSize)
        GrowFile(static_cast<DWORD>(endPos));
    if (m_nPosition > m_nFileSize)  // writing after a seek past the end: the gap reads as zeros
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memmove(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = static_cast<DWORD>(endPos);
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::Close()
{
    // Comes before the flag is reset; the other way round, a block attached by the caller would be
    // freed.
    FreeBuffer();
    m_bAutoDelete = TRUE;
}

// --- CStdioFile ------------------------------------------------------------------------------

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(FILE* stream) : m_pStream(stream)
{
    // Keeps the descriptor as well, so that base methods such as GetStatus work on a wrapped
    // stream.
    if (stream)
        m_hFile = ::fileno(stream);
    m_nOpenFlags = modeReadWrite;
}

CStdioFile::CStdioFile(LPCSTR fileName, UINT openFlags) : m_pStream(nullptr)
{
    CFileException error;
    if (!CStdioFile::Open(fileName, openFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Abort resets m_hFile, so the base destructor that runs next does not close the same
    // descriptor again.
    if (m_pStream && m_bCloseOnDelete)
        CStdioFile::Abort();
}

BOOL CStdioFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_pStream)
        Abort();
    if (!OpenDescriptor(fileName, openFlags & ~static_cast<UINT>(typeText | typeBinary), error))
        return FALSE;
    // fdopen does not truncate for "w", so the decision OpenDescriptor made under modeNoTruncate
    // still holds.
    const char* mode = (openFlags & 3) == modeWrite ? "w" : ((openFlags & 3) == modeReadWrite ? "r+" : "r");
    m_pStream = ::fdopen(m_hFile, mode);
    if (!m_pStream) {
        int e = errno;
        // Without a stream, CStdioFile's own Abort would close nothing; the base version closes
        // the descriptor and releases the share.
        CFile::Abort();
        FillError(error, CFileException::ErrnoToException(e), e, FullPath(fileName));
        return FALSE;
    }
    m_bText = !(openFlags & typeBinary);
    return TRUE;
}

void CStdioFile::CheckStream() const
{
    if (!m_pStream)
        throw new CFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

int CStdioFile::GetChar()
{
    // Looks one byte past a CR. "\r\n" comes back as '\n'; in "\r\r\n" the second CR is pushed
    // back, so the caller gets '\r' and then '\n'. A lone CR is kept.
    int c = ::getc(m_pStream);
    if (c == '\r' && m_bText) {
        int next = ::getc(m_pStream);
        if (next == '\n')
            return next;
        if (next != EOF)
            ::ungetc(next, m_pStream);
    }
    return c;
}

LPSTR CStdioFile::ReadString(LPSTR buffer, UINT maxLength)
{
    CheckStream();
    if (!buffer || maxLength == 0)
        return nullptr;
    // A line longer than the buffer is spread over several calls: with maxLength 4, "abcdef\n"
    // gives "abc", "def" and "\n".
    UINT n = 0;
    while (n + 1 < maxLength) {
        int c = GetChar();
        if (c == EOF)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    if (::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO);
    // With maxLength 1 there is room only for the zero, so an empty string comes back and says
    // nothing about the end of the file.
    return n == 0 && maxLength > 1 ? nullptr : buffer;
}

BOOL CStdioFile::ReadString(CString& line)
{
    CheckStream();
    std::string text;
    int c;
    // Tells an empty line from the end of the file: "a\n\nb" yields "a", "", "b" with TRUE, then
    // FALSE. A last line without '\n' still counts.
    bool any = false;
    while ((c = GetChar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        text += static_cast<char>(c);
    }
    if (::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO);
    line = CString(text);
    return any;
}

void CStdioFile::WriteString(LPCSTR text)
{
    if (text)
        Write(text, static_cast<UINT>(std::strlen(text)));
}

DWORD CStdioFile::GetPosition() const
{
    CheckStream();
    // Counts bytes in the file, not bytes delivered: after reading "ab\r\n" in text mode the
    // position is 4 although the caller got 3.
    long pos = ::ftell(m_pStream);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<DWORD>(pos);
}

LONG CStdioFile::Seek(LONG offset, UINT from)
{
    CheckStream();
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    if (::fseek(m_pStream, offset, whence) != 0)
        throw new CFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<LONG>(::ftell(m_pStream));
}

DWORD CStdioFile::GetLength() const
{
    // Buffered output must reach the descriptor first, or the size fstat reports would leave it
    // out.
    CheckStream();
    ::fflush(m_pStream);
    return CFile::GetLength();
}

UINT CStdioFile::Read(void* buffer, UINT count)
{
    CheckStream();
    if ((m_nOpenFlags & 3) == modeWrite)
        throw new CFileException(CFileException::accessDenied, EBADF, m_strFileName);
    char* out = static_cast<char*>(buffer);
    UINT n = 0;
    if (m_bText) {
        int c;
        // The count is tested before GetChar, so no byte is taken from the stream once the buffer
        // is full. CR LF pairs shrink to one byte, and reading goes on until `count` folded bytes
        // are there.
        while (n < count && (c = GetChar()) != EOF)
            out[n++] = static_cast<char>(c);
    } else {
        n = static_cast<UINT>(::fread(out, 1, count, m_pStream));
    }
    if (::ferror(m_pStream))
        ThrowErrno(errno ? errno : EIO);
    return n;
}

// Bytes may stay in the stream's buffer, so a full disk can show up only in Flush or Close. On a
// modeReadWrite file the C library requires a Seek between reading and writing, or a Flush when
// going from writing to reading; nothing here adds one.
void CStdioFile::Write(const void* buffer, UINT count)
{
    CheckStream();
    if ((m_nOpenFlags & 3) == modeRead)
        throw new CFileException(CFileException::accessDenied, EBADF, m_strFileName);
    if (count && ::fwrite(buffer, 1, count, m_pStream) != count)
        ThrowErrno(errno ? errno : EIO);
}

void CStdioFile::Flush()
{
    // Hands the buffer to the system only; unlike CFile::Flush it does not wait for the disk.
    if (m_pStream && ::fflush(m_pStream) != 0)
        ThrowErrno(errno);
}

void CStdioFile::Close()
{
    // fclose writes out what is buffered and closes the descriptor too, so m_hFile is merely
    // forgotten. A failed last write is thrown after the object has been reset.
    int e = 0;
    if (m_pStream && ::fclose(m_pStream) != 0)
        e = errno;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    ReleaseShare();
    if (e)
        ThrowErrno(e);
}

void CStdioFile::Abort()
{
    // fclose still tries to write buffered data, but its result is dropped. A wrapped stream is
    // left open.
    if (m_pStream && m_bCloseOnDelete)
        ::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    ReleaseShare();
}
