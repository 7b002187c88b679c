// ZWorldDialog: a dialog that loads one world by name when its window is made, prepares its
// palette and off-screen surfaces, hands it to a master and forwards timer ticks and paints.
#pragma once

#include "platform/ui/mfc/Dialog.h"

class ZIForm;
class ZIMaster;
class ZPalette;
class ZStarFileManager;
class ZSurfaceDIB;

class ZWorldDialog : public CDialog {
    DECLARE_DYNCREATE(ZWorldDialog)
public:
    ZWorldDialog() = default;
    // Takes the world from the master and deletes it, the surfaces and the palette.
    ~ZWorldDialog() override;

    // Loads, prepares and hands over the world; FALSE (with a log line) when the name does not
    // load, the form is no host form, a plain host's picture cel spec does not load, the world
    // is empty or its depth is not 8, 16, 24 or 32. Nothing is kept after a failure.
    virtual BOOL LoadWorld(const CString& name);
    // The master that hosts the world; none here (a hosting program supplies it).
    virtual ZIMaster* CreateMaster();
    // Called after each tick when redraw on tick is set; nothing here.
    virtual void OnTickRedraw();

    ZIForm* GetWorldForm() const { return m_pWorld; }
    ZIMaster* GetMaster() const { return m_pMaster; }
    ZSurfaceDIB* GetDrawSurface() const { return m_pDrawSurface; }
    ZSurfaceDIB* GetSecondSurface() const { return m_pSecondSurface; }
    ZPalette* GetPalette() const { return m_pPalette; }

    UINT_PTR m_nTimerID = 0;
    LONG m_bRedrawOnTick = 0;
    ZStarFileManager* m_pSource = nullptr;  // not owned
    LONG m_bSecondSurface = 0;
    CString m_strWorldName;
    CString m_strStorageName;

protected:
    // Default creation, then the world; -1 when either fails.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    // Gives up the world and what was made for it.
    void ReleaseWorld();

    ZIForm* m_pWorld = nullptr;
    ZIMaster* m_pMaster = nullptr;  // not owned
    ZSurfaceDIB* m_pDrawSurface = nullptr;
    ZSurfaceDIB* m_pSecondSurface = nullptr;
    ZPalette* m_pPalette = nullptr;

    DECLARE_MESSAGE_MAP()
};
