// Opening image files by name for the bitmap and picture loaders, with the open-file dialog
// when no name is given.
#pragma once

#include "platform/afx/File.h"

// Opens `file` for reading (shared against writers). An empty or null path asks for a file
// with the open-file dialog (existing files only) and the framework-form `filter`. FALSE
// when the dialog is cancelled or the file does not open.
BOOL TKX_OpenImageFile(CFile& file, const char* path, const char* filter);
// Opens `file` for writing through the save dialog, proposing `path`; FALSE when cancelled
// or not opened.
BOOL TKX_OpenImageFileForSave(CFile& file, const char* path, const char* filter);

// Writes a picture's bytes to `file`; FALSE when there are none or the write fails.
BOOL TKX_WriteImageBytes(CFile& file, const BYTE* bytes, DWORD size);
// Shows a failed save as the picture classes do: `message` in a message box.
void TKX_ReportSaveFailure(const char* message);

// Opens `path` for reading (asking when it is empty, with `filter`), lets `load` read the open
// file, and closes it.
template <class Load>
BOOL TKX_LoadImagePath(const char* path, const char* filter, Load load)
{
    CFile file;
    if (!TKX_OpenImageFile(file, path, filter))
        return FALSE;
    const BOOL ok = load(file);
    file.Close();
    return ok;
}

// Opens `path` for writing through the save dialog, lets `save` write the open file, closes it
// and reports `failure` when the write failed.
template <class Save>
BOOL TKX_SaveImagePath(const char* path, const char* filter, const char* failure, Save save)
{
    CFile file;
    if (!TKX_OpenImageFileForSave(file, path, filter))
        return FALSE;
    const BOOL ok = save(file);
    file.Close();
    if (!ok)
        TKX_ReportSaveFailure(failure);
    return ok;
}

// Creates `path` (asking for a name with `filter` when it is empty), lets `save` write the open
// file and closes it; "Failed to open file" or "Failed to save file" tells what went wrong.
BOOL TKX_SaveImageByName(const char* path, const char* filter, BOOL (*save)(CFile& file, void* context),
                         void* context);
