// The converter application: start-up (profile, settings, the document template, the main
// frame, shell registration, the library with its log, "txtrobj.dat", the command line), the
// batch conversions of the print-to command line and of Ctrl+drop, and the shutdown.
#pragma once

#include "converter/AppSettings.h"
#include "platform/ui/mfc/AfxWin.h"

class ZFilePath;
class ZStarFileManager;

class CConvertApp : public CWinApp {
public:
    CConvertApp();
    ~CConvertApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    virtual void SaveFramePlacement(CWnd* child);
    virtual BOOL RestoreFramePlacement(CWnd* child);
    virtual void SaveWindowPlacement(CWnd* window, const CString& name);
    virtual BOOL RestoreWindowPlacement(CWnd* window, const CString& name);

    BOOL InitLibrary();
    void ExitLibrary();
    BOOL LoadTextureObjectTable();
    void FreeTextureObjectTable();
    void RegisterDocTemplate();
    void ClearProfileName();
    // Converts one course without a dialog; TRUE when the destination was written.
    BOOL ConvertFile(const ZFilePath& source, const ZFilePath& destination);
    BOOL ConvertDroppedFile(const CString& path);
    void ShowMessage(UINT stringId);

    CMultiDocTemplate* m_pDocTemplate = nullptr;
    ZStarFileManager* m_pStarFileManager = nullptr;
    CAppSettings m_settings;
    // The exit code of the program: 1 after a failed print-to conversion or start-up.
    int m_nExitCode = 0;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnPreferences();
    afx_msg void OnExportGfx() {}
    DECLARE_MESSAGE_MAP()
};
