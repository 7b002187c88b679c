// Document templates: the document string, the shared menu and accelerators, new documents and
// frames, finding an open document, and opening a file or a new document in a new frame.
#include "platform/ui/mfc/DocTemplate.h"

#include <algorithm>

#include "platform/ui/app/RecentFileList.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/resources/WinResources.h"

// Templates tie a menu, accelerators and a document string to three run-time classes and open
// documents from them. CMultiDocTemplate::OpenDocumentFile drives the work: it creates the
// document, which enters m_docList, then a frame holding its view, then starts or loads the
// content, and last makes the frame's initial update. Searching, saving and closing in the base
// class walk the documents through the virtual GetFirstDocPosition and GetNextDoc, which the
// derived class answers from its list. Document and template refer to each other, so AddDocument
// and RemoveDocument keep both directions in step.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // A string that is already filled is kept, so repeated calls, such as the one from
    // CDocManager::AddDocTemplate, do not load again.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    // The enumerators count from 0 in field order, so filterExt asks for field 4. A field that
    // exists but is empty still gives TRUE, which is why callers test IsEmpty as well.
    return AfxExtractSubString(out, m_strDocStrings, static_cast<int>(index));
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR path, CDocument*& match)
{
    match = nullptr;
    if (!path)
        return noAttempt;
    // A file that is open already is that document (paths compared without regard to case).
    CString full = tkx::app::FullPath(path);
    // Stored path names are compared with the full path, so a relative spelling of an open file is
    // still found.
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(full) == 0) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    // The extension field is compared with its dot: ".txt" matches "A.TXT". Without a match the
    // answer is yesAttemptForeign, so CDocManager, which replaces its choice only for a higher
    // value, falls back on the first template in its list.
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        const char* dot = std::strrchr(path, '.');
        if (dot && CString(dot).CompareNoCase(ext) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    // A document that has meanwhile been given to another template keeps that link.
    if (doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    // The run-time class may make something that is not a document; the cast then gives null and
    // the object is freed here.
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    // This is a virtual call, so a CMultiDocTemplate also lists the document; the caller need not
    // add it.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    // The context carries the view class and document through LoadFrame to
    // CFrameWnd::OnCreateClient, where the view is made.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // A frame that fails to load deletes itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    // The first refusal ends the walk, leaving later documents unasked; documents saved before it
    // stay saved.
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Each close removes the document from the list, so the first one is taken each time.
    for (;;) {
        // Positions are indexes, so walking on after a removal would skip an entry: with three
        // documents, removing the first moves the third to index 2.
        POSITION pos = GetFirstDocPosition();
        CDocument* doc = pos ? GetNextDoc(pos) : nullptr;
        if (!doc)
            break;
        doc->OnCloseDocument();
        // Only the pointer value is compared, since the document may be deleted by now. Without
        // the removal a surviving document would keep this loop running forever.
        POSITION again = GetFirstDocPosition();
        if (again && GetNextDoc(again) == doc)
            RemoveDocument(doc);  // a document that outlived its close
    }
}

// ---- CMultiDocTemplate ---------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
    // Virtual dispatch does not reach classes derived further during construction; the qualified
    // name says which version runs.
    CMultiDocTemplate::LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents that outlive the template must not keep a pointer to it.
    for (CDocument* doc : m_docList)
        doc->m_pDocTemplate = nullptr;
    if (m_hMenuShared && ::IsMenu(m_hMenuShared))
        ::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    if (!m_hMenuShared)
        m_hMenuShared = ::LoadMenuA(nullptr, MAKEINTRESOURCEA(m_nIDResource));
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(m_nIDResource));
}

void CMultiDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_docList.push_back(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const
{
    // Positions are one-based indexes, null being the end. With two documents, 1 yields the first
    // and moves on to 2, which yields the second and becomes null.
    auto index = reinterpret_cast<uintptr_t>(position);
    if (index == 0 || index > m_docList.size()) {
        position = nullptr;
        return nullptr;
    }
    CDocument* doc = m_docList[index - 1];
    position = index < m_docList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name;
    if (GetDocString(name, docName) && !name.IsEmpty()) {
        char number[16];
        // A document name "Sheet" with a count of 0 gives "Sheet1". The count rises only after
        // OnNewDocument succeeds, so a refused document's number is used again.
        std::snprintf(number, sizeof number, "%u", m_nUntitledCount + 1);
        name += number;
    } else {
        name = AfxFrameworkString(AFX_IDS_UNTITLED);
    }
    doc->SetTitle(name);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // kept if the frame fails
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // Restored before the failure test, so that on success closing the last frame can delete the
    // document as usual.
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        delete doc;
        return nullptr;
    }
    if (!path) {
        SetDefaultTitle(doc);
        if (!makeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            // The document said why, or chose to say nothing; its frame (and with it the
            // document) goes.
            frame->DestroyWindow();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // MatchDocType recognises open files by this name, so it is set only after the load has
        // succeeded.
        doc->SetPathName(path);
    }
    // Comes after the content is ready, because the views get WM_INITIALUPDATE from here.
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
