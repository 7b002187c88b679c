// CView, the framework's view: a child window of a frame that shows its document, paints
// through OnDraw, routes commands to itself and then its document, and joins and leaves its
// document with its window.
#pragma once

#include "platform/ui/mfc/Frame.h"

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, void* printInfo = nullptr);
    // Called once the frame and document are ready: OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // A change of the document: the default repaints the whole view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void PostNcDestroy() override;  // a view deletes itself

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    afx_msg LRESULT OnMouseActivateMessage(WPARAM wParam, LPARAM lParam);

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    DECLARE_MESSAGE_MAP()
};
