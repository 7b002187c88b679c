// The framework's window classes.
#include "platform/ui/mfc/WndClasses.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

// Registers window classes by name, skipping any name that GetClassInfoA already finds, so a
// repeated call does no harm. RegisterFrameworkClasses passes the fixed names through Register,
// while AfxRegisterWndClass builds a name from its arguments and does its own lookup.
void Register(LPCSTR name, UINT style, HBRUSH background)
{
    WNDCLASSA existing{};
    if (::GetClassInfoA(nullptr, name, &existing))
        return;
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
}

}  // namespace

void tkx::mfc::RegisterFrameworkClasses()
{
    Register(AFX_WND, CS_DBLCLKS, nullptr);
    // A system colour stands in for a brush as its index plus one, so that index 0 is not mistaken
    // for a null brush.
    Register(AFX_WNDFRAMEORVIEW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    Register(AFX_WNDMDIFRAME, CS_DBLCLKS, nullptr);
    Register(AFX_WNDCONTROLBAR, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // The set is never freed and its nodes never move, so the returned c_str() outlives the call.
    // Style 8 with three null handles gives "Afx:8:0:0:0".
    static std::set<std::string>* names = new std::set<std::string>;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", classStyle, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(background)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(icon)));
    auto it = names->insert(name).first;
    WNDCLASSA existing{};
    if (!::GetClassInfoA(nullptr, it->c_str(), &existing)) {
        WNDCLASSA wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = &DefWindowProcA;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        ::RegisterClassA(&wc);
    }
    return it->c_str();
}
