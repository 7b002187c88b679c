// The world dialog: loading and preparing its world, ticks and paints through the master.
#include "framework/wndforms/ZWorldDialog.h"

#include <memory>

#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFileManager.h"
#include "foundation/storage/ZStarSpec.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZIMaster.h"
#include "framework/worlds/ZIHostForm.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "platform/afx/Exceptions.h"
#include "platform/ui/mfc/Wnd.h"

// Hosts one world inside a dialog and releases it with everything made for it. OnCreate calls
// LoadWorld, which builds the form, palette and surfaces in local owners and moves them into the
// members only when nothing can be refused any more. The master from CreateMaster then receives
// the world, and OnTimer and OnPaint forward to that master. World name, storage name and source
// must therefore be set before the window is created.
IMPLEMENT_DYNCREATE(ZWorldDialog, CDialog)

BEGIN_MESSAGE_MAP(ZWorldDialog, CDialog)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

ZWorldDialog::~ZWorldDialog() { ReleaseWorld(); }

void ZWorldDialog::ReleaseWorld()
{
    // The master may hold another world by now, so it is cleared only if it still points at this
    // one, and before that world is deleted.
    if (m_pMaster && m_pWorld && m_pMaster->GetWorld() == m_pWorld)
        m_pMaster->SetWorld(nullptr);
    m_pMaster = nullptr;
    delete m_pWorld;
    m_pWorld = nullptr;
    // The surfaces go before the palette they were created with.
    delete m_pDrawSurface;
    m_pDrawSurface = nullptr;
    delete m_pSecondSurface;
    m_pSecondSurface = nullptr;
    delete m_pPalette;
    m_pPalette = nullptr;
}

// A null master is allowed: loading still succeeds, and ticks and paints skip it.
ZIMaster* ZWorldDialog::CreateMaster() { return nullptr; }
void ZWorldDialog::OnTickRedraw() {}

BOOL ZWorldDialog::LoadWorld(const CString& name)
{
    // The previous world is gone even if the new one fails to load.
    ReleaseWorld();
    ZStarSpec spec;
    spec.m_nKind = ZStarSpec::kindStream;
    spec.m_strName = name;
    spec.m_strStorage = m_strStorageName;
    // Local owners free whatever has been loaded on each early return below.
    std::unique_ptr<ZIForm> world;
    try {
        world.reset(ZFormLoader::Instance()->LoadForm(spec, m_pSource));
    } catch (CException* e) {
        TKX_LogException(0, &TKX_LOG_TKX, e, "ZWorldDialog::LoadWorld");
        // MFC exceptions are caught by pointer and must be freed with Delete.
        e->Delete();
    }
    if (!world) {
        TKX_Log("ZWorldDialog::LoadWorld: The world '%s' could not be loaded.\n", static_cast<LPCSTR>(name));
        return FALSE;
    }
    if (!world->IsKindOf(RUNTIME_CLASS(ZIHostForm))) {
        TKX_Log("ZWorldDialog::LoadWorld: '%s' is not a host form.\n", static_cast<LPCSTR>(name));
        return FALSE;
    }

    // Colour depth and palette.
    int depth = 0;
    std::unique_ptr<ZPalette> palette;
    // A world states its own colour depth and may name a palette. A plain host form has neither
    // here, so its depth is taken from its picture.
    if (!world->IsKindOf(RUNTIME_CLASS(ZIWorld))) {
        auto* host = static_cast<ZIHostForm*>(world.get());
        std::unique_ptr<CObject> cel;
        try {
            // A missing source or picture spec leaves the cel null, which ends in the failure
            // below.
            if (m_pSource && host->GetPictureSpec() && host->GetPictureSpec()->IsValid())
                cel.reset(m_pSource->LoadObject(*host->GetPictureSpec(), RUNTIME_CLASS(ZCelSpec)));
        } catch (CException* e) {
            TKX_LogException(0, &TKX_LOG_TKX, e, "ZWorldDialog::LoadWorld");
            e->Delete();
        }
        if (!cel || !cel->IsKindOf(RUNTIME_CLASS(ZCelSpec))) {
            TKX_Log("ZWorldDialog::LoadWorld: The picture of '%s' could not be loaded.\n", static_cast<LPCSTR>(name));
            return FALSE;
        }
        depth = static_cast<ZCelSpec*>(cel.get())->m_nBitCount;
    } else {
        auto* w = static_cast<ZIWorld*>(world.get());
        if (w->m_paletteSpec.IsValid() && m_pSource) {
            try {
                // A loaded object of the wrong kind is deleted, and the world is then treated as
                // having no palette.
                CObject* loaded = m_pSource->LoadObject(w->m_paletteSpec, RUNTIME_CLASS(ZPalette));
                if (loaded && loaded->IsKindOf(RUNTIME_CLASS(ZPalette)))
                    palette.reset(static_cast<ZPalette*>(loaded));
                else
                    delete loaded;
            } catch (CException* e) {
                TKX_LogException(0, &TKX_LOG_TKX, e, "ZWorldDialog::LoadWorld");
                e->Delete();
            }
        }
        depth = w->m_nColorDepth;
        // Only 8-bit pixels are palette indexes, so a missing palette is replaced here and stays
        // null for deeper worlds.
        if (depth == 8 && !palette) {
            TKX_Log("Worlds with 256 colors require a palette. A temporary palette has been created but you should assign one.\n");
            palette = std::make_unique<ZPalette>();
            palette->CreateCube(0);
        }
    }
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        TKX_Log("ZWorldDialog::LoadWorld: '%s' has a colour depth of %d.\n", static_cast<LPCSTR>(name), depth);
        return FALSE;
    }
    const RECT& b = world->GetBounds();
    // The surfaces start at zero wherever the world lies: bounds of (100, 50, 740, 530) give an
    // area of 640 by 480.
    const RECT area = {0, 0, b.right - b.left, b.bottom - b.top};
    if (area.right <= 0 || area.bottom <= 0) {
        TKX_Log("ZWorldDialog::LoadWorld: '%s' is empty.\n", static_cast<LPCSTR>(name));
        return FALSE;
    }

    // The surfaces.
    std::unique_ptr<ZSurfaceDIB> draw, second;
    try {
        draw = std::make_unique<ZSurfaceDIB>();
        draw->Create(&area, static_cast<SHORT>(depth), palette.get());
        if (m_bSecondSurface) {
            second = std::make_unique<ZSurfaceDIB>();
            // Both surfaces share size, depth and palette.
            second->Create(&area, static_cast<SHORT>(depth), palette.get());
        }
    } catch (CException* e) {
        TKX_LogException(0, &TKX_LOG_TKX, e, "ZWorldDialog::LoadWorld");
        e->Delete();
        return FALSE;
    }

    // No step from here on returns failure, so ownership passes from the locals to the members.
    m_pPalette = palette.release();
    m_pDrawSurface = draw.release();
    m_pSecondSurface = second.release();
    m_pWorld = world.release();
    // Called after the members are set, so an override can already use the world, surfaces and
    // palette.
    m_pMaster = CreateMaster();
    m_pWorld->Realize(m_pMaster);
    m_pWorld->SetParentTree(nullptr);
    if (m_pMaster)
        m_pMaster->SetWorld(m_pWorld);
    return TRUE;
}

int ZWorldDialog::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes Windows abandon the dialog's creation, so no dialog stays open without a
    // world.
    return LoadWorld(m_strWorldName) ? 0 : -1;
}

void ZWorldDialog::OnTimer(UINT_PTR id)
{
    if (id == m_nTimerID) {
        // The tick comes first, so that a redraw shows the state after it.
        if (m_pMaster)
            m_pMaster->Tick();
        if (m_bRedrawOnTick)
            OnTickRedraw();
    }
    CDialog::OnTimer(id);
}

void ZWorldDialog::OnPaint()
{
    // Built even without a master, since it validates the update region; otherwise WM_PAINT would
    // keep coming back.
    CPaintDC dc(this);
    if (m_pMaster)
        m_pMaster->Redraw(&dc.m_ps.rcPaint, 1);
}
