// The conversion's progress dialog: a prompt and a bar, made modeless and stepped while the
// conversion runs without pumping messages.
#pragma once

#include "platform/ui/mfc/AfxWin.h"

class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(CWnd* parent = nullptr);

    // Stores the text and shows it once the prompt control exists.
    void SetPrompt(const CString& text);
    // One step of the bar (PBM_STEPIT), shown at once.
    void StepIt();

    CStatic m_prompt;
    CProgressCtrl m_bar;
    CString m_strPrompt;
    int m_nLower = 1;
    int m_nUpper = 10;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
