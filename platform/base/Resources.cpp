// The per-module resource tables behind FindResourceA and friends.
#include "platform/base/Resources.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/WinBase.h"


namespace {

// A name or type as searched: a numeric identifier, or upper-cased text.
struct Key {
    // Stays 0 for a text key, while a numeric key leaves the text empty, so the two kinds can't
    // compare equal.
    WORD id = 0;
    std::string text;
    bool operator<(const Key& o) const { return std::tie(id, text) < std::tie(o.id, o.text); }
};

// Turns a name or type into its search form and returns false for one that can't be used, such as
// identifier 0 or empty text. The key must be freshly constructed, since text is appended to it.
bool KeyFrom(LPCSTR value, Key& key)
{
    if (IS_INTRESOURCE(value)) {
        key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
        return key.id != 0;
    }
    // "#128" gives the same key as MAKEINTRESOURCE(128). A lone "#" has no digits and is taken as
    // ordinary text.
    if (value[0] == '#' && value[1]) {
        unsigned long id = 0;
        for (const char* p = value + 1; *p; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(*p)))
                return false;
            id = id * 10 + static_cast<unsigned long>(*p - '0');
            // Checking after each digit also keeps the sum from overflowing, however long the text
            // is.
            if (id > 0xFFFF)
                return false;
        }
        key.id = static_cast<WORD>(id);
        return key.id != 0;
    }
    for (const char* p = value; *p; ++p)
        key.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
    return !key.text.empty();
}

struct Record {
    std::vector<unsigned char> bytes;
};

struct Tables {
    std::mutex lock;
    // module -> type -> name -> resource; records are never freed, so handles stay valid.
    std::map<HMODULE, std::map<Key, std::map<Key, Record*>>> modules;
    // Owns the records; the maps above hold bare pointers into it.
    std::vector<std::unique_ptr<Record>> records;
};
Tables& TheTables()
{
    static Tables tables;
    return tables;
}

// Registration and search both pass through here, so null and the program's own handle reach the
// same table.
HMODULE Module(HMODULE module) { return module ? module : GetModuleHandleA(nullptr); }

}  // namespace

namespace tkx::resources {

void Register(HMODULE module, const Entry* entries, size_t count)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> g(t.lock);
    for (size_t i = 0; i < count; ++i) {
        Key type, name;
        // An entry with an unusable type or name is skipped and the rest of the table is still
        // registered.
        if (!entries[i].type || !entries[i].name || !KeyFrom(entries[i].type, type) || !KeyFrom(entries[i].name, name))
            continue;
        auto record = std::make_unique<Record>();
        // With size 0 the data pointer is not read.
        if (entries[i].size)
            record->bytes.assign(entries[i].data, entries[i].data + entries[i].size);
        // Registering again redirects the name to the new record. The old one stays owned by the
        // list, so handles already given out keep their bytes.
        t.modules[Module(module)][type][name] = record.get();
        t.records.push_back(std::move(record));
    }
}

}  // namespace tkx::resources

// Both keys are built before the lock is taken. The search then narrows from module to type to
// name, and the last error tells which step failed.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    Key typeKey, nameKey;
    if (!type || !KeyFrom(type, typeKey)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!name || !KeyFrom(name, nameKey)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Tables& t = TheTables();
    std::lock_guard<std::mutex> g(t.lock);
    auto m = t.modules.find(Module(module));
    if (m == t.modules.end()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto ty = m->second.find(typeKey);
    if (ty == m->second.end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    auto n = ty->second.find(nameKey);
    if (n == ty->second.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(n->second);
}

// All handle types are the same Record pointer, so loading only passes it on.
HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

LPVOID LockResource(HGLOBAL loaded)
{
    if (!loaded)
        return nullptr;
    auto* r = static_cast<Record*>(loaded);
    // An empty resource still locks to a valid pointer.
    static unsigned char empty = 0;
    return r->bytes.empty() ? &empty : r->bytes.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource)
        return 0;
    return static_cast<DWORD>(reinterpret_cast<Record*>(resource)->bytes.size());
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
