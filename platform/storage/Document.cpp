// Open compound files: creation, opening, commit through a renamed temporary file, revert,
// space reservation, and the process-wide list of open files that keeps access exclusive.
#include "platform/storage/Document.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/base/WinBase.h"
#include "platform/storage/WideText.h"

namespace tkx::cfb {

namespace {

// Process-wide set of the paths held by live documents. Entries are compared as exact strings, so
// callers pass the form that FullPath returns.
struct OpenFiles {
    std::mutex lock;
    std::set<std::string> paths;
};
OpenFiles& TheOpenFiles()
{
    static OpenFiles files;
    return files;
}

// Claims a path and returns false when another document already holds it. Lookup and insertion
// happen under one lock, so two threads cannot both win the same path.
bool RegisterPath(const std::string& path)
{
    OpenFiles& f = TheOpenFiles();
    std::lock_guard<std::mutex> g(f.lock);
    return f.paths.insert(path).second;
}

void UnregisterPath(const std::string& path)
{
    OpenFiles& f = TheOpenFiles();
    std::lock_guard<std::mutex> g(f.lock);
    f.paths.erase(path);
}

// Six random bytes become 12 hex digits, which with the terminator need 13 of the 16 chars. The
// std::rand fallback is good enough because uniqueness comes from O_EXCL in CreateUnique, not from
// this text.
std::string RandomSuffix()
{
    unsigned char b[6];
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
        for (unsigned char& x : b)
            x = static_cast<unsigned char>(std::rand());
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// Makes a new file `<prefix><random><suffix>` that did not exist before.
HRESULT CreateUnique(const std::string& prefix, const std::string& suffix, std::string& path, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = prefix + RandomSuffix() + suffix;
        // O_EXCL makes the existence check and the creation one step, so an existing file is never
        // opened or truncated. Only a name collision (EEXIST) leads to another attempt; other
        // errors return at once.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return S_OK;
        if (errno != EEXIST)
            return HresultFromErrno(errno);
    }
    return STG_E_TOOMANYOPENFILES;
}

// The temporary file beside the target that a commit writes before renaming it.
HRESULT CreateBeside(const std::string& target, std::string& path, int& fd)
{
    // Staying in the target's folder keeps both names on one file system, which rename needs. For
    // /d/a.dat the result is /d/a.dat.~ plus 12 hex digits plus .tmp.
    return CreateUnique(target + ".~", ".tmp", path, fd);
}

// Writes to a descriptor it does not own; WriteFile opens and closes it. The running total in
// `written` tells WriteFile where the file must end.
class FdSink : public Sink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    HRESULT Write(const BYTE* bytes, size_t size) override
    {
        // write may accept only part of the buffer, so the loop advances by what was taken. With
        // 1000 bytes and a first result of 600, the next call gets the remaining 400.
        while (size > 0) {
            ssize_t n = ::write(fd_, bytes, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return HresultFromErrno(errno);
            }
            // A zero result would make no progress and loop forever, so it ends the write as a
            // full medium.
            if (n == 0)
                return STG_E_MEDIUMFULL;
            bytes += n;
            size -= static_cast<size_t>(n);
            written += static_cast<ULONGLONG>(n);
        }
        return S_OK;
    }
    ULONGLONG written = 0;

private:
    int fd_;
};

// Makes the path absolute, so a later change of working directory cannot redirect a commit.
// Normalizing is purely textual (/a/b/../c becomes /a/c) and so works for files that do not exist
// yet.
std::string FullPath(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(TKX_NativePath(name.c_str()), ec);
    return p.lexically_normal().string();
}

HRESULT ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file gets its own code here, because HresultFromErrno maps ENOENT to a path error,
    // which suits creation but not opening.
    if (fd < 0)
        return errno == ENOENT ? STG_E_FILENOTFOUND : HresultFromErrno(errno);
    struct stat st;
    HRESULT hr = S_OK;
    if (::fstat(fd, &st) != 0) {
        hr = STG_E_READFAULT;
    } else if (S_ISDIR(st.st_mode)) {
        hr = STG_E_ACCESSDENIED;
    } else {
        try {
            bytes.resize(static_cast<size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        size_t at = 0;
        // The size taken from fstat bounds the read: bytes appended afterwards are ignored, and an
        // early end of file trims the buffer, which also ends the loop.
        while (SUCCEEDED(hr) && at < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                hr = STG_E_READFAULT;
            else if (n == 0)
                bytes.resize(at);  // the file shrank meanwhile
            else
                at += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return hr;
}

}  // namespace

HRESULT HresultFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EISDIR:
        return STG_E_ACCESSDENIED;
    case EROFS:
        return STG_E_DISKISWRITEPROTECTED;
    case ENOENT:
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case ENAMETOOLONG:
        return STG_E_INVALIDNAME;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return STG_E_WRITEFAULT;
    }
}

// Early returns destroy `doc`, and its destructor undoes only what the flags record. Each flag
// must therefore be set right after its step succeeds, and not before.
HRESULT Document::Create(const std::string& name, DWORD mode, std::shared_ptr<Document>& out)
{
    std::shared_ptr<Document> doc(new Document);
    doc->mode = mode;
    doc->writable = true;
    doc->transacted = (mode & STGM_TRANSACTED) != 0;
    doc->deleteOnRelease_ = (mode & STGM_DELETEONRELEASE) != 0;
    doc->file_ = true;
    doc->root = Node::MakeStorage(u"Root Entry");
    if (name.empty()) {
        char folder[MAX_PATH + 1];
        DWORD n = GetTempPathA(sizeof folder, folder);
        if (n == 0 || n >= sizeof folder)
            return STG_E_PATHNOTFOUND;
        int fd = -1;
        HRESULT hr = CreateUnique(FullPath(folder) + "/~tkx", ".tmp", doc->path_, fd);
        if (FAILED(hr))
            return hr;
        ::close(fd);
        // The name is taken; from here on the document owns the file.
        doc->madeFile_ = true;
        doc->registered_ = RegisterPath(doc->path_);
    } else {
        doc->path_ = FullPath(name);
        struct stat st;
        if (::stat(doc->path_.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return STG_E_ACCESSDENIED;
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            // A file that may not be written is not replaced either.
            if (::access(doc->path_.c_str(), W_OK) != 0)
                return STG_E_ACCESSDENIED;
        }
        std::string folder = std::filesystem::path(doc->path_).parent_path().string();
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return STG_E_PATHNOTFOUND;
        // The folder itself must be writable, because every write creates a temporary file there
        // and renames it.
        if (::access(folder.c_str(), W_OK) != 0)
            return STG_E_ACCESSDENIED;
        // On refusal registered_ stays false, so the destructor does not remove the entry that
        // belongs to the other document. onDisk_ is also still false, so delete-on-release cannot
        // unlink that document's file.
        if (!RegisterPath(doc->path_))
            return STG_E_SHAREVIOLATION;
        doc->registered_ = true;
    }
    doc->displayName = TKX_AnsiToWide(doc->path_);
    if (!doc->transacted) {
        HRESULT hr = doc->WriteFile();
        if (FAILED(hr))
            return hr;
        doc->onDisk_ = true;
    }
    out = doc;
    return S_OK;
}

HRESULT Document::Open(const std::string& name, DWORD mode, std::shared_ptr<Document>& out)
{
    std::shared_ptr<Document> doc(new Document);
    doc->mode = mode;
    // The low two bits of the mode hold the access: 0 read, 1 write, 2 read and write. Mode 0x12
    // gives 2, so the document is writable.
    doc->writable = (mode & 3) != STGM_READ;
    doc->transacted = (mode & STGM_TRANSACTED) != 0;
    doc->file_ = true;
    doc->onDisk_ = true;
    doc->path_ = FullPath(name);
    doc->displayName = TKX_AnsiToWide(doc->path_);
    std::vector<BYTE> bytes;
    HRESULT hr = ReadWholeFile(doc->path_, bytes);
    if (FAILED(hr))
        return hr;
    if (doc->writable && ::access(doc->path_.c_str(), W_OK) != 0)
        return STG_E_ACCESSDENIED;
    if (FAILED(hr = Parse(bytes.data(), bytes.size(), doc->root)))
        return hr;
    if (!RegisterPath(doc->path_))
        return STG_E_SHAREVIOLATION;
    doc->registered_ = true;
    out = doc;
    return S_OK;
}

// file_ and writable stay false, which turns Commit, Reserve and the write in the destructor into
// no-ops.
HRESULT Document::OnMemory(const BYTE* bytes, size_t size, std::shared_ptr<Document>& out)
{
    std::shared_ptr<Document> doc(new Document);
    HRESULT hr = Parse(bytes, size, doc->root);
    if (FAILED(hr))
        return hr;
    out = doc;
    return S_OK;
}

// Order matters: pending direct changes are written first, possibly consuming the reservation,
// then leftovers are deleted, and the path is released last so that no other document can claim it
// midway. Uncommitted transacted changes are dropped. A caller that must see a write failure calls
// Commit beforehand, as a destructor returns nothing.
Document::~Document()
{
    if (file_ && writable && !transacted && dirty_ && !deleteOnRelease_)
        WriteFile();
    DropReservation();
    if (file_ && deleteOnRelease_ && (onDisk_ || madeFile_))
        ::unlink(path_.c_str());
    if (registered_)
        UnregisterPath(path_);
}

// A descriptor of -1 means no reservation, so repeated calls are harmless.
void Document::DropReservation()
{
    if (reserveFd_ >= 0) {
        ::close(reserveFd_);
        ::unlink(reservePath_.c_str());
        reserveFd_ = -1;
    }
}

HRESULT Document::WriteFile()
{
    std::string temp;
    int fd = -1;
    HRESULT hr = S_OK;
    // Takes over the reserved file and clears reserveFd_, so that DropReservation cannot close or
    // unlink it a second time.
    if (reserveFd_ >= 0) {
        temp = reservePath_;
        fd = reserveFd_;
        reserveFd_ = -1;
    } else if (FAILED(hr = CreateBeside(path_, temp, fd))) {
        return hr;
    }
    FdSink sink(fd);
    hr = Write(*root, sink);
    // A reservation may be longer than the final content. If 8192 bytes were reserved and 4096
    // written, the extra 4096 are cut off here.
    if (SUCCEEDED(hr) && ::ftruncate(fd, static_cast<off_t>(sink.written)) != 0)
        hr = HresultFromErrno(errno);
    // The data must reach the disk before the rename, or a crash could leave the target name on
    // incomplete content.
    if (SUCCEEDED(hr) && ::fsync(fd) != 0)
        hr = HresultFromErrno(errno);
    struct stat st;
    // The rename puts a new file in place of the old one, so the old permission bits are copied
    // over first; the mask strips the file type bits.
    if (SUCCEEDED(hr) && ::stat(path_.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    if (::close(fd) != 0 && SUCCEEDED(hr))
        hr = HresultFromErrno(errno);
    // Until this call the target is untouched, so a failure in any earlier step leaves the
    // previous file intact.
    if (SUCCEEDED(hr) && ::rename(temp.c_str(), path_.c_str()) != 0)
        hr = HresultFromErrno(errno);
    if (FAILED(hr))
        ::unlink(temp.c_str());
    return hr;
}

HRESULT Document::Commit()
{
    if (!file_ || !writable)
        return S_OK;
    // A new transacted file is written even without changes, since it is not on disk yet. An
    // outstanding reservation also forces a write, which uses it up.
    if (onDisk_ && !dirty_ && reserveFd_ < 0)
        return S_OK;
    HRESULT hr = WriteFile();
    if (SUCCEEDED(hr)) {
        dirty_ = false;
        onDisk_ = true;
    }
    return hr;
}

HRESULT Document::Revert()
{
    if (!transacted)
        return S_OK;
    // The replacement tree is built completely first; a failed read or parse returns with the
    // current root, changes and reservation kept.
    NodePtr fresh;
    if (onDisk_) {
        std::vector<BYTE> bytes;
        HRESULT hr = ReadWholeFile(path_, bytes);
        if (SUCCEEDED(hr))
            hr = Parse(bytes.data(), bytes.size(), fresh);
        if (FAILED(hr))
            return hr;
    } else {
        fresh = Node::MakeStorage(u"Root Entry");
    }
    DropReservation();
    root = fresh;
    dirty_ = false;
    ++generation;
    return S_OK;
}

HRESULT Document::Reserve()
{
    if (!file_ || !writable)
        return S_OK;
    ULONGLONG need = LaidOutSize(*root);
    if (reserveFd_ < 0) {
        HRESULT hr = CreateBeside(path_, reservePath_, reserveFd_);
        if (FAILED(hr))
            return hr;
    }
    // posix_fallocate returns the error number instead of setting errno, and rejects a length of
    // zero. It never shrinks the file, so a repeated call reuses the descriptor and only grows it.
    int error = need ? ::posix_fallocate(reserveFd_, 0, static_cast<off_t>(need)) : 0;
    if (error != 0) {
        DropReservation();
        return HresultFromErrno(error);
    }
    return S_OK;
}

}  // namespace tkx::cfb
