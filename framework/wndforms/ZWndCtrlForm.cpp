// The control form, the control factory and the rich-text loader.
#include "framework/wndforms/ZWndCtrlForm.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXDrawText.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZIMaster.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"
#include "platform/gdi/CDC.h"

// Registers the class by name so that an archive can create it while loading. The versionable
// schema leaves version handling to Serialize, which writes its own version word.
IMPLEMENT_SERIAL(ZWndCtrlForm, ZWndForm, VERSIONABLE_SCHEMA | 0)

namespace {

// The styles a rich-edit control always gets.
constexpr DWORD kRichEditStyle = WS_VSCROLL | WS_HSCROLL | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOHSCROLL |
                                 ES_AUTOVSCROLL | ES_MULTILINE;
// The two scroll bar bits give 0x300000, ES_SAVESEL 0x8000 and the other four edit styles 0x1C4,
// so a changed constant stops the build.
static_assert(kRichEditStyle == 0x3081C4);

// The nineteen control classes, in the order names and kinds are tried.
struct ControlKind {
    const char* name;
    CRuntimeClass* kind;
    CWnd* (*make)();
    // One common signature over the differing Create methods. The functions cast the pointer
    // without a check, so the caller must have matched it to this entry's kind first.
    BOOL (*create)(CWnd*, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// For controls whose Create takes no caption; the window text is dropped here.
template <class T>
BOOL CreatePlain(CWnd* w, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return static_cast<T*>(w)->Create(style, rect, parent, id);
}
template <class T>
BOOL CreateCaptioned(CWnd* w, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return static_cast<T*>(w)->Create(text, style, rect, parent, id);
}
BOOL CreateRichEdit(CWnd* w, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return static_cast<CRichEditCtrl*>(w)->Create(style | kRichEditStyle, rect, parent, id);
}
// A tooltip's Create takes neither a rectangle nor an id, so both are ignored.
BOOL CreateToolTip(CWnd* w, LPCSTR, DWORD style, const RECT&, CWnd* parent, UINT)
{
    return static_cast<CToolTipCtrl*>(w)->Create(parent, style);
}

// The name string, the run-time class and the constructor all come from one token, so they cannot
// disagree. The lambda captures nothing and therefore converts to the plain function pointer.
#define TKX_CONTROL(theClass, create) {#theClass, RUNTIME_CLASS(theClass), []() -> CWnd* { return new theClass; }, create}
// Creation takes the first entry for which IsKindOf holds, and that also matches derived classes.
// An entry for a class derived from another listed one would have to stand before its base.
const ControlKind kControls[] = {
    TKX_CONTROL(CAnimateCtrl, CreatePlain<CAnimateCtrl>),
    TKX_CONTROL(CButton, CreateCaptioned<CButton>),
    TKX_CONTROL(CComboBox, CreatePlain<CComboBox>),
    TKX_CONTROL(CEdit, CreatePlain<CEdit>),
    TKX_CONTROL(CListBox, CreatePlain<CListBox>),
    TKX_CONTROL(CHeaderCtrl, CreatePlain<CHeaderCtrl>),
    TKX_CONTROL(CHotKeyCtrl, CreatePlain<CHotKeyCtrl>),
    TKX_CONTROL(CListCtrl, CreatePlain<CListCtrl>),
    TKX_CONTROL(CProgressCtrl, CreatePlain<CProgressCtrl>),
    TKX_CONTROL(CRichEditCtrl, CreateRichEdit),
    TKX_CONTROL(CScrollBar, CreatePlain<CScrollBar>),
    TKX_CONTROL(CSliderCtrl, CreatePlain<CSliderCtrl>),
    TKX_CONTROL(CSpinButtonCtrl, CreatePlain<CSpinButtonCtrl>),
    TKX_CONTROL(CStatic, CreateCaptioned<CStatic>),
    TKX_CONTROL(CStatusBarCtrl, CreatePlain<CStatusBarCtrl>),
    TKX_CONTROL(CTabCtrl, CreatePlain<CTabCtrl>),
    TKX_CONTROL(CToolBarCtrl, CreatePlain<CToolBarCtrl>),
    TKX_CONTROL(CToolTipCtrl, CreateToolTip),
    TKX_CONTROL(CTreeCtrl, CreatePlain<CTreeCtrl>),
};
#undef TKX_CONTROL

}  // namespace

// The caller owns the returned object, which has no window until TKX_CreateControlWindow succeeds.
CWnd* TKX_CreateControlByName(const CString& className)
{
    for (const ControlKind& c : kControls)
        if (std::strcmp(c.name, className) == 0)
            return c.make();
    return nullptr;
}

// Matches by kind rather than by name, so an object of a derived class is created through its
// base's entry. The control is not deleted on failure; that stays with the caller.
BOOL TKX_CreateControlWindow(CWnd* control, LPCSTR windowText, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!control)
        return FALSE;
    for (const ControlKind& c : kControls)
        if (control->IsKindOf(c.kind))
            return c.create(control, windowText, style, rect, parent, id);
    return FALSE;
}

// ---- ZRichTextLoader ----------------------------------------------------------------------

BOOL ZRichTextLoader::StreamInRTF(const BYTE* data, DWORD size)
{
    if (!m_pControl || !data || size == 0)
        return FALSE;
    // The callback gets the address of this member as its cookie and advances it, so each call
    // sets it afresh. The bytes are not copied and must stay valid until StreamIn returns.
    m_source = {data, size};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&m_source);
    stream.pfnCallback = &ZRichTextLoader::StreamCallback;
    m_pControl->StreamIn(SF_RTF, stream);
    return TRUE;
}

// With 10 bytes left and requests for 4, successive calls deliver 4, 4, 2 and then 0, which ends
// the stream.
DWORD ZRichTextLoader::StreamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got)
{
    auto* source = reinterpret_cast<Source*>(cookie);
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // number and pass the limit.
    const DWORD n = count > 0 ? std::min(static_cast<DWORD>(count), source->left) : 0;
    if (n)
        std::memcpy(buffer, source->data, n);
    source->data += n;
    source->left -= n;
    if (got)
        *got = static_cast<LONG>(n);
    // Zero means no error; the end of the data is told only through the count in got.
    return 0;
}

// ---- ZWndCtrlForm -------------------------------------------------------------------------

BOOL ZWndCtrlForm::CreateWindowObject(const RECT* rect)
{
    // The fallback is used only when no control class is set. A class that is set but unknown goes
    // on to the registry below, not to the fallback.
    const CString& name = m_strControlClass.IsEmpty() ? m_strFallbackClass : m_strControlClass;
    CWnd* control = TKX_CreateControlByName(name);
    if (!control && !m_strControlClass.IsEmpty()) {
        // Only a window class of the registry is ever constructed.
        CRuntimeClass* kind = TKX_LookupRuntimeClass(m_strControlClass);
        // The base check makes the cast valid. A class found this way must still derive from one
        // of the listed controls, or creating its window fails below.
        if (kind && kind->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
            control = static_cast<CWnd*>(kind->CreateObject());
    }
    if (!control)
        return FALSE;
    m_rcBounds = *rect;
    CWnd* host = AskMaster<CWnd*>(nullptr, [](ZIMaster* m) { return m->GetHostWindow(); });
    if (!TKX_CreateControlWindow(control, m_strWindowText, m_nWindowStyle, *rect, host, static_cast<UINT>(GetID()))) {
        // m_pWindow is set only after success, so on this path nothing else holds the object and
        // it is deleted here.
        delete control;
        return FALSE;
    }
    m_pWindow = control;
    return TRUE;
}

BOOL ZWndCtrlForm::ApplyWindowSettings()
{
    // The base settings come first, and nothing specific to the kind is applied if they fail.
    if (!ZWndForm::ApplyWindowSettings())
        return FALSE;
    if (m_pWindow->IsKindOf(RUNTIME_CLASS(CComboBox))) {
        auto* combo = static_cast<CComboBox*>(m_pWindow);
        if (!m_strItemList.IsEmpty()) {
            const char* p = m_strItemList;
            // Empty pieces are skipped: "A\r\n\r\nB" adds just A and B. The last piece has no
            // separator after it, so the loop ends only after adding it.
            for (;;) {
                const char* cut = std::strstr(p, "\r\n");
                CString piece = cut ? CString(p, static_cast<int>(cut - p)) : CString(p);
                if (!piece.IsEmpty())
                    combo->AddString(piece);
                if (!cut)
                    break;
                p = cut + 2;
            }
            combo->SetCurSel(0);
        }
    } else if (m_pWindow->IsKindOf(RUNTIME_CLASS(CListCtrl))) {
        m_pWindow->SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(m_crBackground));
        // A list view keeps a separate background colour for its text; without this line the text
        // would stand on differently coloured boxes.
        m_pWindow->SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(m_crBackground));
    } else if (m_pWindow->IsKindOf(RUNTIME_CLASS(CRichEditCtrl))) {
        auto* rich = static_cast<CRichEditCtrl*>(m_pWindow);
        rich->SetBackgroundColor(FALSE, m_crBackground);
        // A null device with line width 0 makes the control wrap its text at the window's width.
        rich->SetTargetDevice(nullptr, 0);
        if (m_data.GetSize() > 0) {
            // A local loader is enough, because StreamIn makes all its callbacks before it
            // returns.
            ZRichTextLoader loader(rich);
            loader.StreamInRTF(m_data.GetData(), m_data.GetSize());
        }
    }
    return TRUE;
}

void ZWndCtrlForm::DrawDebugInfo(ZSurface* surface, const RECT* clip)
{
    RECT meet;
    // Without a clip the form's own bounds are used, so only an empty form is skipped. The
    // intersection just decides whether to draw; the drawing itself uses the full bounds.
    if (!surface || !::IntersectRect(&meet, &m_rcBounds, clip ? clip : &m_rcBounds))
        return;
    ZSurfaceDrawGuard guard(surface);
    HDC hdc = guard.GetDC();
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    CBrush red(RGB(255, 0, 0));
    dc.FrameRect(&m_rcBounds, &red);
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 14;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    TKX_GetFontMetrics(&font, &metrics);
    // One pixel in on every side, so the text stays clear of the red frame.
    RECT rect = m_rcBounds;
    ::InflateRect(&rect, -1, -1);
    CString lines[3];
    lines[0].Format("Name: %s", static_cast<LPCSTR>(GetName()));
    lines[1].Format("Class: %s", GetRuntimeClass()->m_lpszClassName);
    lines[2].Format("Control Class: %s [%s]", static_cast<LPCSTR>(m_strControlClass), static_cast<LPCSTR>(m_strFallbackClass));
    for (const CString& line : lines) {
        // Only whole lines are drawn. With 38 pixels of room and a line height of 16, two lines
        // fit, and the third would end at 48.
        if (rect.top + metrics.tmHeight > rect.bottom)
            break;
        TKX_DrawTextInRect(line, &dc, &rect, &font);
        rect.top += metrics.tmHeight;
    }
    // The guard owns the DC. Without Detach the CDC destructor would delete it.
    dc.Detach();
}

// Returns null when memory runs out instead of throwing; the caller owns the object.
ZCustomizeForm* ZWndCtrlForm::CreateCustomization() { return new (std::nothrow) ZCustomizeWndCtrlForm; }

void ZWndCtrlForm::SaveCustomization(ZCustomizeForm* c)
{
    ZWndForm::SaveCustomization(c);
    // The cast gives null for a null pointer or another kind of customization, and then only the
    // base part is saved.
    if (auto* mine = dynamic_cast<ZCustomizeWndCtrlForm*>(c)) {
        mine->m_data = m_data;
        mine->m_strWindowText = m_strWindowText;
    }
}

void ZWndCtrlForm::ApplyCustomization(ZCustomizeForm* c)
{
    ZWndForm::ApplyCustomization(c);
    if (!c || !c->IsKindOf(RUNTIME_CLASS(ZCustomizeWndCtrlForm)))
        return;
    auto* mine = static_cast<ZCustomizeWndCtrlForm*>(c);
    // The data block is taken over even when empty, which clears the form's own, whereas an empty
    // window text leaves the present one in place.
    m_data = mine->m_data;
    if (!mine->m_strWindowText.IsEmpty())
        m_strWindowText = mine->m_strWindowText;
}

// Both directions must keep the same field order, since the record holds no field names.
void ZWndCtrlForm::Serialize(CArchive& ar)
{
    ZWndForm::Serialize(ar);
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_strControlClass << m_strFallbackClass << m_strItemList << m_strWindowText;
        ar << m_data;
        return;
    }
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar >> m_strControlClass >> m_strFallbackClass >> m_strItemList >> m_strWindowText;
    // Earlier records end after the four strings, so reading a block from them would run into
    // whatever follows; m_data then stays as it was.
    if (version >= 264) {
        m_data.Free();
        ar >> m_data;  // the size is checked against the bytes left before anything is allocated
    }
}
