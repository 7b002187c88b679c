// The rich edit control ("RichEdit20A", and "RICHEDIT" of the first version): a multi-line edit
// with its own background colour, line wrapping set by EM_SETTARGETDEVICE, and its content
// streamed in through a caller's callback (EM_STREAMIN). The content is kept as it arrives.
#include <algorithm>
#include <string>

#include "platform/ui/controls/ControlsInternal.h"
#include "platform/ui/controls/RichEdit.h"

namespace tkx::ui::detail {

namespace {

constexpr LONG kStreamBuffer = 4096;
// However much a callback offers, a stream takes no more than this (nor than the edit's limit).
constexpr size_t kMaxStream = 64u * 1024u * 1024u;

// Asks the callback for buffers until it gives none or reports an error; the bytes gathered.
std::string ReadStream(EDITSTREAM& es, size_t limit)
{
    std::string data;
    std::string buffer(static_cast<size_t>(kStreamBuffer), '\0');
    es.dwError = 0;
    while (data.size() < limit) {
        LONG got = 0;
        DWORD error = es.pfnCallback(es.dwCookie, reinterpret_cast<LPBYTE>(buffer.data()), kStreamBuffer, &got);
        if (error) {
            es.dwError = error;
            break;
        }
        if (got <= 0)
            break;
        size_t n = std::min<size_t>(static_cast<size_t>(std::min(got, kStreamBuffer)), limit - data.size());
        data.append(buffer.data(), n);
    }
    return data;
}

LRESULT RichEditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        if (Window* w = Find(handle))
            w->style |= ES_MULTILINE;  // a rich edit is always multi-line
        return EditWindowProc(handle, message, wParam, lParam);
    case EM_SETBKGNDCOLOR:
        // wParam non-zero: back to the system's window colour. The answer is the old colour.
        return static_cast<LRESULT>(
            SetEditBackground(handle, wParam == 0, wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam)));
    case EM_SETTARGETDEVICE:
        // A line width of 1 without a device: no wrapping; otherwise lines wrap at the edge.
        SetEditWrap(handle, (!wParam && lParam == 1) ? EditWrap::None : EditWrap::Window);
        return TRUE;
    case EM_EXLIMITTEXT:
        return EditWindowProc(handle, EM_LIMITTEXT, lParam ? static_cast<WPARAM>(lParam) : 0x7FFFFFFE, 0);
    case EM_STREAMIN: {
        auto* es = reinterpret_cast<EDITSTREAM*>(lParam);
        UINT format = static_cast<UINT>(wParam);
        if (!es || !es->pfnCallback || !(format & (SF_TEXT | SF_RTF)))
            return 0;
        std::string data = ReadStream(*es, std::min(kMaxStream, EditLimit(handle)));
        SetEditContent(handle, data, (format & SFF_SELECTION) != 0);
        return static_cast<LRESULT>(data.size());
    }
    default:
        return EditWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterRichEditClasses()
{
    HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    RegisterPredefinedClass(RICHEDIT_CLASSA, RichEditProc, CS_DBLCLKS, beam, nullptr);
    RegisterPredefinedClass(RICHEDIT_CLASS10A, RichEditProc, CS_DBLCLKS, beam, nullptr);
}

}  // namespace tkx::ui::detail
