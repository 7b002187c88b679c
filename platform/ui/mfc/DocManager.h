// CDocManager: the application's document templates (owned), File New and File Open with the
// templates' filters, opening a path through the template that suits it best, and saving or
// closing every document; the shell registration of the templates' file types.
#pragma once

#include <vector>

#include "platform/ui/mfc/DocTemplate.h"

class CDocManager : public CObject {
public:
    CDocManager() = default;
    ~CDocManager() override;  // deletes the templates

    virtual void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    int GetDocumentCount() const;
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // The open or save dialog; FALSE when cancelled. `docTemplate` null: every template's filter.
    virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* docTemplate);
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    virtual void RegisterShellFileTypes(BOOL compat);
    virtual void UnregisterShellFileTypes();

    std::vector<CDocTemplate*> m_templateList;
};
