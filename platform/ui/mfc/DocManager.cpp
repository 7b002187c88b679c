// CDocManager: the templates, File New and File Open, the file dialog with the templates'
// filters, opening a path through the best template, saving and closing all documents, and
// the shell registration of the templates' file types.
#include "platform/ui/mfc/DocManager.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/mfc/WinApp.h"

CDocManager::~CDocManager()
{
    for (CDocTemplate* t : m_templateList)
        delete t;
}

void CDocManager::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (!docTemplate)
        return;
    docTemplate->LoadTemplate();
    m_templateList.push_back(docTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& position) const
{
    auto index = reinterpret_cast<uintptr_t>(position);
    if (index == 0 || index > m_templateList.size()) {
        position = nullptr;
        return nullptr;
    }
    CDocTemplate* t = m_templateList[index - 1];
    position = index < m_templateList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return t;
}

int CDocManager::GetDocumentCount() const
{
    int count = 0;
    for (CDocTemplate* t : m_templateList) {
        POSITION pos = t->GetFirstDocPosition();
        while (pos && t->GetNextDoc(pos))
            ++count;
    }
    return count;
}

void CDocManager::OnFileNew()
{
    // With one template there is nothing to choose; with several the first one is taken (a
    // choice dialog is not part of this framework).
    if (m_templateList.empty()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(name);
    else
        OpenDocumentFile(name);
}

namespace {

// "Name (*.ext)|*.ext|" of a template, nothing without a filter.
void AppendFilter(CString& filter, CDocTemplate* t, CString* defaultExt)
{
    CString name, ext;
    if (!t->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty() ||
        !t->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty())
        return;
    if (defaultExt && defaultExt->IsEmpty())
        *defaultExt = ext.Mid(ext[0] == '.' ? 1 : 0);
    filter += name + "|*" + (ext[0] == '.' ? ext : CString(".") + ext) + "|";
}

}  // namespace

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                   CDocTemplate* docTemplate)
{
    CString filter, defaultExt;
    if (docTemplate) {
        AppendFilter(filter, docTemplate, &defaultExt);
    } else {
        for (CDocTemplate* t : m_templateList)
            AppendFilter(filter, t, &defaultExt);
    }
    filter += AfxFrameworkString(AFX_IDS_ALLFILTER) + "|*.*||";
    CString title = AfxFrameworkString(titleId);
    CFileDialog dialog(openFileDialog, openFileDialog ? nullptr : (defaultExt.IsEmpty() ? nullptr : static_cast<LPCSTR>(defaultExt)),
                       fileName.IsEmpty() ? nullptr : static_cast<LPCSTR>(fileName), flags, filter, AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

CDocument* CDocManager::OpenDocumentFile(LPCSTR path)
{
    if (!path || !*path)
        return nullptr;
    // The template that suits the path best; an open document of the path is that document.
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* t : m_templateList) {
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(path, match);
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
        if (c == CDocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // Its frame comes to the front.
        POSITION pos = open->GetFirstViewPosition();
        if (CView* view = pos ? open->GetNextView(pos) : nullptr)
            if (CFrameWnd* frame = view->GetParentFrame()) {
                frame->ActivateFrame();
                if (CFrameWnd* top = frame->GetParentFrame())
                    top->ActivateFrame();
            }
        return open;
    }
    if (!best)
        return nullptr;
    return best->OpenDocumentFile(tkx::app::FullPath(path));
}

BOOL CDocManager::SaveAllModified()
{
    for (CDocTemplate* t : m_templateList)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* t : m_templateList)
        t->CloseAllDocuments(endSession);
}

void CDocManager::RegisterShellFileTypes(BOOL compat)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    int icon = 1;  // the program's icon is 0, each template's document icon follows
    for (CDocTemplate* t : m_templateList)
        app->RegisterShellFileType(t->m_strDocStrings, icon++, compat);
}

void CDocManager::UnregisterShellFileTypes()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (CDocTemplate* t : m_templateList)
        app->UnregisterShellFileType(t->m_strDocStrings);
}
