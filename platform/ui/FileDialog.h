// The common open and save file dialog (CFileDialog), a dialog of our own run modally, owned by
// the parent's top-level window or the main window; in a run without a user it takes the
// scripted answer (harness, UiHooks.h), else it is cancelled.
#pragma once

#include "platform/afx/CString.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/mfc/Dialog.h"

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_EXPLORER 0x00080000u

// The dialog's settings as callers adjust them before DoModal.
struct OPENFILENAMEA {
    HWND hwndOwner;
    LPCSTR lpstrFilter;      // "Name|pattern|...": pairs separated by '\0' as the dialog reads them
    DWORD nFilterIndex;
    LPSTR lpstrFile;         // the file-name buffer: the initial name in, the chosen path out
    DWORD nMaxFile;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;       // the caption; null gives "Open" or "Save As"
    DWORD Flags;
    LPCSTR lpstrDefExt;
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // `filter` in the framework's form, "Bitmaps (*.bmp)|*.bmp|All Files (*.*)|*.*||".
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parent = nullptr);
    ~CFileDialog() override = default;

    // IDOK with the chosen path in the file-name buffer, or IDCANCEL.
    INT_PTR DoModal() override;

    CString GetPathName() const;  // the chosen full path
    CString GetFileName() const;  // its name part (after the last separator)

    OPENFILENAMEA m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    char m_szFileName[MAX_PATH];
    CString m_strFilter;  // the filter with '|' turned into '\0'
    CString m_strDefExt;
};
