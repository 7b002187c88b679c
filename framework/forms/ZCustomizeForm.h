// Customization records: the editable properties of a form at one place of use, carried by
// form links and shared between their copies; ZCustomizeForm and one class per form kind.
#pragma once

#include "foundation/core/ZByteBuffer.h"
#include "foundation/core/ZCmdTargetBase.h"
#include "foundation/storage/ZStarSpec.h"
#include "platform/afx/CString.h"
#include "platform/gdi/WinGdi.h"

class CArchive;

// What every form has: place, bounds, the enabled, input and visible words, id and group.
class ZCustomizeForm : public ZCmdTargetBase {
    DECLARE_SERIAL(ZCustomizeForm)
public:
    // Defaults of the record; the auto-delete flag is set, so the last link to let go deletes it.
    ZCustomizeForm();
    ~ZCustomizeForm() override = default;

    // Version word, origin, bounds, visible, enabled, input enabled, id and group (read from
    // version 272 on; older records keep group 0).
    void Serialize(CArchive& ar) override;

    DWORD m_nStoredVersion = 0;  // the version word written or read last
    POINT m_ptOrigin = {0, 0};
    RECT m_rcBounds = {0, 0, 0, 0};
    LONG m_bEnabled = 1;
    LONG m_bInputEnabled = 1;
    LONG m_bVisible = 1;
    LONG m_nID = 0;
    LONG m_nGroup = 0;
};

// The frame form's: picture, white background, border, option word, caption with its font,
// transparent caption background and the colour of caption and border.
class ZCustomizeFrameForm : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeFrameForm)
public:
    ZCustomizeFrameForm();
    void Serialize(CArchive& ar) override;

    ZStarSpec m_pictureSpec;
    LONG m_bWhiteBackground = 0;
    LONG m_bBorder = 0;
    DWORD m_dwOptions = 0;
    CString m_strCaption;
    LOGFONTA m_captionFont;
    LONG m_bTransparentCaption = 1;
    COLORREF m_colour = 0;
};

// The text form's: text, font, transparent background and text colour.
class ZCustomizeTextForm : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeTextForm)
public:
    ZCustomizeTextForm();
    void Serialize(CArchive& ar) override;

    CString m_strText;
    LOGFONTA m_font;
    LONG m_bTransparent = 1;
    COLORREF m_textColour = 0;
};

// The window form's: only the common part and its own version word.
class ZCustomizeWndForm : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeWndForm)
public:
    ZCustomizeWndForm() = default;
    void Serialize(CArchive& ar) override;
};

// The control form's: its control data block (from version 264) and window text (from 273).
class ZCustomizeWndCtrlForm : public ZCustomizeWndForm {
    DECLARE_SERIAL(ZCustomizeWndCtrlForm)
public:
    ZCustomizeWndCtrlForm() = default;
    ~ZCustomizeWndCtrlForm() override = default;
    // A stored block size larger than what the archive has left is refused before allocating.
    void Serialize(CArchive& ar) override;

    ZByteBuffer m_data;  // none, size 0, when empty
    CString m_strWindowText;
};

// The actor button's: enabled at start and command id, present only when the common part's
// version reaches 276.
class ZCustomizeActorButton : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeActorButton)
public:
    ZCustomizeActorButton() = default;
    void Serialize(CArchive& ar) override;

    LONG m_bEnabledAtStart = 1;
    LONG m_nCommandID = 0;
};

// The animated actor button's: its command id, present from version 277.
class ZCustomizeAnimatedActorButton : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeAnimatedActorButton)
public:
    ZCustomizeAnimatedActorButton() = default;
    void Serialize(CArchive& ar) override;

    LONG m_nCommandID = 0;
};

// The 3-D device's two customisable words.
class ZCustomizeD3DDevice : public ZCustomizeForm {
    DECLARE_SERIAL(ZCustomizeD3DDevice)
public:
    ZCustomizeD3DDevice() = default;
    void Serialize(CArchive& ar) override;

    DWORD m_dwWord1 = 0;
    DWORD m_dwWord2 = 0;
};

// The 3-D mesh's three floats and one word, after the device's part.
class ZCustomizeD3DMesh : public ZCustomizeD3DDevice {
    DECLARE_SERIAL(ZCustomizeD3DMesh)
public:
    ZCustomizeD3DMesh() = default;
    void Serialize(CArchive& ar) override;

    float m_fValue1 = 1.0f;
    float m_fValue2 = 1.0f;
    float m_fValue3 = 1.0f;
    DWORD m_dwWord = 0;
};
