// ZCmdItem: a stored description of a command that a screen offers: a command type, four
// integer arguments and three texts. Made only by reading it from an archive.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZCmdItem : public CObject {
    DECLARE_SERIAL(ZCmdItem)
public:
    // The command types.
    enum : LONG {
        kCustom = 0,
        kGotoWorld = 1,
        kOpenDlgWorld = 2,
        kExit = 3,
        kOKDlgWorld = 4,
        kCancelDlgWorld = 5,
        kActivateMenuForm = 6,
        kGoToURL = 7,
        kOpenFileDlg = 8,
        kSaveFileDlg = 9,
        kMessageBox = 10,
    };
    // The automaton messages of the two dialog-closing types.
    static constexpr UINT kMsgOKDlgWorld = 0x8000105;
    static constexpr UINT kMsgCancelDlgWorld = 0x8000106;

    ZCmdItem() = default;
    ~ZCmdItem() override = default;

    // The name of a command type ("Custom", "GotoWorld" ...); empty for another value.
    static CString TypeName(LONG type);

    // Version word, type, argument 1, argument 3, argument 2, text 1, then (from version 260)
    // argument 4, text 2 and text 3; older records hold one word there that is skipped.
    void Serialize(CArchive& ar) override;

    LONG m_nType = 0;
    LONG m_nArg1 = 0;
    LONG m_nArg2 = 0;
    CString m_strText1;
    LONG m_nArg3 = 0;
    LONG m_nArg4 = 0;
    CString m_strText2;
    CString m_strText3;
};
