// The overview view and window placements.
#include "converter/ViewKelm.h"

#include <memory>

#include "converter/ConvertApp.h"
#include "converter/DocKelm.h"
#include "converter/Resource.h"
#include "course/store/ECourseStoreManagerKelm.h"
#include "foundation/log/TKXLog.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/surfaces/ZSurfaceDC.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "platform/ui/app/WinAppServices.h"

// Shows a course's overview picture and keeps window placements in the profile. The first update
// loads the picture, which fixes the view's size and creates the 16-bit surface, then sets the
// title and fits the frame around that size. Each paint fills the clipped part of the surface with
// white, draws the picture into the surface and copies that part to the window. CWndPlacement is
// separate from the view: it holds one WINDOWPLACEMENT and moves it between a window and the
// profile.
IMPLEMENT_DYNCREATE(CViewKelm, CView)

BEGIN_MESSAGE_MAP(CViewKelm, CView)
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_COMMAND(ID_VIEW_RERENDER, OnRerender)
END_MESSAGE_MAP()

const CString g_strWindowPosSection = "Window Pos\\";

// The view owns its surface; deleting null is harmless when none was ever created.
CViewKelm::~CViewKelm() { delete m_pSurface; }

CDocKelm* CViewKelm::GetDocument() const { return dynamic_cast<CDocKelm*>(m_pDocument); }

void CViewKelm::OnInitialUpdate()
{
    // This comes before ResizeParentToFit, which reads the width and height that the picture sets.
    SetupPicture();
    if (CDocKelm* doc = GetDocument())
        doc->SetFrameTitle(this, "Course Overview");
    ResizeParentToFit(FALSE);
    CView::OnInitialUpdate();
}

BOOL CViewKelm::LoadCoursePicture()
{
    CRect picture(0, 0, m_nWidth, m_nHeight);
    // The palette must be filled before CreateSurface, which hands it to the new surface.
    m_palette.CreateCube(FALSE);
    CDocKelm* doc = GetDocument();
    if (!doc || !doc->GetCourseStore())
        return FALSE;
    std::unique_ptr<ZCelDIB> cel;
    try {
        cel.reset(doc->GetCourseStore()->GetCourseInfoCel());
    } catch (CException* e) {
        // A picture that fails to load is logged and then treated like a missing one: the view
        // keeps its 320 x 240 and still gets a surface.
        TKX_LogException(0, &TKX_LOG_DEF, e, "CViewKelm::LoadCoursePicture");
        e->Delete();
    }
    if (cel) {
        picture = cel->GetBounds();
        m_nWidth = picture.Width();
        m_nHeight = picture.Height();
    }
    CreateSurface(picture, 16);
    return TRUE;
}

void CViewKelm::CreateSurface(const RECT& rect, int bitsPerPixel)
{
    // The new surface is finished before the old one is deleted, so an exception from Create
    // leaves m_pSurface as it was.
    auto surface = std::make_unique<ZSurfaceDIB>();
    surface->Create(&rect, static_cast<SHORT>(bitsPerPixel), &m_palette);
    delete m_pSurface;
    m_pSurface = surface.release();
}

void CViewKelm::ResizeParentToFit(BOOL centre)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    // A side below 60 is raised to 60: a 200 x 40 picture gets an area of 200 x 60.
    const int width = std::max(m_nWidth, 60), height = std::max(m_nHeight, 60);
    // The frame's place in the coordinates of its own parent (the MDI client): converting into
    // the main window's client coordinates would move the frame by the tool bar each time.
    CRect window;
    GetWindowRect(&window);
    HWND parent = ::GetParent(frame->m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&window), 2);
    CRect client(window.left, window.top, window.left + width, window.top + height);
    // Grows the rectangle from the wanted client area to the whole frame, borders and caption
    // included.
    frame->CalcWindowRect(&client, CWnd::adjustBorder);
    client.bottom += 2 * GetSystemMetrics(SM_CYBORDER);
    frame->MoveWindow(&client, TRUE);
    if (centre)
        frame->CenterWindow();
}

void CViewKelm::OnDraw(CDC* dc)
{
    // A paint that arrives while another is running returns at once, so the shared surface is not
    // redrawn halfway through.
    if (m_bPainting)
        return;
    m_bPainting = TRUE;
    // A picture that cannot be drawn leaves the view white; the failure is logged once.
    try {
        CRect clip;
        // With an empty clip region the null rectangle makes PaintRect take the whole surface.
        if (dc->GetClipBox(&clip) == NULLREGION)
            PaintRect(dc, nullptr, TRUE);
        else
            PaintRect(dc, &clip, TRUE);
    } catch (CException* e) {
        if (!m_bPaintFailed)
            TKX_LogException(0, &TKX_LOG_DEF, e, "CViewKelm::OnDraw");
        m_bPaintFailed = TRUE;
        e->Delete();
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(255, 255, 255));
    }
    m_bPainting = FALSE;
}

void CViewKelm::PaintRect(CDC* dc, const RECT* rect, BOOL render)
{
    if (!m_pSurface)
        return;
    CRect bounds = m_pSurface->GetBounds();
    CRect area = bounds;
    if (rect) {
        // An all-zero rectangle means that there is nothing to paint, unlike a null one, which
        // means everything.
        if (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0)
            return;
        if (!area.IntersectRect(rect, &bounds))
            return;
    }
    if (render)
        RenderSurface(&area);
    ZSurfaceDC target(dc->m_hDC, m_pSurface->GetPalette());
    // Source and destination are the same rectangle, so pixels are copied one to one, without
    // scaling.
    target.DrawOn(&area, m_pSurface, &area, nullptr);
}

void CViewKelm::RenderSurface(const RECT* rect)
{
    // White goes down first, so a course without a picture shows white.
    m_pSurface->FillRect(rect, WHITENESS);
    DrawCoursePicture();
}

void CViewKelm::DrawCoursePicture()
{
    CDocKelm* doc = GetDocument();
    if (!doc || !doc->GetCourseStore())
        return;
    // The picture is fetched from the store for each render and freed afterwards. An exception
    // here is caught in OnDraw.
    std::unique_ptr<ZCelDIB> cel(doc->GetCourseStore()->GetCourseInfoCel());
    if (!cel)
        return;
    CRect target(0, 0, m_nWidth, m_nHeight);
    cel->Draw(m_pSurface, &target, nullptr, nullptr);
}

void CViewKelm::OnDestroy()
{
    CView::OnDestroy();
    if (CConvertApp* app = dynamic_cast<CConvertApp*>(AfxGetApp()))
        app->SaveWindowPlacement(GetParentFrame(), "Course Overview");
}

// ---- Window placements ----------------------------------------------------------------------

CWndPlacement::CWndPlacement()
{
    // The length must be set before the structure is passed to the window functions, which check
    // it.
    m_wp = WINDOWPLACEMENT{};
    m_wp.length = sizeof(WINDOWPLACEMENT);
}

BOOL CWndPlacement::Load(const CString& name)
{
    CWinAppServices* app = CWinAppServices::Current();
    if (!app)
        return FALSE;
    const CString section = g_strWindowPosSection + name;
    // The default -99 marks a missing entry: without "wp.showCmd" nothing has been stored and the
    // placement stays untouched.
    int show = static_cast<int>(app->GetProfileInt(section, "wp.showCmd", -99));
    if (show == -99)
        return FALSE;
    m_wp.showCmd = static_cast<UINT>(show);
    // The current value serves as the default, so an entry missing from the profile leaves its
    // field unchanged.
    auto read = [&](const char* entry, LONG& value) { value = static_cast<LONG>(app->GetProfileInt(section, entry, value)); };
    LONG flags = static_cast<LONG>(m_wp.flags);
    read("wp.flags", flags);
    m_wp.flags = static_cast<UINT>(flags);
    read("wp.ptMinPosition.x", m_wp.ptMinPosition.x);
    read("wp.ptMinPosition.y", m_wp.ptMinPosition.y);
    read("wp.ptMaxPosition.x", m_wp.ptMaxPosition.x);
    read("wp.ptMaxPosition.y", m_wp.ptMaxPosition.y);
    read("wp.left", m_wp.rcNormalPosition.left);
    read("wp.right", m_wp.rcNormalPosition.right);
    read("wp.top", m_wp.rcNormalPosition.top);
    read("wp.bottom", m_wp.rcNormalPosition.bottom);
    return TRUE;
}

BOOL CWndPlacement::Restore(const CString& name, CWnd* window)
{
    if (!window || !Load(name))
        return FALSE;
    CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CRect overlap;
    // One shared pixel with the primary screen is enough. A stored rectangle from (-500, -500) to
    // (-100, -100) shares none, so the window keeps the place it has.
    if (!overlap.IntersectRect(&m_wp.rcNormalPosition, &screen))
        return FALSE;
    window->SetWindowPlacement(&m_wp);
    return TRUE;
}

void CWndPlacement::Save(const CString& name, CWnd* window)
{
    if (!window || !window->GetWindowPlacement(&m_wp))
        return;
    // A window closed maximised or minimised writes nothing, so the last normal placement stays in
    // the profile.
    if (m_wp.showCmd == SW_SHOWNORMAL || m_wp.showCmd == SW_RESTORE)
        Write(name);
}

void CWndPlacement::Write(const CString& name)
{
    CWinAppServices* app = CWinAppServices::Current();
    if (!app)
        return;
    const CString section = g_strWindowPosSection + name;
    app->WriteProfileInt(section, "wp.showCmd", static_cast<int>(m_wp.showCmd));
    app->WriteProfileInt(section, "wp.flags", static_cast<int>(m_wp.flags));
    app->WriteProfileInt(section, "wp.ptMinPosition.x", m_wp.ptMinPosition.x);
    app->WriteProfileInt(section, "wp.ptMinPosition.y", m_wp.ptMinPosition.y);
    app->WriteProfileInt(section, "wp.ptMaxPosition.x", m_wp.ptMaxPosition.x);
    app->WriteProfileInt(section, "wp.ptMaxPosition.y", m_wp.ptMaxPosition.y);
    app->WriteProfileInt(section, "wp.left", m_wp.rcNormalPosition.left);
    app->WriteProfileInt(section, "wp.right", m_wp.rcNormalPosition.right);
    app->WriteProfileInt(section, "wp.top", m_wp.rcNormalPosition.top);
    app->WriteProfileInt(section, "wp.bottom", m_wp.rcNormalPosition.bottom);
}
