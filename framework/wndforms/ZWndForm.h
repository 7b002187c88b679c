// ZWndForm: a form that owns one real control window and keeps it in step with the form
// (creation at start, bounds, parking off-screen instead of hiding, id, font, colours,
// transparent painting); ZEditForm and ZWndListForm with their controls.
#pragma once

#include "framework/forms/ZIForm.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/ui/mfc/AfxCtrls.h"

// Form commands of the window forms.
enum : UINT {
    kWndFormContextMenu = 0x8000101,  // sender: the form's window; p1: screen point (x low word)
    kWndFormEnter = 0x8000107,        // Enter in an edit without ES_WANTRETURN
    kWndFormDrawItem = 0x8000120,     // p1: the DRAWITEMSTRUCT
    kWndFormMeasureItem = 0x8000121,  // p1: the MEASUREITEMSTRUCT
};

class ZWndForm : public ZIForm {
    DECLARE_SERIAL(ZWndForm)
public:
    // Bounds (0, 0, 50, 20), Arial 14, black on white.
    ZWndForm();
    ~ZWndForm() override;

    // Creates the control object and its window; TRUE on success. Nothing here.
    virtual BOOL CreateWindowObject(const RECT* rect);
    // After creation: the form's id as the control id, and the font.
    virtual BOOL ApplyWindowSettings();
    // Brings the window's visibility in line with the form's (shown, or parked); FALSE when
    // there was nothing to do.
    virtual BOOL UpdateWindowVisibility();

    void SetSize(LONG cx, LONG cy) override;
    void PreStop() override;
    void Stop() override;
    void Start() override;
    void PostStart() override;
    LONG Enable(LONG flag) override;
    ZIForm* HitTest(const POINT* point) override;
    void Draw(ZSurface* surface, const RECT* clip) override;
    // Redraws the window's part under the clip at once.
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void MoveToRect(const RECT* rect) override;
    // Moves the children, the bounds and the window.
    void Offset(LONG dx, LONG dy) override;
    // Moves the form and its window left by twice the screen surface's width (32,768 when the
    // master has no screen or it is 0 wide), or back by exactly what parking moved.
    void SetParked(LONG flag) override;
    void OnShown() override;
    void OnHidden() override;
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    // The form's record, then a version word, the styles, the font, the background colour
    // and the transparent flag.
    void Serialize(CArchive& ar) override;

    void SetFont(const LOGFONTA& font);
    void SetBackgroundColor(COLORREF colour);
    // The context menu of the window at the screen point: FALSE for none (id 0) or a missing
    // resource; TRUE when handled (id -1 shows nothing).
    virtual BOOL OnContextMenu(CWnd* window, int x, int y);

    CWnd* GetWindow() const { return m_pWindow; }
    BOOL IsTransparent() const { return m_bTransparent != 0; }
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    HBRUSH GetBackgroundBrush() const { return static_cast<HBRUSH>(m_brush.m_hObject); }
    CFont* GetFont() { return m_font.m_hObject ? &m_font : nullptr; }
    LONG GetParkDistance() const { return m_nParkDistance; }

    DWORD m_nWindowStyle = 0;
    DWORD m_nExStyle = 0;
    LONG m_bTransparent = 0;
    COLORREF m_crText = 0;
    DWORD m_nContextMenuID = 0;  // 0 none; 0xFFFFFFFF handled without a menu

protected:
    // The form command 0x8000101 from this form's own window.
    void OnContextMenuCommand(ZAutomatonMessage* message);
    // Deletes the control object (its window destroyed first).
    void DeleteWindowObject();

    CWnd* m_pWindow = nullptr;
    LONG m_bWindowShown = 0;
    CFont m_font;
    COLORREF m_crBackground = 0xFFFFFF;
    CBrush m_brush;
    LONG m_bVisibilityDirty = 1;
    LONG m_nParkDistance = 0;  // how far parking moved the form (negative: left)

    DECLARE_MESSAGE_MAP()
};

// Transparent painting shared by the controls of window forms.
namespace tkx::wndforms {
// The erase: the master's drawing behind the control when the owner is transparent (asked
// to be brought up to date first when `refresh`), else the background brush. TRUE.
BOOL EraseBehind(CWnd* control, ZWndForm* owner, CDC* dc, BOOL refresh);
// The reflected colours; the background brush.
HBRUSH ControlColors(ZWndForm* owner, CDC* dc);
// A vertical scroll that repaints the whole window when the owner is transparent.
void ScrollVertically(CWnd* control, ZWndForm* owner);
}  // namespace tkx::wndforms

class ZEditFormCtrl : public CEdit {
    DECLARE_DYNAMIC(ZEditFormCtrl)
public:
    explicit ZEditFormCtrl(ZWndForm* owner) : m_pOwner(owner) {}

    ZWndForm* m_pOwner;
    LONG m_bReadOnly = 0;

protected:
    // Read-only: key-downs, cuts and pastes are swallowed.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlType);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    // Transparent typing: the parts the edit's own partial redraw would miss are invalidated.
    void TransparentChar();
    DECLARE_MESSAGE_MAP()
};

class ZEditForm : public ZWndForm {
    DECLARE_SERIAL(ZEditForm)
public:
    // Style WS_BORDER | ES_MULTILINE.
    ZEditForm();
    // A ZEditFormCtrl as a child of the master's host window (ES_READONLY makes the control's
    // read-only mode instead of the control's own style).
    BOOL CreateWindowObject(const RECT* rect) override;
    // The window form's record, then a version word.
    void Serialize(CArchive& ar) override;
};

class ZWndListFormCtrl : public CListBox {
    DECLARE_DYNAMIC(ZWndListFormCtrl)
public:
    explicit ZWndListFormCtrl(ZWndForm* owner) : m_pOwner(owner) {}

    // Owner-drawn items are drawn and measured by the form tree (form commands 0x8000120, 0x8000121).
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    ZWndForm* m_pOwner;

protected:
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlType);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()
};

class ZWndListForm : public ZWndForm {
    DECLARE_SERIAL(ZWndListForm)
public:
    // Style WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_SORT | LBS_NOTIFY.
    ZWndListForm();
    // A ZWndListFormCtrl as a child of the master's host window, then the extended style.
    BOOL CreateWindowObject(const RECT* rect) override;
    // The window form's record, then a version word.
    void Serialize(CArchive& ar) override;
};
