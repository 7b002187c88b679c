// The about box and the preferences page.
#pragma once

#include "platform/ui/mfc/AfxWin.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};

class CPropPageAppPrefs : public CPropertyPage {
    DECLARE_DYNCREATE(CPropPageAppPrefs)
public:
    CPropPageAppPrefs();
    int m_nCourseDataCodec = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
