// Writing and removing the shell's registry entries of a document file type.
#include "platform/ui/shell/ShellRegistration.h"

#include "platform/ui/registry/WinReg.h"

namespace {

// Sets a string value of a key below HKEY_CLASSES_ROOT, making the key as needed.
bool SetClassesValue(const CString& path, const char* name, const CString& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // A null name sets the key's default value. The length counts the terminating zero, as REG_SZ
    // expects: "abc" is stored as 4 bytes.
    LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(value)),
                             static_cast<DWORD>(value.GetLength() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The default value of a key below HKEY_CLASSES_ROOT; false when there is none.
bool GetClassesDefault(const CString& path, CString& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    char buf[2 * MAX_PATH] = {};
    // One byte of the zeroed buffer is held back, so text stored without its terminating zero
    // still ends properly. A value too long for the rest makes the query fail and counts as no
    // default.
    DWORD size = sizeof buf - 1, type = 0;
    LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    value = buf;
    return true;
}

// Quotes keep a program path with spaces together as one word of the command line.
CString Quoted(const CString& text) { return "\"" + text + "\""; }

}  // namespace

namespace tkx::shell {

CString DocStringField(const CString& docString, int index)
{
    // Each pass moves start past one separator. For "Jotter\n\nNote" and index 2 the cuts are at 6
    // and 7, so start is 8 and the rest, "Note", is the field; index 1 gives an empty string.
    int start = 0;
    for (int i = 0; i < index; ++i) {
        int cut = docString.Find('\n', start);
        if (cut < 0)
            return CString();
        start = cut + 1;
    }
    int end = docString.Find('\n', start);
    return end < 0 ? docString.Mid(start) : docString.Mid(start, end - start);
}

FileType FileTypeFromDocString(const CString& docString)
{
    return FileType{DocStringField(docString, 4), DocStringField(docString, 5), DocStringField(docString, 6)};
}

bool RegisterFileType(const FileType& type, const CString& programPath, int iconIndex, bool compat, bool ddeOpen)
{
    const CString& id = type.fileTypeId;
    if (id.IsEmpty())
        return true;
    const CString program = Quoted(programPath);
    CString icon;
    icon.Format("%s,%d", static_cast<const char*>(programPath), iconIndex);
    // Every write below depends on ok, so the first failure stops the rest; keys already written
    // stay. The extension comes last, so it is not pointed at a type whose entries failed.
    bool ok = SetClassesValue(id, nullptr, type.fileTypeName.IsEmpty() ? id : type.fileTypeName);
    ok = ok && SetClassesValue(id + "\\DefaultIcon", nullptr, icon);
    if (ddeOpen) {
        // The command carries no file name here, since the ddeexec entry passes it in the DDE
        // message.
        ok = ok && SetClassesValue(id + "\\shell\\open\\command", nullptr, program + " /dde");
        ok = ok && SetClassesValue(id + "\\shell\\open\\ddeexec", nullptr, "[open(\"%1\")]");
    } else {
        ok = ok && SetClassesValue(id + "\\shell\\open\\command", nullptr, program + " \"%1\"");
    }
    if (compat) {
        ok = ok && SetClassesValue(id + "\\shell\\print\\command", nullptr, program + " /p \"%1\"");
        ok = ok && SetClassesValue(id + "\\shell\\printto\\command", nullptr, program + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    }
    if (!ok)
        return false;
    const CString& ext = type.filterExt;
    if (ext.IsEmpty())
        return true;
    // An extension that another file type already owns is left to it.
    CString owner;
    // The comparison ignores case, so registering the same type again renews its entry. An empty
    // default value counts as unowned, and leaving a foreign extension alone is still a success.
    if (GetClassesDefault(ext, owner) && !owner.IsEmpty() && owner.CompareNoCase(id) != 0)
        return true;
    ok = SetClassesValue(ext, nullptr, id);
    // An empty NullFile value makes the shell's New menu offer an empty file of this type.
    if (ok && compat)
        ok = SetClassesValue(ext + "\\ShellNew", "NullFile", "");
    return ok;
}

bool UnregisterFileType(const FileType& type)
{
    const CString& id = type.fileTypeId;
    if (id.IsEmpty())
        return true;
    bool ok = true;
    CString owner;
    // The owner is checked before deleting, since the whole extension key goes, ShellNew included,
    // and it may belong to another program's type.
    if (!type.filterExt.IsEmpty() && GetClassesDefault(type.filterExt, owner) && owner.CompareNoCase(id) == 0) {
        LONG rc = tkx::registry::DeleteKeyTree(HKEY_CLASSES_ROOT, type.filterExt);
        // A key that is already gone counts as removed, so unregistering twice succeeds.
        ok = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    // The type's own key is deleted even if removing the extension failed; the result still
    // reports that failure.
    LONG rc = tkx::registry::DeleteKeyTree(HKEY_CLASSES_ROOT, id);
    return ok && (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND);
}

}  // namespace tkx::shell
