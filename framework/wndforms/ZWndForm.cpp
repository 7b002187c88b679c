// The window form, the edit form and the list form with their controls.
#include "framework/wndforms/ZWndForm.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZIMaster.h"
#include "imaging/surfaces/ZSurfaceDC.h"
#include "platform/afx/Archive.h"
#include "platform/base/WinBase.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/resources/WinResources.h"

// Ties a form to a native control that exists from Start to Stop and follows the form's bounds,
// font and visibility. Start builds it through CreateWindowObject, which the edit and list forms
// override, and ApplyWindowSettings then gives it id and font. Showing or hiding the form only
// marks visibility as dirty; the next Draw or DrawSelf runs UpdateWindowVisibility, which moves
// the control on or off screen. The controls keep a pointer back to their form and use it for
// colours, background erasing and commands sent up the form tree.
IMPLEMENT_SERIAL(ZWndForm, ZIForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZEditForm, ZWndForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZWndListForm, ZWndForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_DYNAMIC(ZEditFormCtrl, CEdit)
IMPLEMENT_DYNAMIC(ZWndListFormCtrl, CListBox)

BEGIN_MESSAGE_MAP(ZWndForm, ZIForm)
    ON_AUTOMATON_MESSAGE(kWndFormContextMenu, OnContextMenuCommand)
END_MESSAGE_MAP()

namespace {

// How far a window form is parked when the master has no screen width to go by.
constexpr LONG kDefaultParkDistance = 32768;

// Zeroing first leaves weight, character set and the other fields at their GDI defaults. A
// positive height of 14 asks for the cell height; a negative one would mean the character height.
// Serialize also stores this font when the form has no font object.
LOGFONTA DefaultFont()
{
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    font.lfHeight = 14;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

}  // namespace

// ---- ZWndForm -----------------------------------------------------------------------------

ZWndForm::ZWndForm()
{
    ::SetRect(&m_rcBounds, 0, 0, 50, 20);
    m_size = {50, 20};
    LOGFONTA font = DefaultFont();
    m_font.CreateFontIndirect(&font);
    m_brush.CreateSolidBrush(m_crBackground);
}

// Covers a form destroyed without Stop; after Stop the pointer is already null and the call does
// nothing.
ZWndForm::~ZWndForm() { DeleteWindowObject(); }

void ZWndForm::DeleteWindowObject()
{
    if (!m_pWindow)
        return;
    // The window is destroyed while its C++ object is still alive, because messages sent during
    // destruction are still routed to that object.
    if (m_pWindow->m_hWnd)
        m_pWindow->DestroyWindow();
    delete m_pWindow;
    m_pWindow = nullptr;
    // A control created later needs its own first ShowWindow call.
    m_bWindowShown = 0;
}

// Success here does not imply a window: m_pWindow stays null, so ApplyWindowSettings returns FALSE
// and the drawing methods skip the control.
BOOL ZWndForm::CreateWindowObject(const RECT*) { return TRUE; }

BOOL ZWndForm::ApplyWindowSettings()
{
    if (!m_pWindow)
        return FALSE;
    // The edit and list controls are created with id 0, so the form's id is written afterwards and
    // an id of 0 needs no write.
    if (GetID() != 0)
        ::SetWindowLongA(m_pWindow->m_hWnd, GWL_ID, GetID());
    if (m_font.m_hObject)
        m_pWindow->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
    return TRUE;
}

// Applies a pending change of visibility once. The dirty flag survives while there is no window,
// so a change made before Start is still applied later.
BOOL ZWndForm::UpdateWindowVisibility()
{
    if (!m_bVisibilityDirty || !m_pWindow)
        return FALSE;
    if (!IsVisibleInTree()) {
        SetParked(TRUE);
    } else {
        // ShowWindow runs once per control. From then on hiding is done by parking, so the native
        // window stays shown but lies off screen.
        if (!m_bWindowShown) {
            m_pWindow->ShowWindow(SW_SHOW);
            m_bWindowShown = 1;
        }
        SetParked(FALSE);
    }
    m_bVisibilityDirty = 0;
    return TRUE;
}

void ZWndForm::SetParked(LONG flag)
{
    // Parking twice would overwrite the stored distance and the form could not return to its
    // place, so a repeated request ends here.
    if ((flag != 0) == (IsParked() != FALSE))
        return;
    if (flag) {
        // The parked flag is kept apart from the distance, so that any distance parks.
        LONG width = 0;
        if (ZSurface* screen = AskMaster<ZSurface*>(nullptr, [](ZIMaster* m) { return m->GetScreenSurface(); })) {
            const RECT& r = screen->GetBounds();
            width = r.right - r.left;
        }
        // With a screen 800 wide the form moves by -1600, and unparking moves it by +1600. The
        // distance is stored because the screen width may differ by the time the form comes back.
        const LONG d = width > 0 ? -2 * width : -kDefaultParkDistance;
        m_bParked = 1;
        m_nParkDistance = d;
        Offset(d, 0);
    } else {
        // The distance is copied before the field is cleared, since the move back still needs it.
        const LONG d = m_nParkDistance;
        m_bParked = 0;
        m_nParkDistance = 0;
        Offset(-d, 0);
    }
}

void ZWndForm::Start()
{
    ZIForm::Start();
    if (CreateWindowObject(&m_rcBounds))
        ApplyWindowSettings();
}

void ZWndForm::PostStart()
{
    ZIForm::PostStart();
    if (m_pWindow)
        Show();
}

void ZWndForm::OnShown()
{
    // The window is not touched here; UpdateWindowVisibility moves it at the next draw.
    m_bVisibilityDirty = 1;
    ZIForm::OnShown();
}

void ZWndForm::OnHidden()
{
    m_bVisibilityDirty = 1;
    ZIForm::OnHidden();
}

void ZWndForm::Draw(ZSurface* surface, const RECT* clip)
{
    UpdateWindowVisibility();
    ZIForm::Draw(surface, clip);
}

void ZWndForm::DrawSelf(ZSurface*, const RECT* clip)
{
    if (!m_pWindow)
        return;
    // Must precede the intersection below, because parking or unparking shifts m_rcBounds.
    UpdateWindowVisibility();
    RECT r;
    if (!::IntersectRect(&r, &m_rcBounds, clip ? clip : &m_rcBounds))
        return;
    ::OffsetRect(&r, -m_rcBounds.left, -m_rcBounds.top);
    // The rectangle is now relative to the form's corner: with bounds starting at x 100, a clip
    // from 110 to 130 becomes 10 to 30. RDW_UPDATENOW makes the control paint before the call
    // returns.
    m_pWindow->RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

void ZWndForm::PreStop()
{
    if (m_pWindow)
        Hide();
    ZIForm::PreStop();
}

void ZWndForm::Stop()
{
    if (m_pWindow) {
        Hide();
        // Hide only marks the change, and no draw may follow before the window is deleted, so it
        // is applied by hand.
        UpdateWindowVisibility();
        DeleteWindowObject();
    }
    ZIForm::Stop();
}

LONG ZWndForm::Enable(LONG flag)
{
    if (m_pWindow)
        m_pWindow->EnableWindow(flag);
    return ZIForm::Enable(flag);
}

ZIForm* ZWndForm::HitTest(const POINT* point) { return point && ::PtInRect(&m_rcBounds, *point) ? this : nullptr; }

void ZWndForm::SetSize(LONG cx, LONG cy)
{
    m_size = {cx, cy};
    m_rcBounds.right = m_rcBounds.left + cx;
    m_rcBounds.bottom = m_rcBounds.top + cy;
}

void ZWndForm::Offset(LONG dx, LONG dy)
{
    ZIForm::Offset(dx, dy);
    // Invalidated once before the move and once after it, so that both the old and the new place
    // are repainted.
    if (IsVisibleInTree())
        Invalidate(nullptr);
    m_ptOrigin.x += dx;
    m_ptOrigin.y += dy;
    ::OffsetRect(&m_rcBounds, dx, dy);
    if (m_pWindow) {
        // MoveWindow is told not to repaint; the Invalidate after it marks the whole control,
        // background included, for one later paint.
        m_pWindow->MoveWindow(&m_rcBounds, FALSE);
        m_pWindow->Invalidate(TRUE);
    }
    if (IsVisibleInTree())
        Invalidate(nullptr);
}

void ZWndForm::MoveToRect(const RECT* rect)
{
    ZIForm::MoveToRect(rect);
    // Only a change of width or height goes on from here to resize the control.
    if (rect->right - rect->left == m_rcBounds.right - m_rcBounds.left &&
        rect->bottom - rect->top == m_rcBounds.bottom - m_rcBounds.top)
        return;
    Invalidate(nullptr);
    m_rcBounds = *rect;
    m_ptOrigin = {rect->left, rect->top};
    if (m_pWindow) {
        m_pWindow->MoveWindow(&m_rcBounds, FALSE);
        m_pWindow->Invalidate(TRUE);
    }
    Invalidate(nullptr);
}

void ZWndForm::SetFont(const LOGFONTA& font)
{
    CWaitCursor wait;
    // The font object holds one GDI handle, so the old one must be released before a new one is
    // created in it.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&font);
    // WM_SETFONT with a null handle would switch the control to the system font, so a failed
    // creation sends nothing.
    if (m_pWindow && m_font.m_hObject)
        m_pWindow->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
}

// Colour and brush must change together: ControlColors hands out both, while EraseBehind fills
// with the brush alone. No repaint is requested here.
void ZWndForm::SetBackgroundColor(COLORREF colour)
{
    m_crBackground = colour;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
}

BOOL ZWndForm::OnContextMenu(CWnd*, int x, int y)
{
    if (m_nContextMenuID == 0)
        return FALSE;
    if (m_nContextMenuID == 0xFFFFFFFFu)
        return TRUE;
    // Only the low word of the id names the resource. The resource is a menu bar whose first
    // submenu is the popup shown.
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(LOWORD(m_nContextMenuID)));
    if (!menu) {
        ::OutputDebugStringA("ZWndForm::OnContextMenu: Could not find context menu resource.\n");
        return FALSE;
    }
    ::ShowCursor(TRUE);
    // The main window owns the popup, so the chosen command arrives there as WM_COMMAND and not at
    // this form.
    CWnd* main = AfxGetMainWnd();
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, x, y, 0, CWnd::SafeHwnd(main), nullptr);
    ::ShowCursor(FALSE);
    ::DestroyMenu(menu);
    // Reports the menu as handled even when the user dismissed it without a choice.
    return TRUE;
}

void ZWndForm::OnContextMenuCommand(ZAutomatonMessage* message)
{
    // The command may come from another form's control, so only one sent by this form's own window
    // is answered.
    if (!m_pWindow || message->pSender != m_pWindow)
        return;
    // The cast to short keeps the sign on screens left of or above the primary one: a low word of
    // 0xFFF6 gives -10, not 65526.
    const int x = static_cast<short>(LOWORD(message->lParam1));
    const int y = static_cast<short>(HIWORD(message->lParam1));
    if (OnContextMenu(m_pWindow, x, y)) {
        // A handled command gets its route set to this form and result 1; otherwise the route is
        // left as it was.
        message->nRoute = ZAutomatonMessage::routeSelf;
        message->lResult = 1;
    } else {
        message->lResult = 0;
    }
}

// Gives null instead of throwing when memory runs out.
ZCustomizeForm* ZWndForm::CreateCustomization() { return new (std::nothrow) ZCustomizeWndForm; }
void ZWndForm::SaveCustomization(ZCustomizeForm* c) { ZIForm::SaveCustomization(c); }
void ZWndForm::ApplyCustomization(ZCustomizeForm* c) { ZIForm::ApplyCustomization(c); }

void ZWndForm::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    if (ar.IsStoring()) {
        // The writing order below must match the reading order further down field by field, since
        // the archive carries no names.
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_nWindowStyle << m_nExStyle;
        LOGFONTA font = DefaultFont();
        if (m_font.m_hObject)
            m_font.GetLogFont(&font);
        ar << font.lfHeight << font.lfWidth << font.lfEscapement << font.lfOrientation << font.lfWeight;
        ar << font.lfItalic << font.lfUnderline << font.lfStrikeOut << font.lfCharSet << font.lfOutPrecision
           << font.lfClipPrecision << font.lfQuality << font.lfPitchAndFamily;
        ar.Write(font.lfFaceName, sizeof font.lfFaceName);
        ar << m_crBackground << m_bTransparent;
        return;
    }
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar >> m_nWindowStyle;
    // Records before version 274 have no extended style, so the member keeps its present value;
    // the transparent flag is treated alike before 275.
    if (version >= 274)
        ar >> m_nExStyle;
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    ar >> font.lfHeight >> font.lfWidth >> font.lfEscapement >> font.lfOrientation >> font.lfWeight;
    ar >> font.lfItalic >> font.lfUnderline >> font.lfStrikeOut >> font.lfCharSet >> font.lfOutPrecision >>
        font.lfClipPrecision >> font.lfQuality >> font.lfPitchAndFamily;
    // The face name is a fixed-size block without a length, so a short read means the archive has
    // ended early.
    if (ar.Read(font.lfFaceName, sizeof font.lfFaceName) != sizeof font.lfFaceName)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // The block comes from the archive and need not contain a terminator, so the last byte is
    // forced to zero.
    font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
    // Going through the setters rebuilds the font and brush handles, which assigning the plain
    // values would leave stale.
    SetFont(font);
    COLORREF background = 0;
    ar >> background;
    SetBackgroundColor(background);
    if (version >= 275)
        ar >> m_bTransparent;
}

// ---- Transparent painting -----------------------------------------------------------------

namespace tkx::wndforms {

// Reports the background as erased in every case, so Windows does not erase it again. Without an
// owner nothing is painted.
BOOL EraseBehind(CWnd* control, ZWndForm* owner, CDC* dc, BOOL refresh)
{
    RECT client, clip, r;
    control->GetClientRect(&client);
    dc->GetClipBox(&clip);
    if (!::IntersectRect(&r, &client, &clip))
        return TRUE;
    ZSurface* draw = owner ? owner->AskMaster<ZSurface*>(nullptr, [](ZIMaster* m) { return m->GetDrawSurface(); }) : nullptr;
    if (owner && owner->IsTransparent() && draw) {
        // Client coordinates become those of the draw surface by adding the form's corner: with
        // the form at (100, 50), a clip starting at (10, 5) is copied from (110, 55).
        RECT s = r;
        ::OffsetRect(&s, owner->GetBounds().left, owner->GetBounds().top);
        if (refresh)
            owner->TellMaster([&](ZIMaster* m) { m->RefreshRect(&s, 0, 0); });
        ZSurfaceDC surface(dc->m_hDC, draw->GetPalette());
        surface.DrawOn(&r, draw, &s, nullptr);
    } else if (owner) {
        // Also the fallback for a transparent owner whose master has no draw surface.
        HGDIOBJ old = ::SelectObject(dc->m_hDC, owner->GetBackgroundBrush());
        ::PatBlt(dc->m_hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
        ::SelectObject(dc->m_hDC, old);
    }
    return TRUE;
}

HBRUSH ControlColors(ZWndForm* owner, CDC* dc)
{
    if (!owner)
        return nullptr;
    // Without this mode the text would be drawn on solid boxes of the background colour, over the
    // picture that EraseBehind has copied.
    if (owner->IsTransparent())
        dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(owner->GetTextColor());
    dc->SetBkColor(owner->GetBackgroundColor());
    return owner->GetBackgroundBrush();
}

void ScrollVertically(CWnd* control, ZWndForm* owner)
{
    if (owner && owner->IsTransparent()) {
        // A native scroll shifts the pixels already on screen, which would drag the background
        // picture along with the text. Redraw is therefore off during the scroll and the whole
        // control is repainted afterwards.
        control->SetRedraw(FALSE);
        control->Default();
        control->SetRedraw(TRUE);
        control->Invalidate(TRUE);
    } else {
        control->Default();
    }
}

}  // namespace tkx::wndforms

// ---- ZEditForm ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ZEditFormCtrl, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_CHAR()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

LRESULT ZEditFormCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Arrow keys are swallowed too, being key-downs. WM_CHAR is not, so OnChar still sees Enter in
    // a read-only edit.
    if (m_bReadOnly && (message == WM_KEYDOWN || message == WM_CUT || message == WM_PASTE))
        return 0;
    return CEdit::WindowProc(message, wParam, lParam);
}

UINT ZEditFormCtrl::OnGetDlgCode()
{
    UINT code = CEdit::OnGetDlgCode();
    // This flag makes a dialog select the whole text when the control gains focus by keyboard,
    // which a read-only edit avoids.
    return m_bReadOnly ? code & ~static_cast<UINT>(DLGC_HASSETSEL) : code;
}

void ZEditFormCtrl::OnChar(UINT ch, UINT, UINT)
{
    // Tested before the read-only check, so Enter is reported in either mode. It is not passed on
    // to the edit.
    if (ch == 13 && !(GetStyle() & ES_WANTRETURN)) {
        if (m_pOwner)
            m_pOwner->Send(kWndFormEnter, 0, ZAutomatonMessage::routeUp);
        return;
    }
    if (m_bReadOnly)
        return;
    if (!m_pOwner || !m_pOwner->IsTransparent() || (GetStyle() & ES_READONLY)) {
        Default();
        return;
    }
    TransparentChar();
}

// Lets the edit process the character, then widens the repaint. An edit away from the end of the
// text, or over a selection, may shift everything behind it, so the whole control is invalidated;
// deletion at the end needs only a small rectangle.
void ZEditFormCtrl::TransparentChar()
{
    // The pixel place of the character at the caret.
    auto charPlace = [this]() {
        POINT caret{0, 0};
        ::GetCaretPos(&caret);
        const int index = LOWORD(CharFromPos(CPoint(caret.x, caret.y)));
        CPoint p = PosFromChar(static_cast<UINT>(index));
        // PosFromChar gives (-1, -1) for an index past the last character, as at the end of the
        // text; the caret's own position then stands in.
        return p.x == -1 && p.y == -1 ? CPoint(caret.x, caret.y) : p;
    };
    int start = 0, end = 0;
    GetSel(start, end);
    const int length = GetWindowTextLength();
    // Must be taken before Default, which moves the caret.
    const CPoint before = charPlace();
    Default();
    if (start != end || start != length) {
        Invalidate(TRUE);
        return;
    }
    int newStart = 0, newEnd = 0;
    GetSel(newStart, newEnd);
    // Typing at the end moves the caret on, say from 5 to 6, and uncovers no background. A
    // backspace takes it from 5 to 4 and goes on to erase what was removed.
    if (newStart >= start)
        return;
    const CPoint after = charPlace();
    TEXTMETRICA metrics{};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        ::GetTextMetricsA(dc, &metrics);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    RECT r = {std::min(before.x, after.x), std::min(before.y, after.y), std::max(before.x, after.x),
              std::max(before.y, after.y)};
    // The corners are character origins, so a character's width and height are added. With x going
    // from 40 to 33 and a maximum width of 15, the strip runs from 33 to 57.
    r.right += metrics.tmMaxCharWidth + 2;
    r.bottom += metrics.tmHeight;
    InvalidateRect(&r, TRUE);
}

void ZEditFormCtrl::OnPaint()
{
    if (m_pOwner && m_pOwner->IsTransparent()) {
        // Replaces a partial update region with the whole client area, erase included, so that
        // text is not drawn over its earlier copy.
        ValidateRect(nullptr);
        Invalidate(TRUE);
    }
    Default();
}

BOOL ZEditFormCtrl::OnEraseBkgnd(CDC* dc) { return tkx::wndforms::EraseBehind(this, m_pOwner, dc, TRUE); }

HBRUSH ZEditFormCtrl::CtlColor(CDC* dc, UINT ctlType)
{
    // A null brush means the reflected message was not handled, and the parent may then choose the
    // colours.
    if (ctlType != CTLCOLOR_MSGBOX && ctlType != CTLCOLOR_EDIT)
        return nullptr;
    return tkx::wndforms::ControlColors(m_pOwner, dc);
}

void ZEditFormCtrl::OnVScroll(UINT, UINT, CScrollBar*) { tkx::wndforms::ScrollVertically(this, m_pOwner); }
void ZEditFormCtrl::OnLButtonDown(UINT, CPoint) { Default(); }

ZEditForm::ZEditForm() { m_nWindowStyle = WS_BORDER | ES_MULTILINE; }

BOOL ZEditForm::CreateWindowObject(const RECT* rect)
{
    CWnd* host = AskMaster<CWnd*>(nullptr, [](ZIMaster* m) { return m->GetHostWindow(); });
    if (!host)
        return FALSE;
    auto* control = new ZEditFormCtrl(this);
    m_rcBounds = *rect;
    DWORD style = m_nWindowStyle;
    // The native style is removed and a flag on the control takes its place, so WindowProc and
    // OnChar do the blocking.
    if (style & ES_READONLY) {
        control->m_bReadOnly = 1;
        style &= ~static_cast<DWORD>(ES_READONLY);
    }
    if (!control->Create(style | WS_CHILD, *rect, host, 0)) {
        delete control;
        return FALSE;
    }
    // Set only after creation succeeds; on failure the form goes on without a window.
    m_pWindow = control;
    return TRUE;
}

void ZEditForm::Serialize(CArchive& ar)
{
    ZWndForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
}

// ---- ZWndListForm -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ZWndListFormCtrl, CListBox)
    ON_WM_CONTEXTMENU()
    ON_WM_RBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

void ZWndListFormCtrl::DrawItem(LPDRAWITEMSTRUCT item)
{
    // The structure belongs to the system's message, so a receiver must use it during the call and
    // not keep the pointer.
    if (m_pOwner)
        m_pOwner->Send(kWndFormDrawItem, reinterpret_cast<LPARAM>(item), ZAutomatonMessage::routeUp);
}

void ZWndListFormCtrl::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (m_pOwner)
        m_pOwner->Send(kWndFormMeasureItem, reinterpret_cast<LPARAM>(item), ZAutomatonMessage::routeUp);
}

void ZWndListFormCtrl::OnContextMenu(CWnd* window, CPoint point)
{
    if (!m_pOwner || !m_pOwner->OnContextMenu(window, point.x, point.y))
        Default();
}

void ZWndListFormCtrl::OnRButtonUp(UINT, CPoint point)
{
    BOOL outside = TRUE;
    const UINT index = ItemFromPoint(point, outside);
    RECT r;
    // ItemFromPoint gives the nearest item even for a click below the last one, so the item's
    // rectangle decides. Lists with multiple or no selection are left unchanged.
    if (GetItemRect(static_cast<int>(index), &r) != LB_ERR && ::PtInRect(&r, point) &&
        !(GetStyle() & (LBS_MULTIPLESEL | LBS_NOSEL)))
        SetCurSel(static_cast<int>(index));
    // Default processing of the button release raises the context menu message, so the item is
    // selected first and the menu finds it current.
    Default();
}

// Unlike the edit, the list copies the draw surface as it stands, without asking the master to
// refresh it first.
BOOL ZWndListFormCtrl::OnEraseBkgnd(CDC* dc) { return tkx::wndforms::EraseBehind(this, m_pOwner, dc, FALSE); }

HBRUSH ZWndListFormCtrl::CtlColor(CDC* dc, UINT ctlType)
{
    return ctlType == CTLCOLOR_LISTBOX ? tkx::wndforms::ControlColors(m_pOwner, dc) : nullptr;
}

void ZWndListFormCtrl::OnVScroll(UINT, UINT, CScrollBar*) { tkx::wndforms::ScrollVertically(this, m_pOwner); }

ZWndListForm::ZWndListForm() { m_nWindowStyle |= WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_SORT | LBS_NOTIFY; }

BOOL ZWndListForm::CreateWindowObject(const RECT* rect)
{
    CWnd* host = AskMaster<CWnd*>(nullptr, [](ZIMaster* m) { return m->GetHostWindow(); });
    if (!host)
        return FALSE;
    auto* control = new ZWndListFormCtrl(this);
    m_rcBounds = *rect;
    // The form is the control's owner before the window exists: the measure comes at creation.
    if (!control->Create(m_nWindowStyle | WS_CHILD, *rect, host, 0)) {
        delete control;
        return FALSE;
    }
    m_pWindow = control;
    // Create takes no extended style, so it is added afterwards; SWP_FRAMECHANGED makes Windows
    // recalculate the border.
    control->ModifyStyleEx(0, m_nExStyle, SWP_FRAMECHANGED);
    return TRUE;
}

void ZWndListForm::Serialize(CArchive& ar)
{
    ZWndForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
}
