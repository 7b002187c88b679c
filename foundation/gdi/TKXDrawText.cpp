// Text drawing for the forms: an opaque fill of the rectangle, then DrawText into it.
#include "foundation/gdi/TKXDrawText.h"

void TKX_DrawTextInRect(LPCSTR text, CDC* dc, LPCRECT rect, CFont* font)
{
    CFont* previous = dc->SelectObject(font);
    dc->ExtTextOut(rect->left, rect->top, ETO_OPAQUE, rect, "", 0, nullptr);
    RECT r = *rect;
    dc->DrawText(text, -1, &r, DT_VCENTER);
    dc->SelectObject(previous);
}

void TKX_GetFontMetrics(CFont* font, TEXTMETRICA* metrics)
{
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CFont* previous = memory.SelectObject(font);
    memory.GetTextMetrics(metrics);
    memory.SelectObject(previous);
    memory.DeleteDC();
}
