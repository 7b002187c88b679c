// The message-map entries of window messages: each ON_WM_xxx() macro names the handler by its
// conventional name (OnCreate, OnPaint ...) and its thunk unpacks the message's parameters the
// way the framework hands them to that handler. Command entries are in platform/afx/CmdTarget.h.
#pragma once

#include <type_traits>

#include "platform/afx/CmdTarget.h"
#include "platform/afx/Rect.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/shell/ShellApi.h"

class CWnd;
class CDC;
class CMenu;
class CScrollBar;

// The one entry that takes every WM_CTLCOLORxxx, and the kind of control it is for.
#define WM_CTLCOLOR 0x0019
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// A message a parent hands back to the control object that caused it (reflection) arrives
// there as WM_REFLECT_BASE + the message.
#define WM_REFLECT_BASE 0xBC00
// What the WM_CTLCOLOR entries get.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

namespace tkx::mfc {

using tkx::afx::MemberOf;

template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::Class;

template <auto F>
ClassOf<F>* Target(CCmdTarget* t)
{
    return static_cast<ClassOf<F>*>(t);
}

CWnd* WndFromHandle(HWND window);  // CWnd::FromHandle
CDC* DCFromHandle(HDC dc);         // CDC::FromHandle
CMenu* MenuFromHandle(HMENU menu); // CMenu::FromHandle

inline CPoint PointOf(LPARAM l)
{
    return CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
}

// void f()
template <auto F>
BOOL VoidThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL&)
{
    (Target<F>(t)->*F)();
    return TRUE;
}
// int OnCreate(LPCREATESTRUCT)
template <auto F>
BOOL CreateThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    c.result = (Target<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}
// void OnMove(int x, int y), void OnSize(UINT type, int cx, int cy)
template <auto F>
BOOL MoveThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)));
    return TRUE;
}
template <auto F>
BOOL SizeThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)));
    return TRUE;
}
// BOOL OnEraseBkgnd(CDC*)
template <auto F>
BOOL EraseThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    c.result = (Target<F>(t)->*F)(DCFromHandle(reinterpret_cast<HDC>(c.wParam)));
    return TRUE;
}
// void OnDropFiles(HDROP)
template <auto F>
BOOL DropThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(reinterpret_cast<HDROP>(c.wParam));
    return TRUE;
}
// void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags), OnKeyUp, OnChar
template <auto F>
BOOL KeyThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}
// void OnTimer(UINT_PTR)
template <auto F>
BOOL TimerThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
    return TRUE;
}
// void OnLButtonDown(UINT nFlags, CPoint point) and the other mouse messages
template <auto F>
BOOL MouseThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), PointOf(c.lParam));
    return TRUE;
}
// void OnSetFocus(CWnd* old), OnKillFocus(CWnd* next)
template <auto F>
BOOL FocusThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)));
    return TRUE;
}
// void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
template <auto F>
BOOL InitMenuPopupThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(MenuFromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam) != 0);
    return TRUE;
}
// void OnInitMenu(CMenu*)
template <auto F>
BOOL InitMenuThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(MenuFromHandle(reinterpret_cast<HMENU>(c.wParam)));
    return TRUE;
}
// void OnMenuSelect(UINT item, UINT flags, HMENU menu)
template <auto F>
BOOL MenuSelectThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam));
    return TRUE;
}
// void OnShowWindow(BOOL show, UINT status)
template <auto F>
BOOL ShowThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(c.wParam != 0, static_cast<UINT>(c.lParam));
    return TRUE;
}
// void OnActivate(UINT state, CWnd* other, BOOL minimized)
template <auto F>
BOOL ActivateThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(LOWORD(c.wParam), WndFromHandle(reinterpret_cast<HWND>(c.lParam)), HIWORD(c.wParam) != 0);
    return TRUE;
}
// void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated)
template <auto F>
BOOL MdiActivateThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    // Sent to the child deactivated (wParam) and to the child activated (lParam).
    HWND deactivated = reinterpret_cast<HWND>(c.wParam), activated = reinterpret_cast<HWND>(c.lParam);
    HWND self = reinterpret_cast<HWND>(c.extra);
    (Target<F>(t)->*F)(activated == self, WndFromHandle(activated), WndFromHandle(deactivated));
    return TRUE;
}
// void OnGetMinMaxInfo(MINMAXINFO*)
template <auto F>
BOOL MinMaxThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(reinterpret_cast<MINMAXINFO*>(c.lParam));
    return TRUE;
}
// BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message)
template <auto F>
BOOL SetCursorThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    c.result = (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}
// void OnHScroll(UINT code, UINT pos, CScrollBar* bar), OnVScroll
template <auto F>
BOOL ScrollThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam),
                       reinterpret_cast<CScrollBar*>(WndFromHandle(reinterpret_cast<HWND>(c.lParam))));
    return TRUE;
}
// void OnSysCommand(UINT id, LPARAM)
template <auto F>
BOOL SysCommandThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    return TRUE;
}
// void OnContextMenu(CWnd* window, CPoint screenPoint)
template <auto F>
BOOL ContextMenuThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)), PointOf(c.lParam));
    return TRUE;
}
// HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlType)
template <auto F>
BOOL CtlColorThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam);
    c.result = reinterpret_cast<LRESULT>((Target<F>(t)->*F)(DCFromHandle(ctl->hDC), WndFromHandle(ctl->hWnd), ctl->nCtlType));
    return TRUE;
}
// HBRUSH CtlColor(CDC* dc, UINT ctlType), reflected to the control
template <auto F>
BOOL CtlColorReflectThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam);
    c.result = reinterpret_cast<LRESULT>((Target<F>(t)->*F)(DCFromHandle(ctl->hDC), ctl->nCtlType));
    return TRUE;
}
// void OnDrawItem(int id, LPDRAWITEMSTRUCT), OnMeasureItem, OnDeleteItem; int OnCompareItem
template <class T>
struct OwnerItemOf;
template <class C, class R, class M>
struct OwnerItemOf<R (C::*)(int, M)> {
    using Result = R;
    using Record = M;
};
template <auto F>
BOOL OwnerItemThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    using Record = typename OwnerItemOf<decltype(F)>::Record;
    if constexpr (std::is_void_v<typename OwnerItemOf<decltype(F)>::Result>)
        (Target<F>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<Record>(c.lParam));
    else
        c.result = (Target<F>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<Record>(c.lParam));
    return TRUE;
}
// UINT OnGetDlgCode()
template <auto F>
BOOL GetDlgCodeThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    c.result = static_cast<LRESULT>((Target<F>(t)->*F)());
    return TRUE;
}
// LRESULT f(WPARAM, LPARAM)
template <auto F>
BOOL MessageThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    c.result = (Target<F>(t)->*F)(c.wParam, c.lParam);
    return TRUE;
}
// void f(NMHDR*, LRESULT*)
template <auto F>
BOOL NotifyThunk(CCmdTarget* t, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& c)
{
    (Target<F>(t)->*F)(static_cast<NMHDR*>(c.extra), &c.result);
    return TRUE;
}

}  // namespace tkx::mfc

#define TKX_ON_WM(message, thunk, name) {message, 0, 0, 0, &tkx::mfc::thunk<&ThisClass::name>},

#define ON_WM_CREATE() TKX_ON_WM(WM_CREATE, CreateThunk, OnCreate)
#define ON_WM_DESTROY() TKX_ON_WM(WM_DESTROY, VoidThunk, OnDestroy)
#define ON_WM_NCDESTROY() TKX_ON_WM(WM_NCDESTROY, VoidThunk, OnNcDestroy)
#define ON_WM_CLOSE() TKX_ON_WM(WM_CLOSE, VoidThunk, OnClose)
#define ON_WM_PAINT() TKX_ON_WM(WM_PAINT, VoidThunk, OnPaint)
#define ON_WM_MOVE() TKX_ON_WM(WM_MOVE, MoveThunk, OnMove)
#define ON_WM_SIZE() TKX_ON_WM(WM_SIZE, SizeThunk, OnSize)
#define ON_WM_ERASEBKGND() TKX_ON_WM(WM_ERASEBKGND, EraseThunk, OnEraseBkgnd)
#define ON_WM_DROPFILES() TKX_ON_WM(WM_DROPFILES, DropThunk, OnDropFiles)
#define ON_WM_KEYDOWN() TKX_ON_WM(WM_KEYDOWN, KeyThunk, OnKeyDown)
#define ON_WM_KEYUP() TKX_ON_WM(WM_KEYUP, KeyThunk, OnKeyUp)
#define ON_WM_CHAR() TKX_ON_WM(WM_CHAR, KeyThunk, OnChar)
#define ON_WM_TIMER() TKX_ON_WM(WM_TIMER, TimerThunk, OnTimer)
#define ON_WM_MOUSEMOVE() TKX_ON_WM(WM_MOUSEMOVE, MouseThunk, OnMouseMove)
#define ON_WM_LBUTTONDOWN() TKX_ON_WM(WM_LBUTTONDOWN, MouseThunk, OnLButtonDown)
#define ON_WM_LBUTTONUP() TKX_ON_WM(WM_LBUTTONUP, MouseThunk, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() TKX_ON_WM(WM_LBUTTONDBLCLK, MouseThunk, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() TKX_ON_WM(WM_RBUTTONDOWN, MouseThunk, OnRButtonDown)
#define ON_WM_RBUTTONUP() TKX_ON_WM(WM_RBUTTONUP, MouseThunk, OnRButtonUp)
#define ON_WM_SETFOCUS() TKX_ON_WM(WM_SETFOCUS, FocusThunk, OnSetFocus)
#define ON_WM_KILLFOCUS() TKX_ON_WM(WM_KILLFOCUS, FocusThunk, OnKillFocus)
#define ON_WM_INITMENU() TKX_ON_WM(WM_INITMENU, InitMenuThunk, OnInitMenu)
#define ON_WM_INITMENUPOPUP() TKX_ON_WM(WM_INITMENUPOPUP, InitMenuPopupThunk, OnInitMenuPopup)
#define ON_WM_MENUSELECT() TKX_ON_WM(WM_MENUSELECT, MenuSelectThunk, OnMenuSelect)
#define ON_WM_SHOWWINDOW() TKX_ON_WM(WM_SHOWWINDOW, ShowThunk, OnShowWindow)
#define ON_WM_ACTIVATE() TKX_ON_WM(WM_ACTIVATE, ActivateThunk, OnActivate)
#define ON_WM_GETMINMAXINFO() TKX_ON_WM(WM_GETMINMAXINFO, MinMaxThunk, OnGetMinMaxInfo)
#define ON_WM_SETCURSOR() TKX_ON_WM(WM_SETCURSOR, SetCursorThunk, OnSetCursor)
#define ON_WM_HSCROLL() TKX_ON_WM(WM_HSCROLL, ScrollThunk, OnHScroll)
#define ON_WM_VSCROLL() TKX_ON_WM(WM_VSCROLL, ScrollThunk, OnVScroll)
#define ON_WM_SYSCOMMAND() TKX_ON_WM(WM_SYSCOMMAND, SysCommandThunk, OnSysCommand)
#define ON_WM_CONTEXTMENU() TKX_ON_WM(WM_CONTEXTMENU, ContextMenuThunk, OnContextMenu)
#define ON_WM_MDIACTIVATE() TKX_ON_WM(WM_MDIACTIVATE, MdiActivateThunk, OnMDIActivate)
#define ON_WM_GETDLGCODE() TKX_ON_WM(WM_GETDLGCODE, GetDlgCodeThunk, OnGetDlgCode)
// Every WM_CTLCOLORxxx: HBRUSH OnCtlColor(CDC*, CWnd* control, UINT ctlType).
#define ON_WM_CTLCOLOR() TKX_ON_WM(WM_CTLCOLOR, CtlColorThunk, OnCtlColor)
#define ON_WM_DRAWITEM() TKX_ON_WM(WM_DRAWITEM, OwnerItemThunk, OnDrawItem)
#define ON_WM_MEASUREITEM() TKX_ON_WM(WM_MEASUREITEM, OwnerItemThunk, OnMeasureItem)
#define ON_WM_DELETEITEM() TKX_ON_WM(WM_DELETEITEM, OwnerItemThunk, OnDeleteItem)
#define ON_WM_COMPAREITEM() TKX_ON_WM(WM_COMPAREITEM, OwnerItemThunk, OnCompareItem)
// In a control's map: its parent's WM_CTLCOLORxxx for it, HBRUSH CtlColor(CDC*, UINT ctlType);
// a null brush leaves the colours to the parent.
#define ON_WM_CTLCOLOR_REFLECT() TKX_ON_WM(WM_REFLECT_BASE + WM_CTLCOLOR, CtlColorReflectThunk, CtlColor)

// Any message, as LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) {static_cast<UINT>(message), 0, 0, 0, &tkx::mfc::MessageThunk<&ThisClass::memberFxn>},
// A WM_NOTIFY notification from control `id`: void handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), &tkx::mfc::NotifyThunk<&ThisClass::memberFxn>},

// Control notifications carried by WM_COMMAND.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
