// The window system's Win32 calls: classes, windows and their tree, placement, text, focus, capture,
// enabling, the message queue, timers, key state, metrics, painting, scroll bars, menus, accelerators.
#pragma once

#include "platform/ui/core/WinUserDefs.h"

// ---- Window classes ------------------------------------------------------------------------
// Class names compare without regard to case. The predefined classes ("BUTTON", "EDIT",
// "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", "MDICLIENT", the dialog class "#32770" and
// the common controls) exist from the start.
WORD RegisterClassA(const WNDCLASSA* wndClass);
WORD RegisterClassExA(const WNDCLASSEXA* wndClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass);
int GetClassNameA(HWND window, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtrA(HWND window, int index);
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define GetClassLongPtr GetClassLongPtrA
#define SetClassLongPtr SetClassLongPtrA

// ---- Creating and destroying ---------------------------------------------------------------
// Messages in order: WM_GETMINMAXINFO (sizable top-level windows), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY to the parent; then the showing of a
// WS_VISIBLE window. WM_NCCREATE answering FALSE or WM_CREATE answering -1 fails the creation.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
// Owned windows go first; then WM_DESTROY to the window and its children (parent first) and
// WM_NCDESTROY (children first).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// WH_CBT only, for this thread (threadId 0 or the current thread); the latest hook runs first
// and passes on with CallNextHookEx.
HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
#define SetWindowsHookEx SetWindowsHookExA

// ---- The window tree -----------------------------------------------------------------------
HWND GetParent(HWND window);  // a child's parent, a pop-up's owner, else null
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND window, UINT relation);
HWND GetTopWindow(HWND window);  // the first child (null: the topmost top-level window)
HWND GetNextWindow(HWND window, UINT relation);
HWND GetDesktopWindow();
HWND GetAncestor(HWND window, UINT flags);
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
BOOL IsChild(HWND parent, HWND window);  // any depth
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);  // all descendants
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);                     // top-level windows
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName);
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND WindowFromPoint(POINT screenPoint);  // skips hidden and disabled windows
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);
HWND GetLastActivePopup(HWND owner);

// ---- Window data ---------------------------------------------------------------------------
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
BOOL SetPropA(HWND window, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND window, LPCSTR name);
HANDLE RemovePropA(HWND window, LPCSTR name);
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA

// ---- Text ----------------------------------------------------------------------------------
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND window);
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA

// ---- Showing, moving and placement ---------------------------------------------------------
BOOL ShowWindow(HWND window, int command);  // TRUE when the window was visible before
BOOL IsWindowVisible(HWND window);          // it and all its ancestors
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL OpenIcon(HWND window);
BOOL CloseWindow(HWND window);  // minimises it

// ---- Focus, activation, capture, enabling ---------------------------------------------------
HWND SetFocus(HWND window);  // refused (null) for a hidden or disabled window
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// A disabled window takes no mouse, keyboard or dropped-file input; disabling it takes the
// focus from it and from its descendants. Returns TRUE when it was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// ---- The caret: one for the whole system, owned by a window; its place in the owner's client
// area is what GetCaretPos tells (controls draw their own caret).
BOOL CreateCaret(HWND window, HBITMAP shape, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);

// ---- Messages ------------------------------------------------------------------------------
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Order of retrieval: posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER. In a run without a
// user, GetMessage with nothing left to wait for (no message, no paint, no timer) returns FALSE
// as if WM_QUIT had come, so that a message loop ends instead of hanging.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);  // WM_KEYDOWN of a character key posts WM_CHAR
LRESULT DispatchMessageA(const MSG* msg);
BOOL WaitMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT RegisterWindowMessageA(LPCSTR name);  // 0xC000 and up, the same number for the same name
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define RegisterWindowMessage RegisterWindowMessageA

// ---- Timers (on the platform clock, timeGetTime) -------------------------------------------
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Keyboard and mouse state ---------------------------------------------------------------
// GetKeyState: the state as of the last key message taken from the queue (0x8000 down, 1
// toggled); GetAsyncKeyState: the state now (0x8000 down).
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state);  // 256 bytes
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
BOOL MessageBeep(UINT type);
void keybd_event(BYTE virtualKey, BYTE scan, DWORD flags, ULONG_PTR extra);
#define KEYEVENTF_KEYUP 0x0002u

// ---- System metrics and parameters ----------------------------------------------------------
int GetSystemMetrics(int index);

// ---- Painting ------------------------------------------------------------------------------
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL UpdateWindow(HWND window);  // paints the window and its children at once, and presents
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC GetWindowDC(HWND window);  // the whole window, frame included
HDC GetDCEx(HWND window, HRGN clip, DWORD flags);
#define DCX_WINDOW 0x00000001u
#define DCX_CACHE 0x00000002u
#define DCX_CLIPCHILDREN 0x00000008u
#define DCX_CLIPSIBLINGS 0x00000010u
#define DCX_PARENTCLIP 0x00000020u
#define DCX_EXCLUDERGN 0x00000040u
#define DCX_INTERSECTRGN 0x00000080u
#define DCX_LOCKWINDOWUPDATE 0x00000400u
BOOL LockWindowUpdate(HWND window);
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags);
#define SW_SCROLLCHILDREN 0x0001u
#define SW_INVALIDATE 0x0002u
#define SW_ERASE 0x0004u
HWND WindowFromDC(HDC dc);

// Drawing helpers of the window system (frames, edges, focus rectangles, icons).
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                UINT flags);
#define DI_NORMAL 0x0003u

// ---- Scroll bars of windows (SB_HORZ, SB_VERT) and scroll-bar controls (SB_CTL) ------------
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);

// ---- Menus ---------------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a popup alive
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or -1 (0xFFFFFFFF) without the item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_CHECKED, or -1
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The item's flags; for a popup the count of its items in the high byte; -1 without the item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for popups and missing items
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
#define GetMenuString GetMenuStringA
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT flags);
// Shows the popup and runs the menu's modal loop; with TPM_RETURNCMD the chosen command is
// returned instead of posted as WM_COMMAND to `owner`. In a run without a user the scripted
// answer (harness) is taken, else the menu is dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL EndMenu();

// ---- Accelerators --------------------------------------------------------------------------
// A key message that matches an entry becomes WM_COMMAND (HIWORD(wParam) 1) sent to `window`.
// When the command is an item of the window's menu, WM_INITMENU and WM_INITMENUPOPUP are sent
// first, and a disabled or greyed item sends nothing. TRUE when the message was an accelerator.
int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg);
#define TranslateAccelerator TranslateAcceleratorA

// ---- MDI -----------------------------------------------------------------------------------
// The frame and child procedures' defaults: an MDI frame passes what it does not handle to
// DefFrameProc with its "MDICLIENT" window, a child to DefMDIChildProc.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                      HWND client, HINSTANCE instance, LPARAM param);
// Ctrl+F4 closes the active child, Ctrl+F6 activates the next one.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
#define DefFrameProc DefFrameProcA
#define DefMDIChildProc DefMDIChildProcA
#define CreateMDIWindow CreateMDIWindowA

// ---- Cursors and icons ---------------------------------------------------------------------
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);  // the standard cursors (IDC_xxx)
#define LoadCursor LoadCursorA
namespace tkx::ui {
// The standard icons (IDI_xxx), drawn by the window system; null for any other name. LoadIcon
// with a null instance gives these.
HICON StandardIcon(LPCSTR name);
}  // namespace tkx::ui
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
