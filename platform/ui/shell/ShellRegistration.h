// Document file types in the registry, as the framework registers them for the shell: under
// HKEY_CLASSES_ROOT the file type with its name, icon and the open, print and print-to
// commands, and the extension pointing at the file type; and their removal.
#pragma once

#include "platform/afx/CString.h"

namespace tkx::shell {

// What a document template tells the shell: the fields "filterExt", "regFileTypeId" and
// "regFileTypeName" of its document string.
struct FileType {
    CString filterExt;     // ".kmx"
    CString fileTypeId;    // "KMX.Document"
    CString fileTypeName;  // "Kelmara Course"
};

// Field `index` of a document string (fields separated by '\n'; empty when absent): 0 window
// title, 1 document name, 2 new-file name, 3 filter name, 4 filter extension, 5 registry file
// type, 6 registry type name.
CString DocStringField(const CString& docString, int index);
FileType FileTypeFromDocString(const CString& docString);

// Registers one file type for the program at `programPath` (a type without an id registers
// nothing and succeeds):
//   <id>                       = the type name (the id when it has none)
//   <id>\DefaultIcon           = "<program>,<iconIndex>"
//   <id>\shell\open\command    = "<program>" "%1"; with ddeOpen "<program>" /dde, and
//   <id>\shell\open\ddeexec    = [open("%1")]
//   compat: <id>\shell\print\command = "<program>" /p "%1",
//           <id>\shell\printto\command = "<program>" /pt "%1" "%2" "%3" "%4"
//   <ext>                      = <id>, unless the extension already belongs to another type;
//   compat: <ext>\ShellNew "NullFile" = "" with it.
// False when a key cannot be written.
bool RegisterFileType(const FileType& type, const CString& programPath, int iconIndex, bool compat, bool ddeOpen);
// Removes the file type's key and, when it points at this file type, the extension's key.
bool UnregisterFileType(const FileType& type);

}  // namespace tkx::shell
