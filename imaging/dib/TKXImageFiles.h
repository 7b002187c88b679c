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
