// The registry calls over the hive file of HKEY_CURRENT_USER: open key handles name paths, each
// call first reads the file again when it changed on disk, each change is made under the file's
// lock on what the file holds at that moment and written back at once.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/WinBase.h"
#include "platform/ui/registry/RegistryFile.h"
#include "platform/ui/registry/WinReg.h"

namespace reg = tkx::registry;

namespace {

const char kHiveName[] = "HKEY_CURRENT_USER";
const char kHiveFile[] = "HKEY_CURRENT_USER.reg";

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// The program's file name without its folder and extension: the name of its settings folder.
std::string ProgramTitle()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name(path);
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name.empty() ? std::string("program") : name;
}

// What identifies one version of the file: a write renames a new file into place.
struct Stamp {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime = 0;
    bool operator==(const Stamp& o) const
    {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size && mtime == o.mtime;
    }
};

Stamp StampOf(const struct stat& st)
{
    Stamp s;
    s.present = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

Stamp StampOfPath(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Stamp();
    return StampOf(st);
}

// The hive as last read, for the folder it was read from.
struct Hive {
    std::string folder;
    bool loaded = false;
    bool blocked = false;  // a damaged file could not be set aside: nothing may replace it
    Stamp stamp;
    std::unique_ptr<reg::Key> root = std::make_unique<reg::Key>();
};

struct OpenKey {
    std::vector<std::string> path;
    REGSAM access = 0;
    bool root = false;  // a new handle of a root: exists even before its key is in the file
};

struct State {
    std::mutex lock;
    Hive hive;
    std::map<uintptr_t, OpenKey> handles;
    uintptr_t nextHandle = 0x10000;
    std::set<std::string> reportedWriteFailures;
};

State& TheState()
{
    static State state;
    return state;
}

// The exclusive lock of a hive file, held while it is read again and replaced.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool MakeFolders(const std::string& folder)
{
    std::string path;
    for (size_t i = 0; i < folder.size(); ++i) {
        path.push_back(folder[i]);
        if ((folder[i] == '/' && i > 0) || i + 1 == folder.size()) {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class ReadResult { Absent, Read, Failed };

// The whole file, at most one byte beyond the largest hive so that a larger one is refused;
// `why` tells what failed.
ReadResult ReadWhole(const std::string& path, std::string& bytes, Stamp& stamp, std::string& why)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Absent;
        why = std::string("it cannot be opened: ") + std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "it is not a plain file";
        return ReadResult::Failed;
    }
    stamp = StampOf(st);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::string("it cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
        if (bytes.size() > reg::kMaxHiveFileSize)
            break;
    }
    ::close(fd);
    return ReadResult::Read;
}

// Renames a damaged file out of the way, under a name that keeps every earlier one; false when
// it cannot be moved.
bool SetAside(const std::string& file, const std::string& reason)
{
    std::string aside = file + ".corrupt";
    for (int n = 2; n < 1000 && ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = file + ".corrupt-" + std::to_string(n);
    if (::rename(file.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr, "[registry] %s is damaged (%s); set aside as %s\n", file.c_str(), reason.c_str(),
                     aside.c_str());
        return true;
    }
    std::fprintf(stderr, "[registry] %s is damaged (%s) and cannot be set aside: %s\n", file.c_str(),
                 reason.c_str(), std::strerror(errno));
    return false;
}

// Reads the hive file into `hive`. A damaged file is set aside, but only under the lock, so
// that a file another process is just replacing is never taken for a damaged one.
void Load(Hive& hive, bool locked)
{
    const std::string file = hive.folder + kHiveFile;
    hive.loaded = true;
    hive.root = std::make_unique<reg::Key>();
    hive.root->name = kHiveName;
    hive.stamp = Stamp();
    hive.blocked = false;
    if (hive.folder.empty())
        return;  // no folder can be named: an empty hive that is never written
    std::string bytes;
    Stamp stamp;
    std::string error;
    ReadResult r = ReadWhole(file, bytes, stamp, error);
    if (r == ReadResult::Absent) {
        hive.stamp = Stamp();
        return;
    }
    if (r == ReadResult::Read && reg::ParseHive(bytes.data(), bytes.size(), kHiveName, *hive.root, error)) {
        hive.stamp = stamp;
        return;
    }
    // Damaged or unreadable: set aside under the lock, so that a change never replaces it.
    if (!locked) {
        FileLock lock(file + ".lock");
        if (lock.Held()) {
            Load(hive, true);
            return;
        }
        hive.stamp = stamp;  // cannot lock: use an empty hive and leave the file
        return;
    }
    hive.blocked = !SetAside(file, error);
    hive.stamp = StampOfPath(file);
}

// Brings the hive up to date with the registry folder and the file in it.
Hive& Current(State& s)
{
    Hive& hive = s.hive;
    const std::string folder = reg::RegistryFolder();
    if (folder != hive.folder || !hive.loaded) {
        hive = Hive();
        hive.folder = folder;
        Load(hive, false);
        return hive;
    }
    if (!(StampOfPath(folder + kHiveFile) == hive.stamp))
        Load(hive, false);
    return hive;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the text beside the file and renames it into place, synced so that a crash leaves
// either the old file or the new one.
bool Replace(const std::string& folder, const std::string& text)
{
    const std::string file = folder + kHiveFile;
    const std::string temp = file + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A change: made on the root as the file holds it now; sets `changed` when it altered anything.
using Change = std::function<LONG(reg::Key& root, bool& changed)>;

LONG Mutate(State& s, const Change& change)
{
    const std::string folder = reg::RegistryFolder();
    if (folder.empty())
        return ERROR_CANTWRITE;
    Hive& hive = s.hive;
    if (folder != hive.folder) {
        hive = Hive();
        hive.folder = folder;
    }
    if (!MakeFolders(folder)) {
        if (s.reportedWriteFailures.insert(folder).second)
            std::fprintf(stderr, "[registry] cannot make the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return ERROR_CANTWRITE;
    }
    FileLock lock(folder + kHiveFile + ".lock");
    if (!lock.Held())
        return ERROR_CANTWRITE;
    Load(hive, true);
    if (hive.blocked)
        return ERROR_CANTWRITE;
    bool changed = false;
    LONG rc = change(*hive.root, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    const std::string text = reg::WriteHive(*hive.root, kHiveName);
    if (text.size() > reg::kMaxHiveFileSize) {
        // A file that large would not be read back: the change is refused.
        Load(hive, true);
        return ERROR_CANTWRITE;
    }
    if (!Replace(folder, text)) {
        if (s.reportedWriteFailures.insert(folder).second)
            std::fprintf(stderr, "[registry] cannot write %s%s: %s\n", folder.c_str(), kHiveFile, std::strerror(errno));
        Load(hive, true);  // the change did not happen
        return ERROR_CANTWRITE;
    }
    hive.stamp = StampOfPath(folder + kHiveFile);
    return ERROR_SUCCESS;
}

// Where a handle leads: the path of its key in the hive and the access it was opened with.
struct Target {
    std::vector<std::string> path;
    REGSAM access = 0;
    bool predefined = false;  // a root, which exists even when its key is not yet in the file
};

bool IsPredefined(HKEY key)
{
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(key);
    ULONG_PTR base = reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT);
    return v >= base && v < base + 0x100;
}

LONG Resolve(State& s, HKEY key, Target& t)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) {
        t.path = key == HKEY_CLASSES_ROOT ? std::vector<std::string>{"Software", "Classes"} : std::vector<std::string>{};
        t.access = KEY_ALL_ACCESS;
        t.predefined = true;
        return ERROR_SUCCESS;
    }
    if (IsPredefined(key))
        return ERROR_ACCESS_DENIED;
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.handles.end())
        return ERROR_INVALID_HANDLE;
    t.path = it->second.path;
    t.access = it->second.access;
    t.predefined = it->second.root;
    return ERROR_SUCCESS;
}

bool Allows(REGSAM access, REGSAM needed)
{
    if (access & MAXIMUM_ALLOWED)
        return true;
    return (access & needed) == needed;
}

// The names of a subkey path: null or "" is none; one trailing backslash is allowed.
LONG SplitSubKey(LPCSTR subKey, std::vector<std::string>& parts)
{
    parts.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string path(subKey);
    if (path[0] == '\\')
        return ERROR_BAD_PATHNAME;
    if (path.back() == '\\')
        path.pop_back();
    size_t start = 0;
    for (;;) {
        size_t cut = path.find('\\', start);
        std::string name = path.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (!reg::IsValidKeyName(name))
            return ERROR_INVALID_PARAMETER;
        parts.push_back(name);
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    if (parts.size() > reg::kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

reg::Key* Walk(reg::Key& root, const std::vector<std::string>& path, size_t count)
{
    reg::Key* key = &root;
    for (size_t i = 0; i < count && key; ++i)
        key = key->Subkey(path[i]);
    return key;
}

reg::Key* Walk(reg::Key& root, const std::vector<std::string>& path) { return Walk(root, path, path.size()); }

// The key a target names: null with the error when it is absent. A root that is not yet in the
// file reads as an empty key.
reg::Key* Find(reg::Key& root, const Target& t, LONG& rc)
{
    static reg::Key empty;
    reg::Key* key = Walk(root, t.path);
    if (key) {
        rc = ERROR_SUCCESS;
        return key;
    }
    if (t.predefined) {
        empty = reg::Key();
        rc = ERROR_SUCCESS;
        return &empty;
    }
    rc = ERROR_KEY_DELETED;
    return nullptr;
}

// Resolves a handle for a call that needs `needed` of the access it was opened with.
LONG ResolveFor(State& s, HKEY key, REGSAM needed, Target& t)
{
    if (LONG rc = Resolve(s, key, t); rc != ERROR_SUCCESS)
        return rc;
    return Allows(t.access, needed) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The key a handle names as the file holds it now, for a call that reads it: null with the error
// when the handle is unknown, lacks the access or its key is gone.
reg::Key* KeyToRead(State& s, HKEY key, REGSAM needed, LONG& rc)
{
    Target t;
    if ((rc = ResolveFor(s, key, needed, t)) != ERROR_SUCCESS)
        return nullptr;
    return Find(*Current(s).root, t, rc);
}

// Resolves a handle and splits the subkey path a call names below it.
LONG ResolveSubKey(State& s, HKEY key, LPCSTR subKey, Target& t, std::vector<std::string>& parts)
{
    if (LONG rc = Resolve(s, key, t); rc != ERROR_SUCCESS)
        return rc;
    return SplitSubKey(subKey, parts);
}

std::vector<std::string> Joined(std::vector<std::string> path, const std::vector<std::string>& parts)
{
    path.insert(path.end(), parts.begin(), parts.end());
    return path;
}

HKEY NewHandle(State& s, std::vector<std::string> path, REGSAM access, bool root)
{
    uintptr_t id = s.nextHandle;
    s.nextHandle += 4;
    s.handles[id] = OpenKey{std::move(path), access, root};
    return reinterpret_cast<HKEY>(id);
}

std::string ValueName(LPCSTR name) { return name ? std::string(name) : std::string(); }

// Copies a name into a caller's buffer of `*length` characters; the length without the zero.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *length)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LONG CopyData(const reg::Value& v, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = v.type;
    if (!dataSize)
        return ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(v.data.size());
    if (!data) {
        *dataSize = size;
        return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(data, v.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

}  // namespace

namespace tkx::registry {

std::string RegistryFolder()
{
    if (const char* dir = std::getenv("TKX_REGISTRY_DIR"); dir && *dir)
        return WithSlash(dir);
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home)
            return std::string();
        base = WithSlash(home) + ".config";
    }
    return WithSlash(base) + ProgramTitle() + "/";
}

std::string CurrentUserFile()
{
    const std::string folder = RegistryFolder();
    return folder.empty() ? std::string() : folder + kHiveFile;
}

}  // namespace tkx::registry

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    std::vector<std::string> parts;
    if (LONG rc = ResolveSubKey(s, key, subKey, t, parts); rc != ERROR_SUCCESS)
        return rc;
    Hive& hive = Current(s);
    LONG rc;
    reg::Key* base = Find(*hive.root, t, rc);
    if (!base)
        return rc;
    if (!parts.empty() && !Walk(*base, parts))
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> path = Joined(t.path, parts);
    *result = NewHandle(s, std::move(path), access, t.predefined && parts.empty());
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    std::vector<std::string> parts;
    if (LONG rc = ResolveSubKey(s, key, subKey, t, parts); rc != ERROR_SUCCESS)
        return rc;
    if (!parts.empty() && !Allows(t.access, KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> path = Joined(t.path, parts);
    if (path.size() > reg::kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    const size_t rootDepth = t.path.size();
    const bool predefined = t.predefined;
    LONG rc = Mutate(s, [&](reg::Key& root, bool& changed) -> LONG {
        reg::Key* k = &root;
        for (size_t i = 0; i < path.size(); ++i) {
            reg::Key* next = k->Subkey(path[i]);
            if (!next) {
                // The key a handle was opened on must still be there; a root is made as needed.
                if (i < rootDepth && !predefined)
                    return ERROR_KEY_DELETED;
                next = &k->MakeSubkey(path[i]);
                changed = true;
                if (i >= rootDepth)
                    created = true;
            }
            k = next;
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(s, std::move(path), access, predefined && parts.empty());
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    LONG rc;
    reg::Key* k = KeyToRead(s, key, KEY_QUERY_VALUE, rc);
    if (!k)
        return rc;
    const reg::Value* v = k->FindValue(ValueName(valueName));
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataSize);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if ((!data && dataSize) || dataSize > reg::kMaxValueSize)
        return ERROR_INVALID_PARAMETER;
    const std::string name = ValueName(valueName);
    if (!reg::IsValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes(data, data + (data ? dataSize : 0));
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    if (LONG rc = ResolveFor(s, key, KEY_SET_VALUE, t); rc != ERROR_SUCCESS)
        return rc;
    return Mutate(s, [&](reg::Key& root, bool& changed) -> LONG {
        reg::Key* k = Walk(root, t.path);
        if (!k && t.predefined) {
            k = &root;
            for (const std::string& part : t.path)
                k = &k->MakeSubkey(part);
        }
        if (!k)
            return ERROR_KEY_DELETED;
        changed = k->SetValue(name, type, bytes);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    const std::string name = ValueName(valueName);
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    if (LONG rc = ResolveFor(s, key, KEY_SET_VALUE, t); rc != ERROR_SUCCESS)
        return rc;
    return Mutate(s, [&](reg::Key& root, bool& changed) -> LONG {
        reg::Key* k = Walk(root, t.path);
        if (!k)
            return t.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        if (!k->DeleteValue(name))
            return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

namespace {

LSTATUS DeleteKey(HKEY key, LPCSTR subKey, bool withSubkeys)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    Target t;
    std::vector<std::string> parts;
    if (LONG rc = ResolveSubKey(s, key, subKey, t, parts); rc != ERROR_SUCCESS)
        return rc;
    std::vector<std::string> path = Joined(t.path, parts);
    if ((parts.empty() && t.predefined) || path.empty())
        return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    return Mutate(s, [&](reg::Key& root, bool& changed) -> LONG {
        reg::Key* base = Walk(root, t.path);
        if (!base && !t.predefined)
            return ERROR_KEY_DELETED;
        reg::Key* parent = Walk(root, path, path.size() - 1);
        reg::Key* victim = parent ? parent->Subkey(path.back()) : nullptr;
        if (!victim)
            return ERROR_FILE_NOT_FOUND;
        if (!victim->subkeys.empty() && !withSubkeys)
            return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(reg::FoldName(path.back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey, false); }

LSTATUS tkx::registry::DeleteKeyTree(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey, true); }

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    LONG rc;
    reg::Key* k = KeyToRead(s, key, KEY_ENUMERATE_SUB_KEYS, rc);
    if (!k)
        return rc;
    if (index >= k->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = k->subkeys.begin();
    std::advance(it, index);
    if (LONG c = CopyName(it->second->name, name, nameLength); c != ERROR_SUCCESS)
        return c;
    if (keyClass && classLength && *classLength > 0) {
        keyClass[0] = '\0';
        *classLength = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    LONG rc;
    reg::Key* k = KeyToRead(s, key, KEY_QUERY_VALUE, rc);
    if (!k)
        return rc;
    if (index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    const reg::Value& v = k->values[index];
    if (LONG c = CopyName(v.name, valueName, valueNameLength); c != ERROR_SUCCESS)
        return c;
    return CopyData(v, type, data, dataSize);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
