// The framework's test master: a ZIMaster with a star-file source, a DIB (or DirectDraw) draw
// surface and a 640 x 480 screen surface, that records what the forms ask of it and drives input, scripted
// mouse gestures, ticks on the manual clock and drawing passes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "framework/forms/ZIForm.h"
#include "framework/forms/ZIMaster.h"
#include "framework/forms/ZRectRegion.h"

class ZIWorld;
class ZStarFile;
class ZSurfaceDD;
class ZSurfaceDIB;

namespace tkx::ui {
class UiHarness;
}

namespace tkx::test {

// One message that reached the master.
struct RoutedRecord {
    UINT id;
    CCmdTarget* sender;
    LONG route;
    LPARAM param1;
    LPARAM param2;
};

// A scripted gesture for TrackMouse: the moves after the start point, and how it ends.
struct Gesture {
    std::vector<POINT> moves;
    bool aborted = false;
};

// The kind of the master's draw surface. A DirectDraw master does what a hosting program does:
// a window (on a fresh headless screen of the given depth), the DirectDraw object made with it
// in windowed cooperation, and an offscreen DirectDraw surface of the draw size as its drawing
// surface; the stand-in must be installed. Its end releases the Direct3D driver and the
// DirectDraw object after its world.
struct DrawSurfaceOptions {
    bool directDraw = false;
    int displayBits = 32;
};

class ZTestMaster : public ZIMaster {
public:
    // The draw surface has the given size; the screen is 640 x 480. The manual clock starts at
    // `clockStart` and stands still between reads until tick advances it.
    explicit ZTestMaster(SIZE drawSize = {640, 480}, DWORD clockStart = 1000, DrawSurfaceOptions options = {});
    ~ZTestMaster() override;

    // The master's operations.
    void Tick() override;
    BOOL Route(ZAutomatonMessage* message) override;
    ZStarFileManager* GetSource() override { return m_pSource; }
    // A window of the draw surface's size, made on first use and never shown.
    CWnd* GetHostWindow() override;
    ZIForm* GetWorld() override { return m_pWorld; }
    ZSurface* GetDrawSurface() override;
    ZSurface* GetScreenSurface() override;
    DWORD Request58(DWORD word) override { return word; }
    void PlaySound(const ZStarSpec& spec) override;
    void SetWorld(ZIForm* world) override { m_pWorld = world; }
    void RefreshRect(const RECT* rect, DWORD a, DWORD b) override;
    // Records the request; with a redraw target, then draws everything and copies the draw
    // surface onto the target's client area.
    void Redraw(const RECT* rect, DWORD flags) override;
    void UpdateNow(DWORD flags) override;
    DWORD RegisterForm(ZIForm* form) override;
    BOOL UnregisterForm(ZIForm* form) override;
    BOOL Request75() override { return m_bRequest75; }
    BOOL CaptureMouse(ZIForm* form) override;
    BOOL ReleaseMouse(ZIForm* form) override;
    // Plays the next queued gesture at once (none queued: begin and end at the start point),
    // every point clamped to the limit rectangle.
    void TrackMouse(ZTracker* tracker, const POINT* start, const RECT* limit, const RECT* world) override;

    // Input as a host feeds it: a captured form gets every mouse message; otherwise moves also
    // track mouse-over over the world, and the world's mouse target gets the message. The
    // form the message went to, or none.
    ZIForm* mouse(UINT message, int x, int y, UINT keyFlags = 0);
    // A key message to the world's focus form; that form, or none.
    ZIForm* key(UINT message, UINT key, DWORD keyData = 1);
    // n ticks of the world (when running), the clock moved on by dt ms before each.
    void tick(int n, DWORD dt);
    // Collects the world's dirty areas and redraws each: background, then content, clipped to
    // it. The areas drawn.
    std::vector<RECT> draw();
    // Redraws the whole draw surface.
    void drawAll();
    // A pixel of the draw surface.
    COLORREF pixel(int x, int y);
    // Loads the world of that name as a host does (the loader's LoadWorld, Realize with this
    // master, SetParentTree(none), SetWorld); the master owns it until the next load or its
    // end. None (and no world) when it does not load; exceptions pass after the world is gone.
    ZIWorld* LoadWorld(const char* name);
    // The three start phases (or stop phases) over the world. An exception from the start
    // phases is caught, the stop phases run, and it is reported in `startFailures` (its class
    // name): false then.
    bool StartWorld();
    void StopWorld();
    // Another star file in the fixture folder, registered with the source.
    ZStarFile* AddStarFile(const char* fileName);
    void QueueGesture(Gesture gesture) { m_gestures.push_back(std::move(gesture)); }

    // What the forms asked.
    std::vector<RoutedRecord> routed;
    std::vector<std::string> sounds;
    std::vector<std::optional<RECT>> redraws;
    std::vector<RECT> refreshes;
    int updates = 0;
    std::vector<std::string> registrations;  // "register <name>", "unregister <name>"
    std::vector<std::string> captures;       // "capture <name>", "release <name>"
    std::vector<std::string> tracks;         // "begin x,y", "track x,y", "end x,y" (aborted: "abort x,y")
    std::vector<std::string> startFailures;  // the exceptions StartWorld caught

    // Settable answers.
    BOOL m_bRequest75 = FALSE;
    BOOL m_bRouteAnswer = FALSE;
    DWORD m_nNextRegistration = 1;  // 0 refuses; otherwise counts up
    BOOL m_bUnregisterAnswer = TRUE;
    BOOL m_bDrawOnUpdate = TRUE;  // UpdateNow draws the pending changes
    CWnd* m_pRedrawTarget = nullptr;  // a window Redraw copies the draw surface onto

    ZIForm* GetCaptured() const { return m_pCaptured; }
    // Null for a DirectDraw master.
    ZSurfaceDIB* GetDIBSurface() const { return m_pDraw.get(); }
    // Null for a DIB master, or when the DirectDraw object could not be made.
    ZSurfaceDD* GetDDSurface() const { return m_pDrawDD.get(); }
    HWND GetWindow() const { return m_hWnd; }
    ZStarFile* GetFixtureStarFile() const { return m_pStarFile; }

private:
    TempDir m_dir;
    ZStarFileManager* m_pSource = nullptr;
    ZStarFile* m_pStarFile = nullptr;  // owned by the source
    ZSurface* DrawTarget() const;

    std::unique_ptr<tkx::ui::UiHarness> m_pUi;  // the window system of a DirectDraw master
    HWND m_hWnd = nullptr;
    std::unique_ptr<ZSurfaceDIB> m_pDraw;
    std::unique_ptr<ZSurfaceDD> m_pDrawDD;
    std::unique_ptr<ZSurfaceDIB> m_pScreen;
    ZIForm* m_pWorld = nullptr;
    std::unique_ptr<ZIForm> m_pLoadedWorld;
    std::unique_ptr<CWnd> m_pHostWindow;
    ZIForm* m_pCaptured = nullptr;
    std::vector<Gesture> m_gestures;
};

// A form that draws itself: a filled rectangle in its colour (background pass: its background
// colour, when set), hit by its bounds, opaque when asked, moved as drawing forms move, and
// logging its hooks into a shared event list.
class ZTestForm : public ZIForm {
public:
    ZTestForm(const char* name, RECT bounds, COLORREF colour, std::vector<std::string>* events = nullptr);

    ZIForm* HitTest(const POINT* point) override;
    void GetOpaqueRect(RECT* out) override;
    void Offset(LONG dx, LONG dy) override { DrawingFormOffset(dx, dy); }
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void DrawBackgroundSelf(ZSurface* surface, const RECT* clip) override;
    void OnMouseEnter(const POINT* point) override;
    void OnMouseLeave(const POINT* point) override;
    BOOL OnMouseMove(UINT keyFlags, const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    BOOL OnLButtonUp(UINT keyFlags, const POINT* point) override;
    BOOL OnRButtonDown(UINT keyFlags, const POINT* point) override;
    BOOL OnCapturedMouse(UINT message, UINT keyFlags, const POINT* point) override;
    void OnKeyDown(UINT key, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnShown() override;
    void OnHidden() override;
    void Tick() override;

    COLORREF m_colour;
    std::optional<COLORREF> m_background;
    bool m_bOpaque = false;
    bool m_bDragOnPress = false;  // a left press starts a drag with ZDragTracker
    int m_nTicks = 0;
    std::vector<std::string>* m_pEvents;

private:
    void Log(const std::string& what);
};

// A stored form for fixtures: it draws its bounds filled with its colour, is hit by its
// bounds, moves as drawing forms move, can be told to fail in Start, and logs its phases into
// the process-wide event list `Events()`. Record: the form's, then a version word, the colour
// and the fail-in-Start word.
class ZStoredTestForm : public ZIForm {
    DECLARE_SERIAL(ZStoredTestForm)
public:
    ZStoredTestForm() { ++s_nLive; }
    ZStoredTestForm(const char* name, RECT bounds, COLORREF colour);
    ~ZStoredTestForm() override { --s_nLive; }

    ZIForm* HitTest(const POINT* point) override;
    void Offset(LONG dx, LONG dy) override { DrawingFormOffset(dx, dy); }
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void PreStart() override;
    void Start() override;
    void PreStop() override;
    void Stop() override;
    void PostStop() override;
    void Serialize(CArchive& ar) override;

    static std::vector<std::string>& Events();
    static inline int s_nLive = 0;  // objects alive now

    COLORREF m_colour = 0;
    LONG m_bFailInStart = 0;

private:
    void Log(const char* what);
};

// Fills a rectangle of a surface through its device context.
void FillSurfaceRect(ZSurface* surface, const RECT& rect, COLORREF colour);

}  // namespace tkx::test
