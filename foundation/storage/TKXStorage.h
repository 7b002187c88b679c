// Structured-storage utilities of the library: compound files, child storages, names and
// sizes, whole-stream reading, and one object per stream in the framework's object record.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"
#include "platform/storage/OleStorage.h"

// A new compound file (create, exclusive and read-write are added to `mode`); an empty name
// makes an unnamed temporary file that vanishes after its last release. One reference for
// the caller. Logs ("TKX") and throws COleException on failure.
IStorage* TKX_CreateStorageFile(const CString& name, DWORD mode);
// The child storage `name` of `parent`, created when it does not exist (exclusive is added to
// `mode`). One reference for the caller. Logs ("TKX") and throws COleException on failure.
IStorage* TKX_OpenSubStorage(IStorage* parent, const CString& name, DWORD mode);
// The storage's name as Stat reports it (a root's is its file's full path); empty when
// there is none.
CString TKX_GetStorageName(IStorage* storage);
// The low 32 bits of the stream's size; 0 when it cannot be had.
DWORD TKX_GetStreamSize(IStream* stream);
// The whole stream in a new block (free it with delete[]), read in one go from the current
// position, which must be the start; null when the block cannot be allocated. Throws
// COleException when the read fails, reads short, or the stream is larger than 4 GB - 1.
BYTE* TKX_ReadWholeStream(IStream* stream, DWORD* size = nullptr);
// Opens the stream `name` of `storage` read-only and exclusively and reads it whole. Throws
// COleException when it cannot be opened.
BYTE* TKX_ReadStreamData(IStorage* storage, const CString& name, DWORD* size = nullptr);

// Writes `object` as the one object of the stream `name` (in the child storage `childPath`,
// or in the root when that is empty), replacing the stream. A write error, also while the
// archive's last bytes go out, throws to the caller.
void TKX_StoreObject(CObject* object, IStorage* root, const CString& name, const CString& childPath);
// The one object of a stream, of `required` or a class derived from it; null when the stream
// is empty. Framework exceptions (CArchiveException for a wrong class) pass to the caller.
CObject* TKX_LoadObject(IStorage* root, const CString& name, const CString& childPath, CRuntimeClass* required);
