// Fixed system metrics of the window system (the classic desktop look), with the screen's size
// from the back end.
#include "platform/ui/core/WindowInternal.h"

// Answers each metric from a fixed table, apart from the screen-sized ones, which are computed
// from the back end's current screen size. Sizes are in pixels, and an index without a case gives
// 0. Frame layout, hit testing and painting take their border, caption, button and scroll bar
// sizes from here, so changing a value moves all of them together.
int GetSystemMetrics(int index)
{
    SIZE s = tkx::ui::Backend().ScreenSize();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return s.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return s.cy;
    // The screen height less one caption (SM_CYCAPTION, 19): a height of 600 gives 581.
    case SM_CYFULLSCREEN:
        return s.cy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    // LayoutFrame takes 2 off this width for a tool window's caption buttons, making them 11 wide.
    case SM_CXSMSIZE:
        return 13;
    case SM_CYSMSIZE:
        return 15;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMAXTRACK:
        return s.cx + 12;
    case SM_CYMAXTRACK:
        return s.cy + 12;
    // Larger than the screen by a sizing frame of 4 on both sides: 800 gives 808.
    case SM_CXMAXIMIZED:
        return s.cx + 8;
    case SM_CYMAXIMIZED:
        return s.cy + 8;
    case SM_CXMINIMIZED:
    case SM_CXMINSPACING:
        return 160;
    case SM_CYMINIMIZED:
    case SM_CYMINSPACING:
        return 24;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_ARRANGE:
        return 8;
    default:
        return 0;
    }
}
