// The framework's test master and drawing test form.
#include "ZTestMaster.h"

#include <algorithm>

#include "foundation/core/TKXRuntime.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarFileManager.h"
#include "framework/d3d/ZD3D.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZTracker.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "platform/base/Hooks.h"
#include "platform/base/WinBase.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiSettings.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/Wnd.h"
#include "platform/ui/mfc/WndClasses.h"

namespace tkx::test {

namespace {

// Stands in for a hosting program so that forms can be loaded, started, driven and drawn without
// one. A test loads or sets a world, starts it, then feeds it mouse, key and tick calls; these go
// down into the forms, and what the forms ask in return is recorded in the master's public lists.
// Drawing goes to one target, the DIB surface or the DirectDraw one, and does nothing when there
// is neither. The two test forms at the end fill their bounds with a colour and log their hooks,
// so a test can compare pixels as well as event order.
std::string NameOf(ZIForm* form) { return form ? std::string(static_cast<LPCSTR>(form->GetName())) : "(none)"; }

std::string At(const char* what, const POINT& p)
{
    return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

// Right and bottom are exclusive, so with a limit of 0 to 10 a coordinate of 15 becomes 9. A null
// or empty limit leaves the point alone; the empty case must be caught first because std::clamp
// needs its low bound not to exceed its high one.
POINT Clamp(POINT p, const RECT* limit)
{
    if (!limit || ::IsRectEmpty(limit))
        return p;
    p.x = std::clamp<LONG>(p.x, limit->left, limit->right - 1);
    p.y = std::clamp<LONG>(p.y, limit->top, limit->bottom - 1);
    return p;
}

std::unique_ptr<ZSurfaceDIB> MakeSurface(SIZE size)
{
    auto surface = std::make_unique<ZSurfaceDIB>();
    RECT bounds = {0, 0, size.cx, size.cy};
    surface->Create(&bounds, 32, nullptr);
    return surface;
}

}  // namespace

void FillSurfaceRect(ZSurface* surface, const RECT& rect, COLORREF colour)
{
    if (!surface || ::IsRectEmpty(&rect))
        return;
    ZSurfaceDrawGuard guard(surface);
    if (HDC dc = guard.GetDC()) {
        CDC wrapper;
        wrapper.Attach(dc);
        wrapper.FillSolidRect(&rect, colour);
        // The device context belongs to the guard; without this the CDC destructor would delete
        // it.
        wrapper.Detach();
    }
}

ZTestMaster::ZTestMaster(SIZE drawSize, DWORD clockStart, DrawSurfaceOptions options)
{
    tkx::hooks::SetManualClock(clockStart, 0);
    // The fixture star file, registered with the source and its default.
    IStorage* root = TKX_CreateStorageFile(CString((m_dir / "fixture.star").c_str()), 0);
    m_pSource = new ZStarFileManager;
    if (root) {
        m_pStarFile = new ZStarFile(root);
        root->Release();
        m_pSource->Add(m_pStarFile);
        m_pSource->SetDefaultStarFile(m_pStarFile);
    }
    m_pScreen = MakeSurface(SIZE{640, 480});
    // A DIB master stops here with m_pUi null, which is how the destructor knows that there is no
    // window or DirectDraw object to take down.
    if (!options.directDraw) {
        m_pDraw = MakeSurface(drawSize);
        return;
    }
    // As a hosting program: its window, the DirectDraw object made with it, and the drawing
    // surface from that object.
    m_pUi = std::make_unique<tkx::ui::UiHarness>();
    tkx::gdi::SetScreen(1024, 768, options.displayBits);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "TkxTestMaster";
    RegisterClassA(&wc);
    m_hWnd = CreateWindowExA(0, "TkxTestMaster", "test master", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
    ZDDraw* ddraw = nullptr;
    // A failure to make the DirectDraw object does not fail the constructor: the master is left
    // without a draw surface, and a test can tell from GetDDSurface being null.
    try {
        ddraw = ZDDraw::GetInstance(m_hWnd);
    } catch (CException* e) {
        e->Delete();
    }
    if (!ddraw || !ddraw->InitDisplay())
        return;
    m_pDrawDD = std::make_unique<ZSurfaceDD>();
    RECT bounds = {0, 0, drawSize.cx, drawSize.cy};
    if (m_pDrawDD->Create(&bounds, FALSE, TRUE) != S_OK)
        m_pDrawDD.reset();
}

ZTestMaster::~ZTestMaster()
{
    // The order matters. The loaded world goes first, while the source, the surfaces and the
    // window its forms may use still exist. Then the DirectDraw surface goes before the object it
    // came from, the window after that object, and the harness that supplies the window system
    // last. Leaving this to the members' own destructors would delete the world after the source.
    m_pWorld = nullptr;
    m_pLoadedWorld.reset();
    if (m_pHostWindow && m_pHostWindow->m_hWnd)
        m_pHostWindow->DestroyWindow();
    m_pHostWindow.reset();
    delete m_pSource;
    if (m_pUi) {
        m_pDrawDD.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        if (m_hWnd)
            DestroyWindow(m_hWnd);
        UnregisterClassA("TkxTestMaster", nullptr);
        m_pUi.reset();
    }
    tkx::hooks::ResetClock();
}

ZSurface* ZTestMaster::DrawTarget() const
{
    return m_pDraw ? static_cast<ZSurface*>(m_pDraw.get()) : static_cast<ZSurface*>(m_pDrawDD.get());
}

ZSurface* ZTestMaster::GetDrawSurface() { return DrawTarget(); }
ZSurface* ZTestMaster::GetScreenSurface() { return m_pScreen.get(); }

void ZTestMaster::Tick()
{
    if (m_pWorld && m_pWorld->IsRunning())
        m_pWorld->Tick();
}

BOOL ZTestMaster::Route(ZAutomatonMessage* message)
{
    routed.push_back({message->nID, message->pSender, message->nRoute, message->lParam1, message->lParam2});
    // The base routing runs whatever the settable answer is; m_bRouteAnswer can only turn an
    // unhandled result into a handled one. The record is added before routing, so messages sent
    // from a handler are listed after the one that caused them.
    return ZAutomaton::Route(message) | m_bRouteAnswer;
}

void ZTestMaster::PlaySound(const ZStarSpec& spec) { sounds.emplace_back(static_cast<LPCSTR>(spec.m_strName)); }
// A null rectangle is recorded as 0,0,0,0 here, whereas Redraw records it as an empty optional.
void ZTestMaster::RefreshRect(const RECT* rect, DWORD, DWORD) { refreshes.push_back(rect ? *rect : RECT{}); }

void ZTestMaster::Redraw(const RECT* rect, DWORD)
{
    redraws.push_back(rect ? std::optional<RECT>(*rect) : std::nullopt);
    // Copying needs the DIB surface, so a DirectDraw master only records the request.
    if (!m_pRedrawTarget || !m_pRedrawTarget->m_hWnd || !m_pDraw)
        return;
    drawAll();
    const RECT& b = m_pDraw->GetBounds();
    if (HDC dc = ::GetDC(m_pRedrawTarget->m_hWnd)) {
        ::BitBlt(dc, 0, 0, b.right - b.left, b.bottom - b.top, m_pDraw->XGetTemporaryDC(), 0, 0, SRCCOPY);
        ::ReleaseDC(m_pRedrawTarget->m_hWnd, dc);
    }
}

CWnd* ZTestMaster::GetHostWindow()
{
    if (!m_pHostWindow) {
        auto host = std::make_unique<CWnd>();
        const RECT& b = m_pDraw->GetBounds();
        if (!host->CreateEx(0, AFX_WND, "Test master", WS_POPUP, 0, 0, b.right - b.left, b.bottom - b.top, nullptr, nullptr))
            return nullptr;
        // Kept only once the window exists, so a failed creation leaves no half-made host and the
        // next call tries again.
        m_pHostWindow = std::move(host);
    }
    return m_pHostWindow.get();
}

void ZTestMaster::UpdateNow(DWORD)
{
    ++updates;
    if (m_bDrawOnUpdate && m_pWorld)
        draw();
}

DWORD ZTestMaster::RegisterForm(ZIForm* form)
{
    registrations.push_back("register " + NameOf(form));
    // Zero is returned without counting, so a refusal lasts until the test sets another number.
    // Starting from 1, successive forms get 1, 2, 3.
    return m_nNextRegistration ? m_nNextRegistration++ : 0;
}

BOOL ZTestMaster::UnregisterForm(ZIForm* form)
{
    registrations.push_back("unregister " + NameOf(form));
    return m_bUnregisterAnswer;
}

BOOL ZTestMaster::CaptureMouse(ZIForm* form)
{
    captures.push_back("capture " + NameOf(form));
    m_pCaptured = form;
    return TRUE;
}

BOOL ZTestMaster::ReleaseMouse(ZIForm* form)
{
    captures.push_back("release " + NameOf(form));
    // A release by a form that does not hold the capture is logged but leaves the holder in place.
    if (m_pCaptured == form)
        m_pCaptured = nullptr;
    return TRUE;
}

// The whole gesture plays inside this call. With a limit of 0,0 to 10,10, a start at 5,5 and one
// move to 20,3, the log reads "begin 5,5", "track 9,3", "end 9,3".
void ZTestMaster::TrackMouse(ZTracker* tracker, const POINT* start, const RECT* limit, const RECT*)
{
    Gesture gesture;
    if (!m_gestures.empty()) {
        // Taken off the queue before it plays, so a TrackMouse call made from within the tracker
        // gets the next gesture and not this one again.
        gesture = std::move(m_gestures.front());
        m_gestures.erase(m_gestures.begin());
    }
    POINT p = Clamp(*start, limit);
    tracks.push_back(At("begin", p));
    tracker->OnBegin(&p);
    // A drag tracker is driven through TrackAndRecord in place of a direct OnTrack call.
    auto* drag = dynamic_cast<ZDragTracker*>(tracker);
    for (POINT move : gesture.moves) {
        p = Clamp(move, limit);
        tracks.push_back(At("track", p));
        if (drag)
            drag->TrackAndRecord(&p, 0, 0);
        else
            tracker->OnTrack(&p, 0, 0);
    }
    tracks.push_back(At(gesture.aborted ? "abort" : "end", p));
    tracker->OnEnd(&p, 0, 0, gesture.aborted);
}

ZIForm* ZTestMaster::mouse(UINT message, int x, int y, UINT keyFlags)
{
    POINT p = {x, y};
    if (m_pCaptured) {
        // Copied because the handler may release the capture and clear the member; the form
        // returned is still the one that got the message.
        ZIForm* captured = m_pCaptured;
        captured->OnCapturedMouse(message, keyFlags, &p);
        return captured;
    }
    if (!m_pWorld)
        return nullptr;
    // Mouse-over is brought up to date before the target is looked up, so enter and leave hooks
    // run ahead of the move itself.
    if (message == kFormMouseMove)
        m_pWorld->TrackMouseOver(keyFlags, &p);
    ZIForm* target = m_pWorld->MouseTargetFromPoint(message, keyFlags, &p);
    if (target)
        target->DispatchMouse(message, keyFlags, &p);
    return target;
}

ZIForm* ZTestMaster::key(UINT message, UINT keyCode, DWORD keyData)
{
    ZIForm* focus = m_pWorld ? m_pWorld->FindFocusForm() : nullptr;
    // DispatchKey takes the key data before the key code, the reverse of this method's own
    // parameters.
    if (focus)
        focus->DispatchKey(message, keyData, keyCode);
    return focus;
}

void ZTestMaster::tick(int n, DWORD dt)
{
    // The clock moves before the tick: from 1000, tick(2, 10) runs the world at 1010 and then at
    // 1020.
    for (int i = 0; i < n; ++i) {
        ::Sleep(dt);
        Tick();
    }
}

std::vector<RECT> ZTestMaster::draw()
{
    std::vector<RECT> drawn;
    if (!m_pWorld)
        return drawn;
    ZSurface* target = DrawTarget();
    if (!target)
        return drawn;
    ZRectRegion region;
    m_pWorld->CollectDirtyRegion(&region);
    // Clipping comes before the loop, so the areas drawn and returned lie within the surface; dirt
    // outside it is dropped.
    region.Clip(target->GetBounds());
    region.Compact();
    for (const RECT* r = region.First(); r; r = region.Next()) {
        const RECT area = *r;
        m_pWorld->DrawBackground(target, &area);
        m_pWorld->Draw(target, &area);
        drawn.push_back(area);
    }
    return drawn;
}

void ZTestMaster::drawAll()
{
    ZSurface* target = DrawTarget();
    if (!m_pWorld || !target)
        return;
    RECT ignored = {0, 0, 0, 0};
    // Called for its effect on the forms, not its result: the pending dirt is collected now
    // because the full pass below covers it.
    m_pWorld->CollectDirtyRect(&ignored);
    const RECT all = target->GetBounds();
    m_pWorld->DrawBackground(target, &all);
    m_pWorld->Draw(target, &all);
}

COLORREF ZTestMaster::pixel(int x, int y)
{
    ZSurfaceDrawGuard guard(DrawTarget());
    return ::GetPixel(guard.GetDC(), x, y);
}

ZIWorld* ZTestMaster::LoadWorld(const char* name)
{
    // The plain pointers are cleared before the owner is reset, so neither the current world nor
    // the capture refers to a deleted form.
    if (m_pWorld == m_pLoadedWorld.get())
        m_pWorld = nullptr;
    m_pCaptured = nullptr;
    m_pLoadedWorld.reset();
    ZIWorld* world = ZFormLoader::Instance()->LoadWorld(name, m_pSource);
    if (!world)
        return nullptr;
    // Owned before Realize, which may throw. SetWorld comes last, so a world that fails there does
    // not become current and is freed by the next load or the destructor.
    m_pLoadedWorld.reset(world);
    world->Realize(this);
    world->SetParentTree(nullptr);
    SetWorld(world);
    return world;
}

bool ZTestMaster::StartWorld()
{
    if (!m_pWorld)
        return false;
    // One handler covers the three phases, so StopWorld runs the full stop sequence even when
    // PreStart failed and some forms never reached Start.
    try {
        m_pWorld->PreStart();
        m_pWorld->Start();
        m_pWorld->PostStart();
    } catch (CException* e) {
        // A form that cannot set itself up: what was started is stopped again.
        startFailures.emplace_back(e->GetRuntimeClass()->m_lpszClassName);
        e->Delete();
        StopWorld();
        return false;
    }
    return true;
}

void ZTestMaster::StopWorld()
{
    if (!m_pWorld)
        return;
    m_pWorld->PreStop();
    m_pWorld->Stop();
    m_pWorld->PostStop();
}

ZStarFile* ZTestMaster::AddStarFile(const char* fileName)
{
    IStorage* root = TKX_CreateStorageFile(CString((m_dir / fileName).c_str()), 0);
    if (!root)
        return nullptr;
    auto* file = new ZStarFile(root);
    root->Release();
    // The source's default is not changed, so it remains the fixture file made in the constructor.
    m_pSource->Add(file);
    return file;
}

// ---- the drawing test form ----

ZTestForm::ZTestForm(const char* name, RECT bounds, COLORREF colour, std::vector<std::string>* events)
    : m_colour(colour), m_pEvents(events)
{
    m_spec.m_strName = name;
    m_rcBounds = bounds;
    m_ptOrigin = {bounds.left, bounds.top};
    m_size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void ZTestForm::Log(const std::string& what)
{
    if (m_pEvents)
        m_pEvents->push_back(std::string(static_cast<LPCSTR>(GetName())) + " " + what);
}

// The right and bottom edges do not count: bounds of 0 to 10 are hit at 9 but not at 10.
ZIForm* ZTestForm::HitTest(const POINT* point) { return ::PtInRect(&m_rcBounds, *point) ? this : nullptr; }

void ZTestForm::GetOpaqueRect(RECT* out)
{
    if (m_bOpaque)
        *out = m_rcBounds;
    else
        ::SetRectEmpty(out);
}

void ZTestForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    RECT r = m_rcBounds;
    if (clip)
        ::IntersectRect(&r, clip, &m_rcBounds);
    // Logged even when the clip misses the bounds; the rectangle is then empty and the fill does
    // nothing.
    Log("draw");
    FillSurfaceRect(surface, r, m_colour);
}

void ZTestForm::DrawBackgroundSelf(ZSurface* surface, const RECT* clip)
{
    if (!m_background)
        return;
    RECT r = m_rcBounds;
    if (clip)
        ::IntersectRect(&r, clip, &m_rcBounds);
    FillSurfaceRect(surface, r, *m_background);
}

void ZTestForm::OnMouseEnter(const POINT* p) { Log(At("enter", *p)); }
void ZTestForm::OnMouseLeave(const POINT* p) { Log(At("leave", *p)); }

BOOL ZTestForm::OnMouseMove(UINT, const POINT* p)
{
    Log(At("move", *p));
    return TRUE;
}

BOOL ZTestForm::OnLButtonDown(UINT, const POINT* p)
{
    Log(At("ldown", *p));
    if (m_bDragOnPress && GetMaster()) {
        // The tracker can live on the stack because the master plays the gesture to its end before
        // TrackMouse returns. The "ldown" entry thus precedes whatever the drag causes.
        ZDragTracker tracker(this);
        GetMaster()->TrackMouse(&tracker, p, nullptr, nullptr);
    }
    return TRUE;
}

BOOL ZTestForm::OnLButtonUp(UINT, const POINT* p)
{
    Log(At("lup", *p));
    return TRUE;
}

BOOL ZTestForm::OnRButtonDown(UINT, const POINT* p)
{
    Log(At("rdown", *p));
    return TRUE;
}

BOOL ZTestForm::OnCapturedMouse(UINT message, UINT, const POINT* p)
{
    Log(At(("captured " + std::to_string(message)).c_str(), *p));
    return TRUE;
}

void ZTestForm::OnKeyDown(UINT key, UINT flags) { Log("keydown " + std::to_string(key) + " " + std::to_string(flags)); }

void ZTestForm::OnChar(UINT ch, UINT repeat, UINT flags)
{
    Log("char " + std::to_string(ch) + " " + std::to_string(repeat) + " " + std::to_string(flags));
}

void ZTestForm::OnShown()
{
    // Logged before the base call, so events that the base causes are listed after this one.
    Log("shown");
    ZIForm::OnShown();
}

void ZTestForm::OnHidden()
{
    Log("hidden");
    ZIForm::OnHidden();
}

void ZTestForm::Tick()
{
    ++m_nTicks;
    ZIForm::Tick();
}

// ---- the stored test form ----

IMPLEMENT_SERIAL(ZStoredTestForm, ZIForm, VERSIONABLE_SCHEMA | 0)

ZStoredTestForm::ZStoredTestForm(const char* name, RECT bounds, COLORREF colour) : m_colour(colour)
{
    // This constructor does not go through the default one, so it must count the object itself to
    // balance the destructor.
    ++s_nLive;
    // The spec is filled in completely, storage included, so the form can be stored as a linked
    // form under "Forms".
    m_spec.m_nKind = ZStarSpec::kindStream;
    m_spec.m_strStorage = "Forms";
    m_spec.m_strName = name;
    m_rcBounds = bounds;
    m_ptOrigin = {bounds.left, bounds.top};
    m_size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

std::vector<std::string>& ZStoredTestForm::Events()
{
    // Shared by all stored test forms and kept for the life of the process, so a test that
    // compares the list must clear it first.
    static std::vector<std::string> events;
    return events;
}

void ZStoredTestForm::Log(const char* what)
{
    Events().push_back(std::string(static_cast<LPCSTR>(GetName())) + " " + what);
}

ZIForm* ZStoredTestForm::HitTest(const POINT* point) { return ::PtInRect(&m_rcBounds, *point) ? this : nullptr; }

void ZStoredTestForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    RECT r = m_rcBounds;
    if (clip)
        ::IntersectRect(&r, clip, &m_rcBounds);
    FillSurfaceRect(surface, r, m_colour);
}

void ZStoredTestForm::PreStart()
{
    Log("prestart");
    ZIForm::PreStart();
}

void ZStoredTestForm::Start()
{
    Log("start");
    ZIForm::Start();
    // Thrown after the base Start, so this form fails when it is already started. Under StartWorld
    // the log then goes on with the stop phases, and startFailures gains "CUserException".
    if (m_bFailInStart)
        AfxThrowUserException();
}

void ZStoredTestForm::PreStop()
{
    Log("prestop");
    ZIForm::PreStop();
}

void ZStoredTestForm::Stop()
{
    Log("stop");
    ZIForm::Stop();
}

void ZStoredTestForm::PostStop()
{
    Log("poststop");
    ZIForm::PostStop();
}

void ZStoredTestForm::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    // This version word follows the base form's record and is separate from it; its value is not
    // used, so the two fields are read the same way for any version.
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_colour) << m_bFailInStart;
    } else {
        DWORD colour = 0;
        ar >> colour >> m_bFailInStart;
        m_colour = colour;
    }
}

}  // namespace tkx::test
