// CDocument: titles and paths, views, opening and saving through CArchive, the save question,
// closing the document's frames; the framework's own prompts for document errors.
#include "platform/ui/mfc/Doc.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "platform/base/WinBase.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/app/RecentFileList.h"
#include "platform/ui/mfc/DocTemplate.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/resources/WinResources.h"

// Runs a document's life from load to close: commands arrive through OnCmdMsg and the message map,
// file work goes through OnOpenDocument and OnSaveDocument, and the view list decides when the
// document ends. Both file routines wrap a CFile in a CArchive, let Serialize move the data, and
// turn a caught exception into one message box and a FALSE result. Adding or removing a view
// renumbers the frames, and losing the last one closes the document. With m_bAutoDelete set,
// closing deletes the object, so callers must not touch it afterwards.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

// ---- The framework's prompts -----------------------------------------------------------------

CString AfxFrameworkString(UINT id)
{
    // A string resource of the program wins over the built-in English text, so a program can
    // translate or reword a prompt by defining the same id. An id known to neither gives back the
    // text as LoadString left it.
    CString text;
    if (text.LoadString(id))
        return text;
    switch (id) {
    case AFX_IDS_UNTITLED: return "Untitled";
    case AFX_IDS_SAVEFILE: return "Save As";
    case AFX_IDS_SAVEFILECOPY: return "Save As";
    case AFX_IDS_OPENFILE: return "Open";
    case AFX_IDS_ALLFILTER: return "All Files (*.*)";
    case AFX_IDP_FAILED_TO_OPEN_DOC: return "Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC: return "Failed to save document.";
    case AFX_IDP_ASK_TO_SAVE: return "Save changes to %1?";
    case AFX_IDP_FAILED_TO_CREATE_DOC: return "Failed to create empty document.";
    case AFX_IDP_FAILED_INVALID_FORMAT: return "Unexpected file format.";
    case AFX_IDS_IDLEMESSAGE: return "Ready";
    default: return text;
    }
}

CString AfxFormatString1(UINT id, LPCSTR argument)
{
    CString text = AfxFrameworkString(id);
    // Just the first "%1" is replaced, and the argument is not scanned again, so a file name
    // containing "%1" stays intact. For "Save changes to %1?" and "a.txt", at is 16; Left(16) and
    // Mid(18) give "Save changes to a.txt?".
    int at = text.Find("%1");
    if (at >= 0)
        text = text.Left(at) + (argument ? argument : "") + text.Mid(at + 2);
    return text;
}


namespace {

// The name part of a path (either separator).
CString FileNameOf(const CString& path)
{
    // ReverseFind gives -1 for a missing separator, so the maximum is the last separator of either
    // kind. In "C:\dir/a.txt" they sit at 2 and 6, and Mid(7) gives "a.txt"; a path ending in a
    // separator gives an empty name.
    int cut = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return cut >= 0 ? path.Mid(cut + 1) : path;
}

}  // namespace

// ---- Titles, paths and views ---------------------------------------------------------------

CDocument::~CDocument()
{
    // The views are not destroyed here; they just lose their pointer to this object, which would
    // otherwise dangle.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title ? title : "";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR path, BOOL addToMRU)
{
    // The full path is stored first because both the title and the recent-file entry are taken
    // from it. A null path counts as empty.
    m_strPathName = tkx::app::FullPath(path ? path : "");
    SetTitle(FileNameOf(m_strPathName));
    if (addToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    // A null view or one already listed is ignored, so a view appears at most once and a single
    // RemoveView is enough to take it out.
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    // The back pointer must be cleared before OnChangedViewList, which may delete this document
    // when the list has become empty. After removing the last view a caller must not use the
    // document.
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the index of the next view plus one.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& position) const
{
    // With two views, position 1 returns view 0 and becomes 2, then position 2 returns view 1 and
    // becomes null, which ends the walk. A position beyond the list, as after a removal, also
    // gives null.
    auto index = reinterpret_cast<uintptr_t>(position);
    if (index == 0 || index > m_viewList.size()) {
        position = nullptr;
        return nullptr;
    }
    CView* view = m_viewList[index - 1];
    position = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Iterates over a copy because an OnUpdate that adds or removes views would invalidate
    // iterators of the member list. The sender is skipped, as it made the change; a null sender
    // updates every view.
    std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

void CDocument::OnChangedViewList()
{
    // The last view gone takes the document with it.
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        // Nothing may follow the close here, since the object may already be deleted.
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // Collects distinct frames, so one holding several views counts once; views without a window
    // or not visible are left out. A lone frame gets number 0, while two frames get 1 and 2 in
    // view order.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList) {
        if (!view->m_hWnd || !view->IsWindowVisible())
            continue;
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    int number = 1;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = frames.size() == 1 ? 0 : number++;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

// ---- Opening, saving, closing --------------------------------------------------------------

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

CFile* CDocument::GetFile(LPCSTR path, UINT flags, CFileException* error)
{
    // The caller owns the returned file and hands it back through ReleaseFile. On failure the
    // result is null and the reason is in `error`.
    auto* file = new CFile;
    if (!file->Open(path, flags, error)) {
        delete file;
        return nullptr;
    }
    return file;
}

void CDocument::ReleaseFile(CFile* file, BOOL abort)
{
    if (!file)
        return;
    if (abort) {
        file->Abort();
    } else {
        // Close can throw, for example when buffered data cannot be written, so the object is
        // freed before the exception goes on to the caller.
        try {
            file->Close();
        } catch (CException* e) {
            delete file;
            throw e;
        }
    }
    delete file;
}

BOOL CDocument::OnOpenDocument(LPCSTR path)
{
    CFileException error;
    CFile* file = GetFile(path, CFile::modeRead | CFile::shareDenyWrite, &error);
    if (!file) {
        ReportSaveLoadException(path, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);  // dirty while it is read
    // Kept outside the block so the archive is destroyed before the file it refers to is released,
    // and the error is reported only after both are finished.
    CException* failure = nullptr;
    {
        CArchive ar(file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        try {
            CWaitCursor wait;
            // An empty file skips Serialize, which would otherwise hit the end of the file at its
            // first read; it opens as an empty document.
            if (file->GetLength() != 0)
                Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            failure = e;
            ar.Abort();
        }
    }
    ReleaseFile(file, failure != nullptr);
    if (failure) {
        // Serialize may have filled some members before it failed, so the partial contents are
        // dropped.
        DeleteContents();
        ReportSaveLoadException(path, failure, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        failure->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path)
{
    // Written to a new file beside the old one and renamed over it only when complete, so a
    // failed save leaves the old file as it was.
    CString target = path ? path : "";
    // Being in the same directory keeps the rename within one file system. Saving "a.txt" writes
    // "a.txt.~save", and modeCreate truncates a leftover of that name.
    CString temporary = target + ".~save";
    CFileException error;
    CFile* file = GetFile(temporary, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error);
    if (!file) {
        // The message should name the file the user chose, not the temporary one.
        error.m_strFileName = target;
        ReportSaveLoadException(target, &error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CException* failure = nullptr;
    {
        CArchive ar(file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        try {
            CWaitCursor wait;
            Serialize(ar);
            ar.Close();
        } catch (CException* e) {
            failure = e;
            ar.Abort();
        }
    }
    if (!failure) {
        try {
            ReleaseFile(file, FALSE);
            file = nullptr;
            CFile::Rename(temporary, target);
        } catch (CException* e) {
            failure = e;
        }
    }
    if (failure) {
        if (file)
            ReleaseFile(file, TRUE);
        // The temporary file may not be removable; that second exception is discarded so the
        // original failure is the one reported.
        try {
            CFile::Remove(temporary);
        } catch (CException* e) {
            e->Delete();
        }
        ReportSaveLoadException(target, failure, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        failure->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Shows one message and does not delete `e`: callers pass a local object as well as a caught one,
// so freeing it stays with them. Malformed archive data selects the invalid-format prompt, a file
// error uses its own message, and anything else falls back to the default prompt.
void CDocument::ReportSaveLoadException(LPCSTR path, CException* e, BOOL saving, UINT defaultPromptId)
{
    UINT promptId = defaultPromptId;
    CString prompt;
    if (e) {
        if (e->IsKindOf(RUNTIME_CLASS(CUserException)))
            return;  // reported already
        if (auto* archive = dynamic_cast<CArchiveException*>(e)) {
            switch (archive->m_cause) {
            case CArchiveException::badSchema:
            case CArchiveException::badClass:
            case CArchiveException::badIndex:
            case CArchiveException::endOfFile:
                promptId = AFX_IDP_FAILED_INVALID_FORMAT;
                break;
            default:
                break;
            }
        } else if (auto* file = dynamic_cast<CFileException*>(e)) {
            // The file's own message names the file.
            if (file->m_strFileName.IsEmpty())
                file->m_strFileName = path ? path : "";
            char text[512] = {};
            if (e->GetErrorMessage(text, sizeof text) && text[0])
                prompt = text;
        }
    }
    (void)saving;
    if (prompt.IsEmpty())
        prompt = AfxFormatString1(promptId, FileNameOf(path ? path : ""));
    AfxMessageBox(static_cast<LPCSTR>(prompt), MB_ICONEXCLAMATION, 0);
}

void CDocument::OnCloseDocument()
{
    // The frames go first; the document must outlive them, so it is not deleted by its last
    // view leaving meanwhile.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // Ensures that each pass removes the front view, without which the loop would never end.
        // Destroying one frame may take several views out at once, so the list is read afresh
        // every time.
        if (!m_viewList.empty() && m_viewList.front() == view)
            RemoveView(view);  // a view that outlived its window
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    // TRUE means the caller may go on. Answering No also gives TRUE and leaves the modified flag
    // set, while Yes gives the result of the save, so cancelling the file name prompt or a failed
    // write stops the close too.
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.IsEmpty())
        name = AfxFrameworkString(AFX_IDS_UNTITLED);
    switch (AfxMessageBox(static_cast<LPCSTR>(AfxFormatString1(AFX_IDP_ASK_TO_SAVE, name)), MB_YESNOCANCEL, 0)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Another frame still showing the document keeps it; the last one asks.
    for (CView* view : m_viewList) {
        CFrameWnd* other = view->GetParentFrame();
        if (other && other != frame)
            return TRUE;
    }
    return SaveModified();
}

BOOL CDocument::DoFileSave()
{
    // A document without a file, or whose file may not be written, asks for a name.
    if (m_strPathName.IsEmpty() || (::access(m_strPathName, F_OK) == 0 && ::access(m_strPathName, W_OK) != 0))
        return DoSave(nullptr);
    // A path whose file no longer exists also comes here, and the save creates it again.
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCSTR path, BOOL replace)
{
    CString name = path ? path : "";
    if (name.IsEmpty()) {
        name = m_strPathName;
        if (replace && name.IsEmpty()) {
            // The title up to a character a file name should not have, with the template's extension.
            name = m_strTitle;
            // The title "Report 1/2" is cut at index 6 to "Report", and a template extension of
            // ".txt" makes the suggestion "Report.txt".
            int bad = name.FindOneOf(" #%;/\\");
            if (bad >= 0)
                name = name.Left(bad);
            CString ext;
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
                name += ext;
        }
        // The prompt takes `name` as its suggestion and puts the choice back into it. Without an
        // application object nobody can be asked, so the save is given up.
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(name))
        return FALSE;
    // Done only after a successful write, so a failed save keeps the old path and title. It also
    // enters the file in the recent-file list by SetPathName's default.
    if (replace)
        SetPathName(name);
    return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The document's own map, then its template's.
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // Must stay the last step, since closing may delete this document.
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }
