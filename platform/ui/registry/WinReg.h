// The Win32 registry calls over per-user hive files: HKEY_CURRENT_USER lives in
// "HKEY_CURRENT_USER.reg" in the registry folder, HKEY_CLASSES_ROOT is its Software\Classes key,
// HKEY_LOCAL_MACHINE and the other roots are refused (ERROR_ACCESS_DENIED).
//
// The registry folder is $TKX_REGISTRY_DIR when set, else $XDG_CONFIG_HOME (default ~/.config)
// followed by the program's file title. Every change is written at once: under a lock the file is
// read again, the change is made on what it holds and the result replaces the file (temporary
// file and rename), so two processes never lose each other's values. A file that changed on disk
// is read again before the next call; a damaged one is renamed aside and the hive starts empty.
// Names compare without regard to ASCII case and keep their spelling.
#pragma once

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define TKX_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(v)))))
#define HKEY_CLASSES_ROOT TKX_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER TKX_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE TKX_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS TKX_PREDEFINED_HKEY(0x80000003u)

// Access rights of an opened key: reading values needs KEY_QUERY_VALUE, listing subkeys
// KEY_ENUMERATE_SUB_KEYS, setting or deleting values KEY_SET_VALUE.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu
#define MAXIMUM_ALLOWED 0x02000000u

// Options of RegCreateKeyEx (accepted; every key is kept in the file).
#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 0x0001u
#define REG_OPENED_EXISTING_KEY 0x0002u

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Opens an existing key (null or "" subkey: a new handle of `key` itself).
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens a key, making it and every missing key on its path; `disposition` tells which.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// Reads a value (null or "" name: the default value). With `data` null the size alone is
// reported; a buffer too small gives ERROR_MORE_DATA and the size needed. The stored bytes come
// back exactly as they were set.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some); "" deletes `key` itself.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The index-th subkey in name order; `nameLength` holds the buffer's size in characters and
// gets the name's length. ERROR_NO_MORE_ITEMS past the last one.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime);
// The index-th value in the order values were first set.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);

#define RegOpenKeyEx RegOpenKeyExA
#define RegCreateKeyEx RegCreateKeyExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
#define RegDeleteKey RegDeleteKeyA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA

namespace tkx::registry {

// The folder that holds the hive files now, ending with '/' (empty when none can be named).
std::string RegistryFolder();
// The file of HKEY_CURRENT_USER in that folder.
std::string CurrentUserFile();
// Deletes a key with all its subkeys and values in one change ("" deletes `key` itself);
// ERROR_FILE_NOT_FOUND when there is no such key.
LSTATUS DeleteKeyTree(HKEY key, LPCSTR subKey);

}  // namespace tkx::registry
