// Opening image files by name, through the open-file dialog when the name is empty.
#include "imaging/dib/TKXImageFiles.h"

#include "foundation/files/TKXFiles.h"
#include "platform/ui/FileDialog.h"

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
