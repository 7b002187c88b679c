// The converter application's start-up, batch conversions and shutdown.
#include "converter/ConvertApp.h"

#include "converter/AppErrors.h"
#include "converter/Dialogs.h"
#include "converter/DocKelm.h"
#include "converter/Frames.h"
#include "converter/InstallPaths.h"
#include "converter/Resource.h"
#include "converter/ViewKelm.h"
#include "course/chunky/ETxtrObjLookup.h"
#include "foundation/files/ZFilePath.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFileManager.h"
#include "platform/storage/ObjBase.h"
#include "startup/TKXStartup.h"

// Runs the converter from start-up to exit. InitInstance prepares the profile, the window, the
// library and the texture table in turn, then either converts one course for the print-to command
// line and ends, or goes on to the interactive program. Command line and dropped files meet in
// ConvertFile, which opens the course as a document and lets that document do the conversion. The
// settings are loaded at the start, changed in memory by the preferences and written back in
// ExitInstance.
BEGIN_MESSAGE_MAP(CConvertApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_APP_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_EXPORT_GFX, OnExportGfx)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {

// {3E9D3A40-CA33-11D2-9AA1-00104B984C91}: the one category that reaches "Converter.log".
const GUID kLogINI = {0x3E9D3A40, 0xCA33, 0x11D2, {0x9A, 0xA1, 0x00, 0x10, 0x4B, 0x98, 0x4C, 0x91}};

}  // namespace

CConvertApp::CConvertApp() : CWinApp(nullptr)
{
    m_settings.m_nCourseDataCodec = 1;
    m_settings.SetDirty(FALSE);
}

CConvertApp::~CConvertApp() = default;

BOOL CConvertApp::InitInstance()
{
    // A failure of any step ends the start-up; the program then exits with 1.
    m_nExitCode = 1;
    if (FAILED(OleInitialize(nullptr))) {
        ShowResourceMessage(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    Enable3dControls();
    SetRegistryKey(IDS_PROFILE_KEY);
    // Has to come before the first profile access, so that settings are read and later saved under
    // the same profile name.
    ClearProfileName();
    LoadStdProfileSettings(4);
    m_settings.Init();
    RegisterDocTemplate();

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;

    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    frame->DragAcceptFiles();

    InitLibrary();
    // A damaged table is as good as a missing one: the message, then a clean end.
    BOOL table = FALSE;
    try {
        // The function shows the message itself when the table does not open; the handlers cover
        // only exceptions, so the user sees one message either way.
        table = LoadTextureObjectTable();
    } catch (CException* e) {
        e->Delete();
        ShowResourceMessage(IDS_NO_TXTROBJ);
    } catch (const std::exception&) {
        ShowResourceMessage(IDS_NO_TXTROBJ);
    }
    if (!table)
        return FALSE;

    CCommandLineInfo info;
    ParseCommandLine(info);
    // A command line without arguments parses as FileNew. The document class refuses new
    // documents, so the program starts with an empty frame instead.
    if (info.m_nShellCommand == CCommandLineInfo::FileNew)
        info.m_nShellCommand = CCommandLineInfo::FileNothing;

    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();

    // The print-to fields are borrowed for the two paths: "/pt a.kmx b.course" puts a.kmx in the
    // file name and b.course in the printer name.
    if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
        frame->ShowWindow(SW_MINIMIZE);
        // Without a source or a destination there is nothing to convert: say so.
        if (info.m_strFileName.IsEmpty() || info.m_strPrinterName.IsEmpty()) {
            AfxMessageBox("Usage: Converter /pt <source course .kmx> <destination .course>", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        ZFilePath source(info.m_strFileName, TKX_BASE_NONE);
        ZFilePath destination(info.m_strPrinterName, TKX_BASE_NONE);
        m_nExitCode = ConvertFile(source, destination) ? 0 : 1;
        // FALSE after a successful conversion too: it keeps the message loop from starting, and
        // the exit code tells the outcome.
        return FALSE;
    }
    m_nExitCode = 0;
    if (!ProcessShellCommand(info))
        return FALSE;
    return TRUE;
}

int CConvertApp::ExitInstance()
{
    ExitLibrary();
    FreeTextureObjectTable();
    m_settings.SaveIfDirty();
    delete m_pCmdInfo;
    m_pCmdInfo = nullptr;
    int code = CWinApp::ExitInstance();
    // A failure noted by this class wins over the base class's code, which counts only when
    // m_nExitCode is 0.
    return m_nExitCode != 0 ? m_nExitCode : code;
}

BOOL CConvertApp::InitLibrary()
{
    TKX_LibInit();
    TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
    TKX_SetLogFile("Converter.log");
    TKX_ClearLog("Converter.log");
    // Must precede the AddLogCategory call, or it would remove that category as well.
    TKX_RemoveLogCategories();
    TKX_ShowLogTag(FALSE);
    TKX_AddLogCategory(kLogINI, "INI");
    m_pStarFileManager = new ZStarFileManager;
    TKX_SetStarFileManager(m_pStarFileManager);
    return TRUE;
}

void CConvertApp::ExitLibrary()
{
    delete m_pStarFileManager;
    m_pStarFileManager = nullptr;
    TKX_SetStarFileManager(nullptr);
    TKX_LibTerm();
}

// Returns FALSE after a message when the table cannot be opened; exceptions from reading it pass
// to InitInstance.
BOOL CConvertApp::LoadTextureObjectTable()
{
    ETxtrObjLookup* table = ETxtrObjLookup::GetInstance();
    CString path = GetInstallDataPath() + "txtrobj.dat";
    if (!table->Open(path)) {
        ShowResourceMessage(IDS_NO_TXTROBJ);
        return FALSE;
    }
    return TRUE;
}

void CConvertApp::FreeTextureObjectTable() { ETxtrObjLookup::DeleteInstance(); }

void CConvertApp::RegisterDocTemplate()
{
    // The pointer is kept because ConvertFile asks this template whether a course is already open.
    m_pDocTemplate = new CMultiDocTemplate(IDR_KMXTYPE, RUNTIME_CLASS(CDocKelm), RUNTIME_CLASS(CChildFrame),
                                           RUNTIME_CLASS(CViewKelm));
    AddDocTemplate(m_pDocTemplate);
}

void CConvertApp::ClearProfileName()
{
    // The old name is released with free, so the new one comes from strdup and not from a literal.
    free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = strdup("");
}

BOOL CConvertApp::ConvertFile(const ZFilePath& source, const ZFilePath& destination)
{
    // A course the user has open stays open: only a document opened here is closed again.
    CString path = source.GetFullPath();
    CDocument* already = nullptr;
    if (m_pDocTemplate) {
        // Only yesAlreadyOpen makes the returned document count. For any other match the pointer
        // is cleared, so that the comparison at the end closes the document opened here.
        CDocTemplate::Confidence match = m_pDocTemplate->MatchDocType(path, already);
        if (match != CDocTemplate::yesAlreadyOpen)
            already = nullptr;
    }
    CDocument* doc = OpenDocumentFile(path);
    if (!doc)
        return FALSE;
    BOOL converted = FALSE;
    if (auto* course = dynamic_cast<CDocKelm*>(doc))
        converted = course->ConvertFileToHMOXPath(destination);
    // Closing destroys the document, so the result is taken before. A document of another class is
    // closed as well and reported as not converted.
    if (doc != already)
        doc->OnCloseDocument();
    return converted;
}

// The result goes to the installed courses folder under the source's title, without asking: a
// dropped "Pine.kmx" becomes "Pine.course" there.
BOOL CConvertApp::ConvertDroppedFile(const CString& path)
{
    ZFilePath source(path, TKX_BASE_NONE);
    ZFilePath destination(GetInstallCoursesPath() + source.GetFileTitle() + ".course", TKX_BASE_NONE);
    return ConvertFile(source, destination);
}

void CConvertApp::ShowMessage(UINT stringId) { ShowResourceMessage(stringId); }

void CConvertApp::SaveWindowPlacement(CWnd* window, const CString& name)
{
    CWndPlacement placement;
    placement.Save(name, window);
}

BOOL CConvertApp::RestoreWindowPlacement(CWnd* window, const CString& name)
{
    CWndPlacement placement;
    return placement.Restore(name, window);
}

void CConvertApp::SaveFramePlacement(CWnd* child)
{
    CWnd* parent = child ? child->GetParent() : nullptr;
    if (!parent)
        return;
    CString title;
    // The parent's current title is the key of the stored placement, so saving and restoring match
    // only while the title is the same.
    parent->GetWindowText(title);
    SaveWindowPlacement(parent, title);
}

BOOL CConvertApp::RestoreFramePlacement(CWnd* child)
{
    CWnd* parent = child ? child->GetParent() : nullptr;
    if (!parent)
        return FALSE;
    CString title;
    parent->GetWindowText(title);
    return RestoreWindowPlacement(parent, title);
}

void CConvertApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CConvertApp::OnPreferences()
{
    CPropertySheet sheet("Preferences");
    CPropPageAppPrefs page;
    page.m_nCourseDataCodec = m_settings.m_nCourseDataCodec;
    sheet.AddPage(&page);
    if (sheet.DoModal() != IDOK)
        return;
    // OK without a choice keeps the coding as it was.
    if (page.m_nCourseDataCodec < 0)
        return;
    m_settings.m_nCourseDataCodec = page.m_nCourseDataCodec;
    // Only marked here; ExitInstance does the saving. A conversion started before that already
    // uses the new coding, as it reads m_settings directly.
    m_settings.SetDirty(TRUE);
}
