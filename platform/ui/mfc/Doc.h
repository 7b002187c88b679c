// CDocument, the framework's document: its title and path, the modified flag, the views that
// show it, opening and saving through CArchive and Serialize, the save question before closing,
// and closing every frame that shows it.
#pragma once

#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/ui/mfc/Dialog.h"
#include "platform/ui/mfc/Frame.h"

#include "platform/afx/Collections.h"

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // The full path; its file name becomes the title; `addToMRU` puts it in the recent-file list.
    virtual void SetPathName(LPCSTR path, BOOL addToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    // Numbers the frames (":1", ":2") when more than one shows the document, and retitles them.
    virtual void UpdateFrameCounts();

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual BOOL OnSaveDocument(LPCSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void PreCloseFrame(CFrameWnd*) {}
    virtual HACCEL GetDefaultAccelerator() { return nullptr; }
    virtual void ReportSaveLoadException(LPCSTR path, CException* e, BOOL saving, UINT defaultPromptId);
    virtual CFile* GetFile(LPCSTR path, UINT flags, CFileException* error);
    virtual void ReleaseFile(CFile* file, BOOL abort);

    BOOL DoFileSave();
    // Saves under `path`, or asks for a name first (null path); `replace` makes it the
    // document's path.
    virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};

// The framework's prompts for document errors, with "%1" for the file's title.
#define AFX_IDS_UNTITLED 0xF000
#define AFX_IDS_SAVEFILE 0xF001
#define AFX_IDS_SAVEFILECOPY 0xF002
#define AFX_IDS_OPENFILE 0xF006
#define AFX_IDS_ALLFILTER 0xF007
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102
#define AFX_IDP_ASK_TO_SAVE 0xF103
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104
#define AFX_IDP_FAILED_INVALID_FORMAT 0xF10A
// The prompt's text: the program's string resource when it has one, else the framework's own.
CString AfxFrameworkString(UINT id);
// `text` with "%1" replaced by `argument`.
CString AfxFormatString1(UINT id, LPCSTR argument);
