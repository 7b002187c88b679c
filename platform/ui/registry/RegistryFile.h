// The registry's keys and values in memory, and the REGEDIT4-like text of one hive file that
// holds them: a section per key ("[HKEY_CURRENT_USER\Software\...]"), a line per value.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace tkx::registry {

// Limits of names and data, checked when a value is set and when a file is read.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxValueSize = 1u << 20;
constexpr size_t kMaxHiveFileSize = 16u << 20;
constexpr size_t kMaxKeyDepth = 512;

// Names compare without regard to ASCII case and keep the spelling they were made with.
std::string FoldName(const std::string& name);

struct Value {
    std::string name;  // "" is the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;                              // in the order they were first set
    std::map<std::string, std::unique_ptr<Key>> subkeys;    // by folded name: enumeration order

    Key* Subkey(const std::string& name) const;
    // The subkey, made with this spelling when absent.
    Key& MakeSubkey(const std::string& name);
    Value* FindValue(const std::string& name);
    const Value* FindValue(const std::string& name) const;
    // Sets a value; true when something changed.
    bool SetValue(const std::string& name, DWORD type, const std::vector<BYTE>& data);
    bool DeleteValue(const std::string& name);
    std::unique_ptr<Key> Clone() const;
};

// A key name may not be empty, hold a backslash or a control character, or be too long;
// a value name may not hold a control character or be too long.
bool IsValidKeyName(const std::string& name);
bool IsValidValueName(const std::string& name);

// Reads the text of a hive file whose sections start with `hiveName`; a file without bytes is
// an empty hive. False, with the reason and the line in `error`, for anything it cannot read
// exactly; `root` then holds nothing.
bool ParseHive(const char* data, size_t size, const std::string& hiveName, Key& root, std::string& error);
// The text of the hive: "REGEDIT4", then every key's section in name order.
std::string WriteHive(const Key& root, const std::string& hiveName);

}  // namespace tkx::registry
