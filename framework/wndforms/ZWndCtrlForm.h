// ZWndCtrlForm: the window form whose control class is chosen by name (the control factory
// or the run-time class registry), filled from its stored items, colours and data block;
// ZRichTextLoader streams RTF into a rich-edit control from memory.
#pragma once

#include "foundation/core/ZByteBuffer.h"
#include "framework/wndforms/ZWndForm.h"

// A new, not yet created control object of that MFC class name (case-sensitive, one of the
// nineteen control classes); none for any other name.
CWnd* TKX_CreateControlByName(const CString& className);
// The control class's own Create with these arguments (a rich edit always adds
// WS_VSCROLL | WS_HSCROLL | ES_SAVESEL | ES_NOHIDESEL | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
// ES_MULTILINE); FALSE for an object of none of the nineteen classes.
BOOL TKX_CreateControlWindow(CWnd* control, LPCSTR windowText, DWORD style, const RECT& rect, CWnd* parent, UINT id);

class ZRichTextLoader {
public:
    explicit ZRichTextLoader(CRichEditCtrl* control) : m_pControl(control) {}

    // Streams the bytes in as RTF; FALSE without a control or data.
    BOOL StreamInRTF(const BYTE* data, DWORD size);
    // Gives the control min(count, left) bytes of the source and 0 (done when 0 came back).
    static DWORD StreamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got);

private:
    struct Source {
        const BYTE* data;
        DWORD left;
    };
    CRichEditCtrl* m_pControl;
    Source m_source = {nullptr, 0};
};

class ZWndCtrlForm : public ZWndForm {
    DECLARE_SERIAL(ZWndCtrlForm)
public:
    ZWndCtrlForm() = default;
    // Deletes the control object and frees the data block.
    ~ZWndCtrlForm() override = default;

    // The control by name (the factory, else a CWnd class of the registry), created with the
    // window text and the stored style as a child of the master's host window.
    BOOL CreateWindowObject(const RECT* rect) override;
    // The base settings, then by kind: combo items, list-view colours, rich-edit colour,
    // wrapping and content.
    BOOL ApplyWindowSettings() override;
    void DrawDebugInfo(ZSurface* surface, const RECT* clip) override;
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    // The window form's record, then a version word, the four strings and (from 264) the data
    // block; a stored size beyond what the archive holds is refused before allocating.
    void Serialize(CArchive& ar) override;

    void SetData(const BYTE* data, DWORD size) { m_data.Set(data, size); }
    const ZByteBuffer& GetData() const { return m_data; }

    CString m_strControlClass;
    CString m_strFallbackClass;
    CString m_strItemList;   // combo items separated by "\r\n"
    CString m_strWindowText;

private:
    ZByteBuffer m_data;
};
