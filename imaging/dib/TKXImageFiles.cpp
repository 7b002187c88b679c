// Opening image files by name, through the open-file dialog when the name is empty.
#include "imaging/dib/TKXImageFiles.h"

#include "foundation/files/TKXFiles.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinUser.h"

// Opens, writes and saves image files for the bitmap and picture code. An empty or null path leads
// to a file dialog, and cancelling it returns FALSE without a message. TKX_SaveImageByName runs
// the whole sequence itself: name, open, callback, close, message.
BOOL TKX_OpenImageFile(CFile& file, const char* path, const char* filter)
{
    CString name = path ? path : "";
    if (name.IsEmpty()) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter);
        if (dialog.DoModal() != IDOK)
            return FALSE;
        name = dialog.GetPathName();
    }
    return file.Open(name, CFile::modeRead | CFile::shareDenyWrite);
}

BOOL TKX_OpenImageFileForSave(CFile& file, const char* path, const char* filter)
{
    CString filterText = filter;
    return TKX_OpenFileForSave(&file, path, TRUE, &filterText, nullptr, nullptr) ? TRUE : FALSE;
}

BOOL TKX_WriteImageBytes(CFile& file, const BYTE* bytes, DWORD size)
{
    if (!bytes || !size)
        return FALSE;
    try {
        // CFile::Write reports a failure by throwing, which becomes FALSE here; the caught
        // exception must be released with Delete.
        file.Write(bytes, size);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void TKX_ReportSaveFailure(const char* message)
{
    AfxMessageBox(message, MB_OK);
}

BOOL TKX_SaveImageByName(const char* path, const char* filter, BOOL (*save)(CFile& file, void* context),
                         void* context)
{
    CString name = path ? path : "";
    if (name.IsEmpty()) {
        CString filterText = filter;
        if (!TKX_PromptFileName(name, &filterText, nullptr, nullptr, nullptr))
            return FALSE;
    }
    CFile file;
    // modeCreate empties an existing file before `save` runs, so a failed save does not bring the
    // old contents back.
    if (!file.Open(name, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        AfxMessageBox("Failed to open file", MB_OK);
        return FALSE;
    }
    const BOOL ok = save(file, context);
    // Closed before the message box, so the exclusive lock is not held while the box waits.
    file.Close();
    if (!ok)
        AfxMessageBox("Failed to save file", MB_OK);
    return ok;
}
