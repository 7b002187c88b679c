// The table of in-process modules behind LoadLibraryA, GetProcAddress and FreeLibrary.
#include "platform/base/Modules.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/WinBase.h"

namespace {

// Keeps a process-wide table of modules and serves load, lookup and free calls from it.
// Registration files a module under its canonical name; loading counts a reference and enters the
// module in a second map keyed by its address, which is also the handle. Every entry point takes
// the one table lock, so the counts and both maps change together.
struct Module {
    tkx::modules::Exports exports;
    int references = 0;
};

struct Table {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Module>> registered;  // by canonical name
    // This second shared_ptr keeps a loaded module alive after its name is unregistered or
    // replaced.
    std::map<const Module*, std::shared_ptr<Module>> loaded;   // by handle
};
// The table is built on first use, so it is ready even for calls made during static
// initialisation.
Table& TheTable()
{
    static Table table;
    return table;
}

// "c:\windows\system\ddraw" and "DDRAW.DLL" name the same module.
std::string Canonical(const std::string& fileName)
{
    size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (name.find('.') == std::string::npos)
        name += ".DLL";
    return name;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = fileName ? t.registered.find(Canonical(fileName)) : t.registered.end();
    if (it == t.registered.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second->references;
    t.loaded[it->second.get()] = it->second;
    return reinterpret_cast<HMODULE>(it->second.get());
}

BOOL FreeLibrary(HMODULE module)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // The handle is used only as a search key until it is found, so an unknown value gives an
    // error and is not dereferenced.
    auto it = t.loaded.find(reinterpret_cast<const Module*>(module));
    if (it == t.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The last release removes only the handle. The name stays registered, so the module can be
    // loaded again.
    if (--it->second->references <= 0) {
        it->second->references = 0;
        t.loaded.erase(it);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.loaded.find(reinterpret_cast<const Module*>(module));
    if (it == t.loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Values below 65536 are ordinals, which no module here exports.
    if (reinterpret_cast<uintptr_t>(procName) >= 0x10000)
        for (const auto& [name, proc] : it->second->exports)
            if (name == procName)
                return proc;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

namespace tkx::modules {

// A fresh Module is made instead of changing the old one: handles loaded earlier keep their
// exports, and the count under this name starts again at zero.
void RegisterModule(const std::string& fileName, Exports exports)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto module = std::make_shared<Module>();
    module->exports = std::move(exports);
    t.registered[Canonical(fileName)] = module;
}

void UnregisterModule(const std::string& fileName)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    t.registered.erase(Canonical(fileName));
}

// Counts only the module now registered under the name; references to a replaced one are not
// included.
int LoadCount(const std::string& fileName)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.registered.find(Canonical(fileName));
    return it == t.registered.end() ? 0 : it->second->references;
}

}  // namespace tkx::modules
