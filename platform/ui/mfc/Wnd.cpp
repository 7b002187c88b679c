// CWnd: handle maps, creation through the creation hook, the window procedure of window objects
// and message-map dispatch, command routing with the update-handler check; CMenu, CCmdUI and
// the window DCs.
#include "platform/ui/mfc/Wnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/gdi/HandleMap.h"
#include "platform/ui/app/WinAppServices.h"
#include "platform/ui/core/UiTrace.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/resources/WinResources.h"

// Joins window and menu handles to C++ objects and carries a window's messages to the object's
// handlers. CreateEx leaves the object pending, the creation hook attaches it to the new window
// and swaps the procedure, and from then on WndProc looks the object up by handle and runs
// WindowProc, OnWndMsg and the message map. What no handler takes goes to the procedure that was
// replaced, or to the system default. The handle maps, the pending object and the stack of
// messages being handled are shared state behind Maps(); Default and the reflection to child
// controls work from the top of that stack. Menu and control state is refreshed by routing an
// update request through the same command path that later runs the command.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNCREATE(CMenu, CObject)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_DELETEITEM()
    ON_WM_COMPAREITEM()
END_MESSAGE_MAP()

namespace {

// Accepts whatever pair it is given: the window map and the menu map each use a single wrapper
// class, so there are no kinds of handle to tell apart.
template <class Handle, class Wrapper>
bool AnyFits(const Wrapper&, Handle)
{
    return true;
}
// The handle is ignored here because the wrapper starts out empty; BindWnd or BindMenu fills it
// in.
template <class Handle, class Wrapper>
std::unique_ptr<Wrapper> MakeWrapper(Handle)
{
    return std::make_unique<Wrapper>();
}
// Sets the field directly. Going through Attach would enter the wrapper as a permanent object, and
// FromHandlePermanent would then find it.
void BindWnd(CWnd& wnd, HWND window) { wnd.m_hWnd = window; }
void BindMenu(CMenu& wrapper, HMENU menu) { wrapper.m_hMenu = menu; }

struct WindowMaps {
    // Temporary objects never own their handles; they are cleared at idle time.
    tkx::gdi::HandleMap<HWND, CWnd> windows{&AnyFits<HWND, CWnd>, &MakeWrapper<HWND, CWnd>, &BindWnd};
    tkx::gdi::HandleMap<HMENU, CMenu> menus{&AnyFits<HMENU, CMenu>, &MakeWrapper<HMENU, CMenu>, &BindMenu};
    // WndProc pushes before dispatch and pops after it. A handler that sends another message to an
    // object's window nests a second entry, so back() is the message of the innermost handler.
    std::vector<MSG> current;   // the messages being handled, innermost last
    // Null as soon as the hook has used it; UnhookWindowCreate reads that null as proof that a
    // window was really made.
    CWnd* creating = nullptr;   // the object the next created window belongs to
    // OnMeasureItem searches this for a control that asks for its item size before its own
    // creation call has returned.
    std::vector<CWnd*> inCreate;  // objects inside CreateEx, innermost last
    HHOOK hook = nullptr;
};

// Nothing here locks, so windows and menus have to be used from the one user-interface thread.
WindowMaps& Maps()
{
    // Never freed: windows may be destroyed during static destruction of other layers.
    static WindowMaps* maps = new WindowMaps;
    return *maps;
}

// Starts at the default and falls back to it when cleared, so WndProc can call it without a null
// check.
tkx::mfc::WndProcExceptionHandler exceptionHandler = &tkx::mfc::DefaultWndProcException;

}  // namespace

// The creation hook: the first window made while a CWnd is being created becomes that CWnd's,
// before WM_GETMINMAXINFO, WM_NCCREATE or WM_CREATE reach it.
LRESULT CreationHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    WindowMaps& m = Maps();
    // Other hook codes, and windows made while no object is pending, pass through untouched and
    // get no CWnd.
    if (code == HCBT_CREATEWND && m.creating) {
        CWnd* wnd = m.creating;
        // Cleared before PreSubclassWindow runs: a window that override creates directly must not
        // be bound to the same object.
        m.creating = nullptr;
        HWND window = reinterpret_cast<HWND>(wParam);
        wnd->Attach(window);
        // The handle is already valid in this override, but the old procedure is still in place,
        // so messages sent to the window from here do not reach the object's handlers yet.
        wnd->PreSubclassWindow();
        auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
        // A class registered with WndProc as its own procedure leaves m_pfnSuper null. Storing
        // WndProc there would make DefWindowProc call back into it without end.
        if (old != &CWnd::WndProc)
            wnd->m_pfnSuper = old;
    }
    return CallNextHookEx(Maps().hook, code, wParam, lParam);
}

namespace tkx::mfc {

// Makes `wnd` the pending object and returns the one pending before, which the caller must hand to
// UnhookWindowCreate. That lets creations nest: when a WM_CREATE handler makes a child, the outer
// object has already been consumed, so null is saved and later restored.
CWnd* HookWindowCreate(CWnd* wnd)
{
    WindowMaps& m = Maps();
    // Installed at the first creation and then kept; the matching unhook call takes back the
    // pending object, not the hook itself.
    if (!m.hook)
        m.hook = ::SetWindowsHookExA(WH_CBT, &CreationHookProc, nullptr, 0);
    CWnd* outer = m.creating;
    m.creating = wnd;
    return outer;
}

// TRUE when the hook consumed the pending object, that is, when a window was at least begun. It
// must be read before `outer` is put back, since both use the same field.
bool UnhookWindowCreate(CWnd* outer)
{
    WindowMaps& m = Maps();
    bool hooked = m.creating == nullptr;
    m.creating = outer;
    return hooked;
}

CWnd* WndFromHandle(HWND window) { return CWnd::FromHandle(window); }
CDC* DCFromHandle(HDC dc) { return CDC::FromHandle(dc); }
CMenu* MenuFromHandle(HMENU menu) { return CMenu::FromHandle(menu); }

// Null restores the default handler.
void SetWndProcExceptionHandler(WndProcExceptionHandler handler)
{
    exceptionHandler = handler ? handler : &DefaultWndProcException;
}

// The handler must not delete `e`: WndProc does so afterwards for a thrown CException, and for an
// allocation failure the object lives on WndProc's stack.
LRESULT DefaultWndProcException(CException* e, const MSG* msg)
{
    // Traced as the window system traces what escapes a procedure; a user exception has been
    // reported already, anything else is reported here.
    char text[512] = {};
    if (!e->GetErrorMessage(text, sizeof text) || !text[0])
        std::snprintf(text, sizeof text, "An unexpected error occurred.");
    tkx::ui::EmitTrace(tkx::ui::TraceEvent{tkx::ui::TraceKind::Exception, msg ? msg->hwnd : nullptr, text,
                                           static_cast<long long>(msg ? msg->message : 0)});
    if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    // -1 is the answer to WM_CREATE that makes the system abandon the window, so CreateEx reports
    // failure.
    if (msg && msg->message == WM_CREATE)
        return -1;
    // The failed handler may not have validated the window. Left invalid, it would get WM_PAINT
    // again and again, with a message box each time.
    if (msg && msg->message == WM_PAINT)
        ::ValidateRect(msg->hwnd, nullptr);
    return 0;
}

}  // namespace tkx::mfc

// ---- Handle maps --------------------------------------------------------------------------

CWnd::~CWnd()
{
    // Only a permanent object takes its window with it; a temporary wrapper merely looks at a
    // window that belongs to someone else. When the window uses WndProc, the WM_NCDESTROY sent
    // from here detaches the object, and because this is the base destructor, PostNcDestroy
    // resolves to the empty CWnd version.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        ::DestroyWindow(m_hWnd);
    // Still set when WM_NCDESTROY did not come through WndProc, or when the object was not the
    // permanent one.
    if (m_hWnd)
        Detach();
}

// Null for a window without an attached object; it never makes a wrapper, unlike FromHandle.
CWnd* CWnd::FromHandlePermanent(HWND window) { return window ? Maps().windows.FindPermanent(window) : nullptr; }

// May answer with a temporary wrapper, which DeleteTempMap discards. Keep the handle rather than
// the pointer beyond the current message.
CWnd* CWnd::FromHandle(HWND window) { return Maps().windows.FromHandle(window); }

void CWnd::DeleteTempMap() { Maps().windows.DeleteTemporaries(); }

// Records the object as the permanent one for the window. It refuses a null handle and an object
// that already has a window; the window procedure is left alone, so messages do not arrive through
// this call.
BOOL CWnd::Attach(HWND window)
{
    if (!window || m_hWnd)
        return FALSE;
    Maps().windows.Attach(window, this);
    m_hWnd = window;
    return TRUE;
}

// Gives up the link without destroying the window. The window procedure is not restored here;
// UnsubclassWindow does both.
HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window)
        Maps().windows.Detach(window, this);
    m_hWnd = nullptr;
    return window;
}

// Takes over an existing window. The checks run before anything changes, so a dead handle, a
// window that already has an object, or an object that already has a window leaves both sides as
// they were.
BOOL CWnd::SubclassWindow(HWND window)
{
    if (!::IsWindow(window) || FromHandlePermanent(window) || !Attach(window))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    if (old != &CWnd::WndProc)
        m_pfnSuper = old;
    return TRUE;
}

// FALSE when the parent has no control with this id.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = ::GetDlgItem(SafeHwnd(parent), static_cast<int>(id));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // With no saved procedure the window keeps WndProc, which finds no object after the detach and
    // falls back to the system default.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    // The object is free to take another window afterwards, and the window lives on under the
    // returned handle.
    return Detach();
}

// ---- Creating and destroying ---------------------------------------------------------------

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context)
{
    // The context (a CCreateContext of views) reaches OnCreate as the creation parameter.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

// Turns the rectangle into position and size: (10, 20, 110, 50) becomes x 10, y 20, width 100,
// height 30. A child's id travels in the menu parameter, as CreateWindowEx expects.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, SafeHwnd(parent), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    // Done before PreCreateWindow, which may choose one of the framework's class names.
    tkx::mfc::RegisterFrameworkClasses();
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.lpCreateParams = param;
    // The override may change any field of `cs`, and the changed values are what the window is
    // made from. On refusal PostNcDestroy still runs, so an object that deletes itself there is
    // not leaked; nothing of it is touched afterwards.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // From here to UnhookWindowCreate the order matters: the object is pending while the system
    // creates the window, and both stacks are unwound before the outcome is examined.
    CWnd* outer = tkx::mfc::HookWindowCreate(this);
    Maps().inCreate.push_back(this);
    HWND window = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                    cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    Maps().inCreate.pop_back();
    bool hooked = tkx::mfc::UnhookWindowCreate(outer);
    if (!window) {
        // Refused (WM_NCCREATE or WM_CREATE): WM_NCDESTROY has detached the object and called
        // PostNcDestroy, which may have deleted it, so it is not touched again. Never made: the
        // object is told as if its window had gone.
        if (!hooked)
            PostNcDestroy();
        return FALSE;
    }
    // TRUE only when the hook attached this very window to the object.
    return m_hWnd == window;
}

// Supplies a class when the caller named none: AFX_WND for a child, AFX_WNDFRAMEORVIEW otherwise.
// An override that does not call this must fill in the class itself.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = (cs.style & WS_CHILD) ? AFX_WND : AFX_WNDFRAMEORVIEW;
    return TRUE;
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND window = m_hWnd;
    // A window whose messages reach this object detaches it on WM_NCDESTROY and may delete it
    // there (PostNcDestroy), so the object is not touched afterwards; a window of another
    // procedure (a temporary's) is detached here.
    bool ownProcedure = FromHandlePermanent(window) == this &&
                        reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_WNDPROC)) == &CWnd::WndProc;
    BOOL result = ::DestroyWindow(window);
    // The order of the tests matters: when the window ran WndProc the object may be deleted by
    // now, and the first test keeps m_hWnd from being read.
    if (!ownProcedure && m_hWnd == window && !::IsWindow(window))
        Detach();
    return result;
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CWnd::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages after the object has been detached, or for a window that never had one, get the
    // system default.
    CWnd* wnd = FromHandlePermanent(window);
    if (!wnd)
        return ::DefWindowProcA(window, message, wParam, lParam);
    WindowMaps& m = Maps();
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    m.current.push_back(msg);
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // An exception stops here and must not travel on through the window system's own code; the
        // handler's answer becomes the result of the message.
        result = exceptionHandler(e, &msg);
        e->Delete();
    } catch (const std::bad_alloc&) {
        // Wrapped so that one handler type serves both cases. It is a local object, so there is no
        // Delete call.
        CMemoryException memory;
        result = exceptionHandler(&memory, &msg);
    }
    m.current.pop_back();
    // Looked up again because a handler may have detached or deleted the object; only the pointer
    // is compared until the map confirms it. All this waits until the handlers are done, as they
    // still need the handle and the old procedure.
    if (message == WM_NCDESTROY && FromHandlePermanent(window) == wnd) {
        // The window is gone: give the procedure back and let the object go.
        if (wnd->m_pfnSuper)
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
        wnd->m_pfnSuper = nullptr;
        wnd->Detach();
        // Must stay the last use of `wnd`: an override may delete the object.
        wnd->PostNcDestroy();
    }
    return result;
}

// Null outside message handling. The pointer goes into a growing vector, so a nested message can
// invalidate it; callers here copy the MSG before sending anything on.
const MSG* CWnd::GetCurrentMessage()
{
    const auto& current = Maps().current;
    return current.empty() ? nullptr : &current.back();
}

// A handler that returns FALSE, like a missing one, lets the default processing run, and its
// result replaces whatever was set.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// The replaced procedure comes first, so a subclassed edit or button keeps its native behaviour
// for what the object does not handle.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message now being handled with its original parameters. Called outside a message it
// does nothing and returns 0.
LRESULT CWnd::Default()
{
    const MSG* msg = GetCurrentMessage();
    if (!msg)
        return 0;
    MSG copy = *msg;
    return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

// Returns whether the message was taken; `result` is meaningful to the caller only then. Commands
// and notifications branch off first, because they are matched by id and code and not by message
// number alone.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT unused = 0;
    if (!result)
        result = &unused;
    if (message == WM_COMMAND) {
        // FALSE sends the command on to DefWindowProc.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return lParam && OnNotify(wParam, lParam, result);
    }
    // Every WM_CTLCOLORxxx goes to the one WM_CTLCOLOR entry, with the kind of control.
    AFX_CTLCOLOR ctl{};
    bool ctlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    // The kind is the distance from the first of these messages: WM_CTLCOLOREDIT lies one above
    // WM_CTLCOLORMSGBOX and gives 1, which equals CTLCOLOR_EDIT.
    if (ctlColor)
        ctl = AFX_CTLCOLOR{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), ctlColor ? WM_CTLCOLOR : message, 0, 0);
    if (!entry)
        return FALSE;
    AFX_MSGCALL call;
    call.message = message;
    call.wParam = wParam;
    // For colour messages the handler gets a pointer to the local record, valid only during the
    // call.
    call.lParam = ctlColor ? reinterpret_cast<LPARAM>(&ctl) : lParam;
    call.extra = m_hWnd;
    BOOL handled = entry->pfn(this, *entry, call);
    *result = call.result;
    return handled;
}

// Splits the parameter into id and notification code: 0x030003E9 is id 1001 with code 0x0300,
// EN_CHANGE. TRUE means the command is settled, which includes one that was suppressed because its
// item or control is disabled.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        // A menu item or an accelerator: a command that its update handler disables does not
        // run, however it was sent.
        if (id == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = id;
        // The same route the command itself will take, but asking for its state first.
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word of a menu or accelerator message is 0 or 1 by origin, so both are brought
        // to the one code that command handlers are registered under.
        code = CN_COMMAND;
    } else if (!::IsWindowEnabled(control)) {
        // A notification from a control that has been disabled meanwhile is ignored.
        return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Matched by both the notification code and the sender's id, so one control can have different
    // handlers for different codes.
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(GetMessageMap(), WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry)
        return FALSE;
    AFX_MSGCALL call;
    call.message = WM_NOTIFY;
    call.id = static_cast<UINT>(header->idFrom);
    call.code = static_cast<int>(header->code);
    call.extra = header;
    BOOL handled = entry->pfn(this, *entry, call);
    *result = call.result;
    return handled;
}

// ---- Reflection ---------------------------------------------------------------------------

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Offers a parent's message to the control it concerns. The number is shifted by WM_REFLECT_BASE,
// which keeps a control's entry for itself apart from its entry for the same message from its own
// children.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT unused = 0;
    if (!result)
        result = &unused;
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        // Named with CWnd:: so that a derived OnWndMsg is not entered with the shifted number.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // A control that answers no brush leaves its colours to the parent.
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!entry)
            return FALSE;
        AFX_MSGCALL call;
        call.message = WM_REFLECT_BASE + WM_CTLCOLOR;
        call.lParam = reinterpret_cast<LPARAM>(&ctl);
        call.extra = m_hWnd;
        if (!entry->pfn(this, *entry, call) || !call.result)
            return FALSE;
        *result = call.result;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Works only while the parent is handling the message, since it forwards the top of the message
// stack.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    const MSG* msg = GetCurrentMessage();
    if (!msg)
        return FALSE;
    MSG copy = *msg;
    return OnChildNotify(copy.message, copy.wParam, copy.lParam, result);
}

// A child without a permanent object has nobody to answer, so the parent falls through to its
// default processing.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    return wnd ? wnd->SendChildNotifyLastMsg(result) : FALSE;
}

// The control gets the first say; its brush is used if it gives one, otherwise the default
// processing chooses. An override in the parent that does not call this also bypasses the control.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* control, UINT)
{
    LRESULT result = 0;
    if (control && ReflectLastMsg(control->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    // Menu items are excluded because for them hwndItem holds a menu handle, not a window.
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType != ODT_MENU) {
        // The record names no window: the control with that id, or the one being created now
        // (a list measures its items while it is made, before its parent can know it).
        HWND child = nullptr;
        const auto& creating = Maps().inCreate;
        // Innermost first. The object has its handle already, since the hook attached it before
        // the creation messages were sent; parent and id must both match.
        for (auto it = creating.rbegin(); it != creating.rend() && !child; ++it)
            if ((*it)->m_hWnd && ::GetParent((*it)->m_hWnd) == m_hWnd && ::GetDlgCtrlID((*it)->m_hWnd) == id)
                child = (*it)->m_hWnd;
        if (!child)
            child = ::GetDlgItem(m_hWnd, id);
        if (child && ReflectLastMsg(child))
            return;
    }
    Default();
}

void CWnd::OnDeleteItem(int, DELETEITEMSTRUCT* item)
{
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem))
        return;
    Default();
}

int CWnd::OnCompareItem(int, COMPAREITEMSTRUCT* item)
{
    LRESULT result = 0;
    if (item && ReflectLastMsg(item->hwndItem, &result))
        return static_cast<int>(result);
    return static_cast<int>(Default());
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to the target window's object first, then to each parent in turn, up to and
// including `stop`. The first TRUE ends the walk and means the message has been consumed.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL permanentOnly)
{
    // The children are copied first because a handler may destroy or reorder windows, which would
    // break a walk along live siblings. Each handle is then tested again before use.
    std::vector<HWND> children;
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children) {
        if (!::IsWindow(c))
            continue;
        if (!permanentOnly)
            ::SendMessageA(c, message, wParam, lParam);
        else if (CWnd* wnd = FromHandlePermanent(c))
            wnd->SendMessage(message, wParam, lParam);
        // Checked again, as the message just sent may have destroyed the child. Children without
        // windows of their own are skipped, which spares making a wrapper for them.
        if (deep && ::IsWindow(c) && ::GetTopWindow(c))
            CWnd::FromHandle(c)->SendMessageToDescendants(message, wParam, lParam, deep, permanentOnly);
    }
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- The tree and styles ---------------------------------------------------------------------

CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

// GetParent answers with the owner for an owned popup, so the climb continues through owners and a
// dialog leads to its frame.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    for (HWND up = ::GetParent(top); up; up = ::GetParent(up))
        top = up;
    return FromHandle(top);
}

// Searches depth first: a child is tested, then everything below it, and only then its next
// sibling. With ids repeated in different branches, the first in that order is returned.
CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id && (!onlyPermanent || FromHandlePermanent(c)))
            return FromHandle(c);
        if (CWnd* below = FromHandle(c)->GetDescendantWindow(id, onlyPermanent))
            return below;
    }
    return nullptr;
}

// Returns the previous id.
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongA(m_hWnd, GWL_ID, id)); }

namespace {

// Removal comes before addition, so a bit named in both ends up set. For example 0x50000000
// without 0x10000000 and with 0x00800000 becomes 0x40800000. FALSE means that nothing had to
// change, and then no repositioning is done either.
BOOL ModifyLong(HWND window, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongA(window, index));
    DWORD changed = (style & ~remove) | add;
    if (style == changed)
        return FALSE;
    ::SetWindowLongA(window, index, static_cast<LONG>(changed));
    // A caller passes SWP_FRAMECHANGED, for instance, to have the frame recomputed; size, place,
    // order and activation stay as they are.
    if (flags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) { return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags); }

// ---- Text ---------------------------------------------------------------------------------

void CWnd::GetWindowText(CString& text) const
{
    int length = ::GetWindowTextLengthA(m_hWnd);
    // One extra byte for the terminator, and zero-filled, so a window without text gives an empty
    // string.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    text = buffer.data();
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    text.Empty();
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    // A control that uses the system font answers null, and so does this.
    return font ? static_cast<CFont*>(CGdiObject::FromHandle(font)) : nullptr;
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

// ---- Placing and painting ---------------------------------------------------------------------

void CWnd::ClientToScreen(LPRECT rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2); }
// The rectangle is passed as two points, its top-left and bottom-right corners.
void CWnd::ScreenToClient(LPRECT rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }

// Grows a client rectangle to the window rectangle for the current styles, without room for a
// menu. With adjustBorder the sunken client edge is left out of the sum.
void CWnd::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    DWORD exStyle = GetExStyle();
    if (adjustType == adjustBorder)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, exStyle);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    DWORD style = GetStyle();
    CRect area;
    CRect own;
    GetWindowRect(&own);
    HWND parent = (style & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr;
    if (parent) {
        // A child centres in its parent's client area, in the parent's coordinates.
        ::GetClientRect(parent, &area);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&own), 2);
    } else {
        HWND center = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
        // A hidden or minimised owner has no useful position, so the screen is used in its place.
        if (center && (!::IsWindowVisible(center) || ::IsIconic(center)))
            center = nullptr;
        area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        CRect screen = area;
        if (center)
            ::GetWindowRect(center, &area);
        // Centre minus half the width: on an area from 0 to 1920 a window 400 wide starts at 960 -
        // 200 = 760.
        int x = (area.left + area.right) / 2 - own.Width() / 2;
        int y = (area.top + area.bottom) / 2 - own.Height() / 2;
        // Kept on the screen.
        x = std::max<int>(screen.left, std::min<int>(x, screen.right - own.Width()));
        // The lower bound is applied last, so an oversized window keeps its top-left corner
        // visible: 1200 high on a 1080 screen gives -120 first, then 0.
        y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - own.Height()));
        ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int x = (area.left + area.right) / 2 - own.Width() / 2;
    int y = (area.top + area.bottom) / 2 - own.Height() / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

// A DC from here or from GetWindowDC has to go back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
// Belongs in a WM_PAINT handler and must be paired with EndPaint using the same structure.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint) { return CDC::FromHandle(::BeginPaint(m_hWnd, paint)); }
void CWnd::EndPaint(LPPAINTSTRUCT paint) { ::EndPaint(m_hWnd, paint); }

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption) {
        CWinAppServices* app = CWinAppServices::Current();
        caption = (app && app->m_pszAppName) ? app->m_pszAppName : "Error";
    }
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

// ---- Default handlers ----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These defaults ignore their arguments and replay the current message through Default(). An
// override that passes changed values to the base therefore changes nothing; to alter them it has
// to call DefWindowProc itself.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// ---- CMenu --------------------------------------------------------------------------------

CMenu::~CMenu()
{
    // A menu still attached is destroyed along with the object; call Detach first if it must live
    // on, for instance because a window has taken it over.
    if (m_hMenu)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu) { return Maps().menus.FromHandle(menu); }

void CMenu::DeleteTempMap() { Maps().menus.DeleteTemporaries(); }

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    Maps().menus.Attach(menu, this);
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu)
        Maps().menus.Detach(menu, this);
    m_hMenu = nullptr;
    return menu;
}

// A failed load yields null, which Attach refuses, so the result is FALSE.
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(nullptr, MAKEINTRESOURCEA(id))); }

BOOL CMenu::DestroyMenu()
{
    // Detached before it is destroyed, so the map does not keep an entry for a handle the system
    // may reuse.
    HMENU menu = Detach();
    return menu ? ::DestroyMenu(menu) : FALSE;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    // Holds 255 characters and the terminator; longer item texts are cut.
    char buffer[256] = {};
    int n = ::GetMenuStringA(m_hMenu, item, buffer, sizeof buffer, flags);
    text = buffer;
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, CWnd::SafeHwnd(owner), rect);
}

// ---- CCmdUI -------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu) {
        // A popup's own item is never disabled through its first command.
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // A dialog control: a disabled one that had the focus passes it on.
        if (!on && ::GetFocus() == m_pOther->m_hWnd) {
            // Moves the focus to the next control while this one is still enabled; disabling it
            // first would leave the focus on a window that takes no keyboard input.
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            ::SendMessageA(parent, WM_NEXTDLGCTL, 0, 0);
        }
        m_pOther->EnableWindow(on);
    }
    // Set whichever way `on` goes, and for popups too: it tells DoUpdate that a handler has
    // decided, so the automatic disabling is left out.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // Only a control that declares itself a button gets BM_SETCHECK; to other classes the
        // message number could mean something else.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
    }
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(LPCSTR text)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // ModifyMenu replaces the item's flags along with its text, so greying and the check mark
        // are read first and passed back in.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    } else if (m_pOther) {
        m_pOther->SetWindowText(text);
    }
}

// Routes the update request to the target, then settles the case where no handler called Enable.
// The result tells whether an update handler took the request, not whether the item ended up
// enabled.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing `info` makes this a query: the route reports whether a command handler exists
        // without running it. An item with no handler is thus greyed, and one with a handler
        // enabled.
        BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

void AfxUpdateMenuPopup(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!popup || !popup->m_hMenu)
        return;
    CCmdUI state;
    state.m_pMenu = popup;
    // GetMenuItemCount gives -1 on failure, which must not turn into a huge unsigned limit.
    state.m_nIndexMax = static_cast<UINT>(std::max(0, popup->GetMenuItemCount()));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // a separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A popup: updated through its first item, never disabled for want of a handler.
            state.m_pSubMenu = popup->GetSubMenu(static_cast<int>(state.m_nIndex));
            // A submenu whose first item is a separator or another popup has no command id to ask
            // about and is left as it is.
            if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
                state.m_nID == static_cast<UINT>(-1))
                continue;
            state.DoUpdate(target, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            // Ids from 0xF000 up are the system menu's commands, such as SC_SIZE; the window
            // system carries them out, so a missing handler must not grey them.
            state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
        }
        // An update handler may have added or removed items.
        UINT count = static_cast<UINT>(std::max(0, popup->GetMenuItemCount()));
        if (count < state.m_nIndexMax) {
            // Steps back by the number of items removed, held at 0 because the index is unsigned.
            // With 10 items, index 6 and 7 left, it becomes 3; items that still carry the id just
            // handled are then passed over.
            state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
            while (state.m_nIndex < count && popup->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

// ---- Window DCs -------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(CWnd::SafeHwnd(window)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// EndPaint needs the structure that BeginPaint filled, so `m_ps` has to stay unchanged for the
// object's life. The detach then leaves the CDC part without a handle when its own destructor
// runs.
CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(CWnd::SafeHwnd(window)) { Attach(::GetDC(m_hWnd)); }

// Detach empties the CDC part and yields the handle in one step, so the DC is released once, to
// the window it came from.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the whole window including its frame, with the origin at the window's top-left corner and
// not the client area's.
CWindowDC::CWindowDC(CWnd* window) : m_hWnd(CWnd::SafeHwnd(window)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
