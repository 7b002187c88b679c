// The conversion's progress dialog.
#include "converter/ProgressDlg.h"

#include "converter/Resource.h"

// Shows the conversion's prompt and moves its bar one unit per step. The range is sent only while
// the dialog initialises, so m_nLower and m_nUpper must be set before the window is created; a
// StepIt before then does nothing.
CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

void CProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROMPT, m_prompt);
    DDX_Control(dx, IDC_PROGRESS, m_bar);
    DDX_Text(dx, IDC_PROMPT, m_strPrompt);
}

BOOL CProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(m_nLower, m_nUpper));
    m_bar.SendMessage(PBM_SETSTEP, 1, 0);
    return TRUE;
}

void CProgressDlg::SetPrompt(const CString& text)
{
    m_strPrompt = text;
    if (m_prompt.m_hWnd)
        m_prompt.SetWindowText(text);
}

void CProgressDlg::StepIt()
{
    if (m_bar.m_hWnd)
        m_bar.SendMessage(PBM_STEPIT, 0, 0);
}
