// The course document: opening a course, converting it into a newer-edition course file with
// its progress dialog, and the height-map export.
#include "converter/DocKelm.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "converter/AppErrors.h"
#include "converter/ConvertApp.h"
#include "converter/InstallPaths.h"
#include "converter/ProgressDlg.h"
#include "converter/Resource.h"
#include "course/info/EPartCourseInfo.h"
#include "course/store/ECourseStoreManagerKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/writer/ECourseConversion.h"
#include "course/writer/EFileCourse.h"
#include "foundation/files/ZFilePath.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/TKXStorage.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/palette/ZPalette.h"
#include "platform/storage/ObjBase.h"

// Opens a course read-only and turns it into other files. OpenCourse builds the store that the
// other operations read from, and they do nothing without one. A conversion first writes the whole
// course into a temporary star file, commits it, then copies that into a transacted destination,
// so an error while converting never touches the destination. The menu command and the
// application's batch conversions share this path. The height-map export reads the terrain of each
// hole and saves it as a grey bitmap.
IMPLEMENT_DYNCREATE(CDocKelm, CDocument)

BEGIN_MESSAGE_MAP(CDocKelm, CDocument)
    ON_COMMAND(ID_FILE_SAVE_AS_PLAYABLE, OnSaveAsHMOPlayable)
    ON_COMMAND(ID_EXPORT_HEIGHT_MAPS, OnExportHeightMaps)
    ON_COMMAND(ID_TEST_IT, OnNothing)
    ON_COMMAND(ID_SELECT_HOLE, OnNothing)
    ON_COMMAND(ID_DUMP_TEXTURE_USAGE, OnNothing)
    ON_COMMAND(ID_DUMP_CATALOGS, OnNothing)
    // The course is never written: saving is unavailable while a course is active.
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateSave)
END_MESSAGE_MAP()

namespace {

const char kStars[] = "***********************************************************\n";

// The progress dialog as the conversion's watcher.
class DialogProgress : public EConversionProgress {
public:
    explicit DialogProgress(CProgressDlg& dialog) : dialog_(dialog) {}
    void SetPrompt(const char* text) override { dialog_.SetPrompt(text); }
    void Step() override { dialog_.StepIt(); }
    void Repaint() override
    {
        // The watcher can be called while the dialog has no window, and then there is nothing to
        // repaint.
        if (dialog_.m_hWnd)
            dialog_.UpdateWindow();
    }

private:
    // Not owned: the dialog must outlive the watcher, which here lives only for a single write
    // call.
    CProgressDlg& dialog_;
};

// A failed copy or commit of a star file as the user hears of it.
CAppException* StorageFailure(HRESULT hr)
{
    // A full disk gets its own resource text. The cast selects the constructor that takes a string
    // id.
    if (hr == STG_E_MEDIUMFULL)
        return new CAppException(static_cast<UINT>(IDS_DISK_FULL));
    CString text;
    // An access-denied result, for example, reads "Error <0x80030005>: Failed to Complete Copy".
    text.Format("Error <0x%x>: Failed to Complete Copy", static_cast<unsigned>(hr));
    return new CAppException(text);
}

// Logs the exception, shows it and deletes it, so a caller must not use the pointer afterwards.
void Report(CException* e, const char* context)
{
    TKX_LogException(0, &TKX_LOG_DEF, e, context);
    e->ReportError(MB_OK);
    e->Delete();
}

}  // namespace

CDocKelm::~CDocKelm() { delete m_pCourseStore; }

BOOL CDocKelm::OnNewDocument()
{
    CDocument::OnNewDocument();
    // FALSE refuses the document: courses can only be opened, not created.
    return FALSE;
}

BOOL CDocKelm::OnOpenDocument(LPCSTR path) { return OpenCourse(path ? path : ""); }

BOOL CDocKelm::OpenCourse(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    TKX_LogBoldColor3(1, &GUID_LogINI, "%s", kStars);
    TKX_LogBoldColor3(1, &GUID_LogINI, "Opening course file: %s.\n", static_cast<const char*>(path));
    try {
        // The new store is complete before the old one is deleted. If its constructor throws, the
        // document keeps the course it had.
        auto* store = new ECourseStoreManagerKelm(ZFilePath(path, TKX_BASE_NONE));
        delete m_pCourseStore;
        m_pCourseStore = store;
        return TRUE;
    } catch (CException* e) {
        TKX_LogException(0, &TKX_LOG_DEF, e, "CDocKelm::OpenCourse");
        e->Delete();
        ShowResourceMessage(IDS_NOT_A_COURSE);
        return FALSE;
    } catch (...) {
        TKX_LogError(0, &TKX_LOG_DEF, "CDocKelm::OpenCourse: Unknown Exeption!");
        return FALSE;
    }
}

void CDocKelm::SetFrameTitle(CView* view, const CString& text)
{
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame)
        return;
    CString title = GetTitle();
    // "Pine.kmx" with the text "Hole 3" gives "Pine : Hole 3". A dot in first place is kept, as
    // cutting there would leave no title.
    int dot = title.ReverseFind('.');
    if (dot > 0)
        title = title.Left(dot);
    frame->SetWindowText(title + " : " + text);
}

void CDocKelm::OnUpdateSave(CCmdUI* ui) { ui->Enable(FALSE); }

BOOL CDocKelm::IsFileOfOpenCourse(const CString& path)
{
    std::error_code ec;
    const std::filesystem::path target(static_cast<const char*>(path));
    // A file that does not exist yet cannot belong to an open course, so most new destinations are
    // settled here.
    if (!std::filesystem::exists(target, ec))
        return FALSE;
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    // Goes through the documents of all templates, not just this one, because the destination may
    // belong to another course that is open.
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;) {
            auto* doc = dynamic_cast<CDocKelm*>(docTemplate->GetNextDoc(d));
            if (!doc || !doc->m_pCourseStore)
                continue;
            ECourseStoreManagerKelm& store = *doc->m_pCourseStore;
            const ZFilePath& course = store.GetCoursePath();
            std::vector<CString> files{course.GetFullPath(),
                                       course.GetDriveDirectory(FALSE) + course.GetFileTitle() + ".INI"};
            // Tries every hole number up to 99 whatever the course's real count; paths without a
            // file simply do not match below.
            for (int hole = 1; hole <= 99; ++hole)
                files.push_back(store.GetHolePath(hole).GetFullPath());
            // Compares the files themselves and not their names, so another spelling of the path
            // or a link to the same file is still found.
            for (const CString& file : files)
                if (std::filesystem::equivalent(target, std::filesystem::path(static_cast<const char*>(file)), ec))
                    return TRUE;
        }
    }
    return FALSE;
}

void CDocKelm::OnSaveAsHMOPlayable()
{
    ZFilePath source(GetPathName(), TKX_BASE_NONE);
    CString proposed = GetInstallCoursesPath() + source.GetFileTitle() + ".course";
    // The question about overwriting is asked here, since the conversion itself replaces an
    // existing file without asking.
    CFileDialog dialog(FALSE, nullptr, proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       "KVHMO Course (*.course)|*.course|All files(*.*)|*.*||");
    if (dialog.DoModal() != IDOK)
        return;
    ConvertFileToHMOX(dialog.GetPathName());
}

BOOL CDocKelm::ConvertFileToHMOXPath(const ZFilePath& destination) { return ConvertFileToHMOX(destination.GetFullPath()); }

void CDocKelm::BeginConvertProgress(CProgressDlg& dialog, const CString&)
{
    // Relies on the store being there, which ConvertFileToHMOX has checked before the call.
    EPartCourseInfo info;
    m_pCourseStore->GetCourseInfo(info);
    const bool custom = m_pCourseStore->HasCustomData();
    dialog.SetPrompt("Writing...Course Info");
    // One step per hole, one for the course info, one for custom data if present, and two more. A
    // course of 18 holes with custom data gives 18 + 1 + 1 + 2 = 22.
    dialog.m_nUpper = info.m_nNumHoles + 1 + (custom ? 1 : 0) + 2;
    dialog.Create(IDD_PROGRESS, nullptr);
    CString title;
    title.Format("Converting '%s' to KVHMO game format...",
                 static_cast<const char*>(ZFilePath(GetPathName(), TKX_BASE_NONE).GetFileName()));
    dialog.SetWindowText(title);
    dialog.ShowWindow(SW_SHOWNORMAL);
    dialog.UpdateWindow();
}

void CDocKelm::WriteConvertedCourseData(EFileCourse& writer, CProgressDlg& dialog)
{
    DialogProgress progress(dialog);
    ECourseWriteCourseData(*m_pCourseStore, writer, &progress);
}

void CDocKelm::WriteConvertedHole(EFileCourse& writer, int hole) { ECourseWriteHole(*m_pCourseStore, writer, hole); }

void CDocKelm::WriteConvertedCustomData(EFileCourse& writer, CProgressDlg& dialog)
{
    DialogProgress progress(dialog);
    ECourseWriteCustomData(*m_pCourseStore, writer, &progress);
}

// Returns TRUE only after the destination is committed. Failures are shown to the user on the way,
// so callers need only the result.
BOOL CDocKelm::ConvertFileToHMOX(const CString& destination)
{
    if (!m_pCourseStore)
        return FALSE;
    // Writing over the course being read, or any file of an open course, would destroy it.
    if (IsFileOfOpenCourse(destination)) {
        CString text;
        text.Format("The destination \"%s\" is a file of an open course. Nothing was converted.",
                    static_cast<const char*>(destination));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    TKX_LogBoldColor2(1, &GUID_LogINI, "Converting course data to HMO format...\n");
    // Every way out below has to call EndWaitCursor to balance this.
    BeginWaitCursor();
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();

    IStorage* temporary = nullptr;
    try {
        temporary = TKX_CreateStorageFile("", 0);
    } catch (CException* e) {
        Report(e, "CDocKelm::ConvertFileToHMOX - TKX_CreateStorageFile(1)");
        EndWaitCursor();
        return FALSE;
    }
    // The writer holds the temporary file; it vanishes when the writer goes.
    auto writer = std::make_unique<EFileCourse>(temporary);
    // Gives up the local reference; from here the writer alone decides how long the temporary file
    // lives.
    temporary->Release();
    CProgressDlg dialog(nullptr);
    BOOL converted = FALSE;
    try {
        BeginConvertProgress(dialog, destination);
        const CConvertApp* app = dynamic_cast<CConvertApp*>(AfxGetApp());
        // Has to be set before any course data is written. Without the converter's application
        // object the coding falls back to 1, the same as the setting's default.
        ECourseSetWriterCoding(*writer, app ? app->m_settings.m_nCourseDataCodec : 1);
        WriteConvertedCourseData(*writer, dialog);
        const HRESULT committed = writer->GetRoot()->Commit(STGC_DEFAULT);
        // Thrown so that a failed commit takes the same clean-up path as an exception from the
        // writing.
        if (FAILED(committed))
            throw StorageFailure(committed);
    } catch (CException* e) {
        Report(e, "CDocKelm::ConvertFileToHMOX - WriteConvertedCourseData");
        writer.reset();
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
        EndWaitCursor();
        return FALSE;
    }

    dialog.SetPrompt("Optimizing...");
    IStorage* target = nullptr;
    try {
        // When this throws, target stays null; the copy is skipped and the common clean-up at the
        // end returns FALSE.
        target = TKX_CreateStorageFile(destination, STGM_TRANSACTED);
    } catch (CException* e) {
        Report(e, "CDocKelm::ConvertFileToHMOX - TKX_CreateStorageFile(2)");
    }
    if (target) {
        HRESULT hr = writer->GetRoot()->CopyTo(0, nullptr, nullptr, target);
        // Commits only a complete copy, and hr keeps whichever of the two steps failed.
        if (SUCCEEDED(hr))
            hr = target->Commit(STGC_DEFAULT);
        // Released uncommitted after a failed copy: the destination is not written.
        target->Release();
        // The target is already released here, so the file is not held open while the message box
        // waits.
        if (FAILED(hr)) {
            Report(StorageFailure(hr), "CDocKelm::ConvertFileToHMOX - CopyTo");
        } else {
            dialog.StepIt();
            dialog.UpdateWindow();
            dialog.DestroyWindow();
            TKX_LogBoldColor3(1, &GUID_LogINI, "Finished creating course file: %s.\n", static_cast<const char*>(destination));
            TKX_LogBoldColor3(1, &GUID_LogINI, "%s", kStars);
            converted = TRUE;
        }
    }
    writer.reset();
    // After a success the window is already gone; this closes it on the failure paths.
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    EndWaitCursor();
    return converted;
}

void CDocKelm::OnExportHeightMaps()
{
    if (!m_pCourseStore)
        return;
    EPartCourseInfo info;
    m_pCourseStore->GetCourseInfo(info);
    CFileDialog chooser(FALSE, nullptr, "multiple files", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                        "Image Files(*.bmp)|*.bmp|All files(*.*)|*.*||");
    if (chooser.DoModal() != IDOK)
        return;
    // Only the folder of the chosen path matters, because the file names are made from the hole
    // numbers.
    CString folder = ZFilePath(chooser.GetPathName(), TKX_BASE_NONE).GetDriveDirectory(FALSE);

    CWaitCursor wait;
    ZPalette grey;
    grey.CreateGray(TRUE);
    ZDIB dib;
    dib.Create(8, EHoleTerrain::kWidth, EHoleTerrain::kHeight, &grey);
    CProgressDlg dialog(nullptr);
    dialog.SetPrompt("Exporting hole height maps...");
    dialog.m_nLower = 1;
    // Keeps the range valid for a course that reports no holes.
    dialog.m_nUpper = std::max(1, static_cast<int>(info.m_nNumHoles));
    dialog.Create(IDD_PROGRESS, nullptr);
    dialog.ShowWindow(SW_SHOWNORMAL);
    dialog.UpdateWindow();

    std::vector<WORD> samples;
    for (int hole = 1; hole <= info.m_nNumHoles; ++hole) {
        EHoleTerrain terrain;
        try {
            m_pCourseStore->GetHoleTerrain(hole, terrain);
        } catch (CException* e) {
            TKX_LogException(0, &TKX_LOG_DEF, e, "CDocKelm::OnExportHeightMaps");
            e->Delete();
            ShowResourceMessage(IDS_NO_HOLE_TERRAIN);
            // A hole whose terrain cannot be read is reported and left out; the export goes on
            // with the next one.
            continue;
        }
        const int width = terrain.GetWidth(), height = terrain.GetHeight();
        samples.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        terrain.GetSamples(samples.data());
        // Both start at the opposite extreme, so the first sample replaces them.
        WORD least = 0xFFFF, greatest = 0;
        for (WORD s : samples) {
            least = std::min(least, s);
            greatest = std::max(greatest, s);
        }
        // Stretches the hole's own height range over the grey scale. With heights from 100 to 612
        // the scale is 0.5: 100 becomes 0, 356 becomes 128, and 612 becomes 256, which is capped
        // at 255 below. A flat hole would divide by zero, so it takes 1.0 and comes out as 0
        // throughout.
        const double scale = greatest > least ? 256.0 / (greatest - least) : 1.0;
        const LONG pitch = dib.GetPitch();
        BYTE* bits = dib.GetBits();
        // The smaller of terrain and bitmap size bounds both loops, so neither buffer is overrun
        // when they differ.
        for (int y = 0; y < std::min<int>(height, static_cast<int>(dib.GetHeight())); ++y) {
            // The bitmap is stored bottom-up: image row y is stored row height - 1 - y.
            BYTE* row = bits + static_cast<size_t>(dib.GetHeight() - 1 - y) * static_cast<size_t>(pitch);
            for (int x = 0; x < std::min<int>(width, static_cast<int>(dib.GetWidth())); ++x) {
                int grey = static_cast<int>((samples[static_cast<size_t>(y) * width + x] - least) * scale);
                row[x] = static_cast<BYTE>(std::min(grey, 255));
            }
        }
        CString name;
        // Hole 3 is saved as "HoleMap03.bmp" in the chosen folder.
        name.Format("%sHoleMap%02d.bmp", static_cast<const char*>(folder), hole);
        dib.Save(name);
        dialog.StepIt();
    }
    dialog.DestroyWindow();
}
