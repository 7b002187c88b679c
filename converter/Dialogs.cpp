// The about box and the preferences page.
#include "converter/Dialogs.h"

#include "converter/Resource.h"

// Ties both dialogs to their templates; on the preferences page the selected row is itself the
// coding index, negative without a selection.
IMPLEMENT_DYNCREATE(CPropPageAppPrefs, CPropertyPage)

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr) {}

CPropPageAppPrefs::CPropPageAppPrefs() : CPropertyPage(IDD_PREFS_GENERAL) {}

void CPropPageAppPrefs::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_COURSE_CODEC, m_nCourseDataCodec);
}
