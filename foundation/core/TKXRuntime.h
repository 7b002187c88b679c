// Class lookup by name for the loaders of stored objects, and the version word that begins
// every library class's stored data.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class CArchive;

// The version word the library's classes store.
constexpr DWORD TKX_CURRENT_VERSION = 277;

// The run-time class of that name (case-sensitive) among the classes that can be created by
// name, or null; an unknown name is reported on the "TKX" log category.
CRuntimeClass* TKX_LookupRuntimeClass(const CString& className);

// Storing: writes `version` as 32 bits and returns it. Loading: reads and returns the stored
// 32 bits (the argument is ignored). The archive's exceptions pass to the caller.
DWORD TKX_ArchiveVersion(CArchive& ar, DWORD version);
