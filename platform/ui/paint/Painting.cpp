// Painting: each top-level window's 32-bit backing buffer, window DCs clipped to what is visible,
// update regions, BeginPaint/EndPaint, UpdateWindow, RedrawWindow, presenting to the back end.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gdi/GdiSettings.h"
#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/paint/RectSet.h"

namespace tkx::ui::detail {

// A top-level window's pixels: a top-down 32-bit DIB section the size of the window.
struct Backing {
    // Owned here and deleted by the destructor; `bits` points into its memory and is valid only as
    // long as the bitmap is. Row y starts at bits + y * width.
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;
    int width = 0;
    int height = 0;
    ~Backing()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
};

// Defined here, where Backing is a complete type, because destroying a unique_ptr to it needs the
// full definition.
Window::Window() = default;
Window::~Window() = default;

namespace {

// Largest backing buffer: twice the screen each way (at most 4096); a window larger than that
// is drawn only in this part of it, which keeps what any window costs bounded.
SIZE MaxBacking()
{
    SIZE screen = tkx::ui::Backend().ScreenSize();
    return SIZE{std::clamp<LONG>(2 * screen.cx, 1024, 4096), std::clamp<LONG>(2 * screen.cy, 1024, 4096)};
}

// Kept for each DC that WindowDC hands out, so that releasing it can present what may have been
// drawn. Windows are held as handles because either may be destroyed before the DC is released.
struct DCRecord {
    HWND window = nullptr;
    HWND top = nullptr;
    RECT bounds{};  // what it may draw on, in the top-level window's coordinates
};

std::map<HDC, DCRecord>& DCs()
{
    // Allocated on first use and never freed, so the map still exists while other static objects
    // are being destroyed.
    static auto* dcs = new std::map<HDC, DCRecord>;
    return *dcs;
}

RECT WholeRectInTop(const Window* w)
{
    POINT o = WindowOriginInTop(w);
    SIZE s = WindowSize(w);
    return RECT{o.x, o.y, o.x + s.cx, o.y + s.cy};
}

RECT ClientRectInTop(const Window* w)
{
    POINT o = ClientOriginInTop(w);
    SIZE s = ClientSize(w);
    return RECT{o.x, o.y, o.x + s.cx, o.y + s.cy};
}

// What of a window (its client area, or all of it) is visible, in top-level coordinates.
RectSet VisibleRegion(Window* w, bool whole)
{
    // Starts from the window's own rectangle and only ever shrinks: by each ancestor's client
    // area, by siblings above, by the backing buffer, and by its own children. A child at x 150 to
    // 250 in a parent 200 wide keeps 150 to 200.
    RectSet set;
    if (!IsVisibleInTree(w))
        return set;
    set.Add(whole ? WholeRectInTop(w) : ClientRectInTop(w));
    // Climbs to the top-level window. An ancestor's siblings can cover this window too, so
    // WS_CLIPSIBLINGS is checked at each level and not just for the window itself.
    for (Window* a = w; a->IsChild(); a = a->parent) {
        Window* p = a->parent;
        set.Intersect(ClientRectInTop(p));
        if (a->style & WS_CLIPSIBLINGS)
            for (Window* sib : p->children) {
                // Children are listed top of the z-order first, so those after this one lie below
                // it and hide nothing.
                if (sib == a)
                    break;
                if (sib->style & WS_VISIBLE)
                    set.Subtract(WholeRectInTop(sib));
            }
    }
    // A buffer can be smaller than its window because of MaxBacking, and drawing must not go past
    // its edge.
    Window* top = TopLevelOf(w);
    SIZE ts = WindowSize(top);
    if (top->backing)
        set.Intersect(RECT{0, 0, std::min<LONG>(ts.cx, top->backing->width), std::min<LONG>(ts.cy, top->backing->height)});
    else
        set.Intersect(RECT{0, 0, ts.cx, ts.cy});
    if (w->style & WS_CLIPCHILDREN)
        for (Window* c : w->children)
            if (c->style & WS_VISIBLE)
                set.Subtract(WholeRectInTop(c));
    return set;
}

// Sends part of the buffer to the back end. The area is in top-level coordinates and is clamped to
// the buffer; hidden or minimized windows and empty areas present nothing and leave no trace
// event.
void PresentArea(Window* top, const RECT& area)
{
    Backing* b = top->backing.get();
    if (!b || !(top->style & WS_VISIBLE) || top->iconic)
        return;
    RECT r{std::max<LONG>(0, area.left), std::max<LONG>(0, area.top), std::min<LONG>(b->width, area.right),
           std::min<LONG>(b->height, area.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    // GDI may batch drawing calls. They have to reach the DIB section before its pixels are read
    // directly.
    GdiFlush();
    tkx::ui::Backend().Present(top->handle, tkx::ui::PixelView{b->bits, b->width, b->height, b->width}, r);
    TraceEvent e{TraceKind::Present, top->handle};
    e.rect = r;
    EmitTrace(e);
}

bool ChildrenByDefault(const Window* w) { return !(w->style & WS_CLIPCHILDREN); }

// Invalidates part of a window given in its window coordinates: the frame when it is touched,
// and the client part.
void InvalidateWindowRect(Window* w, const RECT& r, bool erase, bool children)
{
    // Example: with a client area of {4, 23, 296, 196}, the rectangle {0, 0, 50, 50} reaches
    // outside it, so the frame is marked dirty, and the client part {4, 23, 50, 50} becomes {0, 0,
    // 46, 27} in client coordinates.
    RECT inter;
    RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (!IntersectRect(&inter, &r, &whole))
        return;
    RECT cl = w->client;
    RECT clientPart;
    if (!(inter.left >= cl.left && inter.top >= cl.top && inter.right <= cl.right && inter.bottom <= cl.bottom))
        w->frameDirty = true;
    if (IntersectRect(&clientPart, &inter, &cl)) {
        OffsetRect(&clientPart, -cl.left, -cl.top);
        InvalidateWindowArea(w, &clientPart, erase, children);
    }
}

// A null filter matches each window; otherwise only the filter window itself and the windows
// IsChild finds beneath it match.
bool MatchesFilter(HWND filter, Window* w) { return !filter || w->handle == filter || IsChild(filter, w->handle); }

// Depth first, parents before children, children bottom of the z-order first.
Window* FindDirty(Window* w, HWND filter)
{
    if (!(w->style & WS_VISIBLE) || w->life == Window::Life::Dead)
        return nullptr;
    // A window that does not match is still searched below, since the filter may name one of its
    // descendants.
    bool match = MatchesFilter(filter, w);
    if (match && w->frameDirty) {
        // The WM_NCPAINT handler may destroy the window, so it is looked up again by handle before
        // it is touched.
        HWND self = w->handle;
        Deliver(w, WM_NCPAINT, 1, 0);
        if (!(w = Find(self)))
            return nullptr;
        w->frameDirty = false;
    }
    // The window is only reported here. Its update region stays as it is until BeginPaint or a
    // validation clears it, so until then the next search finds it again.
    if (match && (!w->update.empty() || w->internalPaint))
        return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* d = FindDirty(*it, filter))
            return d;
    return nullptr;
}

// Moves the picture of part of a window's client area by (dx, dy) in its top-level window's
// backing buffer: what lands inside `area` from inside it (`landed`, client coordinates). False,
// with nothing moved, when part of it is hidden or shows a child: that must be painted afresh.
bool MovePicture(Window* w, const RECT& area, int dx, int dy, RECT& landed)
{
    // Example: an area {0, 0, 200, 100} scrolled by dy = -15 shifts to {0, -15, 200, 85}, so
    // `landed` is {0, 0, 200, 85}, and its pixels come from {0, 15, 200, 100}.
    RECT shifted = area;
    OffsetRect(&shifted, dx, dy);
    if (!IntersectRect(&landed, &area, &shifted)) {
        landed = RECT{0, 0, 0, 0};
        return true;  // the whole area is uncovered
    }
    for (Window* c : w->children) {
        RECT shown;
        if ((c->style & WS_VISIBLE) && IntersectRect(&shown, &c->rect, &area))
            return false;
    }
    Window* top = TopLevelOf(w);
    Backing* b = top->backing.get();
    if (!b)
        return false;
    const POINT o = ClientOriginInTop(w);
    RECT dest = landed;
    OffsetRect(&dest, o.x, o.y);
    RECT source = dest;
    OffsetRect(&source, -dx, -dy);
    // Begins as all the pixels to be read or written and loses what is visible. Anything left over
    // means that a source pixel may not hold this window's picture or that a target pixel is not
    // its own to draw on.
    RectSet hidden;
    hidden.Add(dest);
    hidden.Add(source);
    const RectSet visible = VisibleRegion(w, false);
    for (const RECT& r : visible.Rects())
        hidden.Subtract(r);
    if (!hidden.Empty())
        return false;
    // The copy below bypasses GDI, so drawing still batched must land first or it would end up at
    // the old place.
    GdiFlush();
    const int rows = dest.bottom - dest.top;
    const size_t rowBytes = static_cast<size_t>(dest.right - dest.left) * sizeof(DWORD);
    for (int k = 0; k < rows; ++k) {
        const int y = dy > 0 ? rows - 1 - k : k;  // never read a row already written
        const DWORD* from = b->bits + static_cast<ptrdiff_t>(source.top + y) * b->width + source.left;
        DWORD* to = b->bits + static_cast<ptrdiff_t>(dest.top + y) * b->width + dest.left;
        // With dy = 0 the source and target share a row and can overlap, which memmove allows and
        // memcpy does not.
        std::memmove(to, from, rowBytes);
    }
    PresentArea(top, dest);
    return true;
}

}  // namespace

// Makes the buffer fit the window, within MaxBacking and at least 1 by 1, so that an empty window
// still gets a valid bitmap. An unchanged size keeps the buffer as it is.
void ResizeBacking(Window* top)
{
    SIZE s = WindowSize(top);
    int w = std::clamp<int>(s.cx, 1, MaxBacking().cx), h = std::clamp<int>(s.cy, 1, MaxBacking().cy);
    if (top->backing && top->backing->width == w && top->backing->height == h)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top-down, which the row arithmetic on `bits` in this
    // code relies on.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        // Leaves the window without a buffer. WindowDC tries to create one again the next time a
        // DC is wanted.
        top->backing.reset();
        return;
    }
    auto b = std::make_unique<Backing>();
    b->bitmap = bitmap;
    b->bits = static_cast<DWORD*>(bits);
    b->width = w;
    b->height = h;
    // Keep what was drawn so far where it still fits.
    if (top->backing) {
        // Going from 300 x 200 to 200 x 250 keeps 200 x 200 pixels. Rows are copied one by one
        // because the two buffers differ in row length.
        int cw = std::min(w, top->backing->width), ch = std::min(h, top->backing->height);
        for (int y = 0; y < ch; ++y)
            std::copy(top->backing->bits + static_cast<ptrdiff_t>(y) * top->backing->width,
                      top->backing->bits + static_cast<ptrdiff_t>(y) * top->backing->width + cw,
                      b->bits + static_cast<ptrdiff_t>(y) * w);
    }
    // Replacing the old Backing deletes its bitmap, so this has to come after the copy.
    top->backing = std::move(b);
}

void FreeBacking(Window* w) { w->backing.reset(); }

void PresentWhole(Window* top)
{
    if (top->backing)
        PresentArea(top, RECT{0, 0, top->backing->width, top->backing->height});
}

// Gives a DC that draws straight into the top-level window's buffer, with its origin at the
// window's or client area's corner and clipped to what is visible now. The clip is not updated
// when windows move later. Pair it with ReleaseWindowDC, which puts the result on screen.
HDC WindowDC(HWND handle, bool wholeWindow)
{
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    Window* top = TopLevelOf(w);
    if (!top->backing)
        ResizeBacking(top);
    if (!top->backing)
        return nullptr;
    HDC dc = tkx::gdi::CreateDCOnBitmap(top->backing->bitmap);
    if (!dc)
        return nullptr;
    RectSet visible = VisibleRegion(w, wholeWindow);
    POINT origin = wholeWindow ? WindowOriginInTop(w) : ClientOriginInTop(w);
    // When nothing is visible one empty rectangle is passed, since data() of an empty vector may
    // be null.
    RECT none{0, 0, 0, 0};
    const std::vector<RECT>& rects = visible.Rects();
    tkx::gdi::SetWindowDCGeometry(dc, origin, rects.empty() ? &none : rects.data(), rects.size());
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DCs()[dc] = DCRecord{handle, top->handle, visible.Bounds()};
    return dc;
}

// Presents the DC's recorded bounds, which is how drawing through a window DC reaches the screen.
// A DC not in the map, such as one already released, gives 0 and is left alone.
int ReleaseWindowDC(HWND, HDC dc)
{
    auto it = DCs().find(dc);
    if (it == DCs().end())
        return 0;
    // Copied because erasing the entry destroys the record, whose top-level window and bounds are
    // needed afterwards.
    DCRecord r = it->second;
    DCs().erase(it);
    DeleteDC(dc);
    if (Window* top = Find(r.top))
        PresentArea(top, r.bounds);
    return 1;
}

// Deletes the DCs still out for this window without presenting them. DCs of its children have
// their own records and stay.
void ReleaseWindowDCs(Window* w)
{
    for (auto it = DCs().begin(); it != DCs().end();) {
        if (it->second.window == w->handle) {
            DeleteDC(it->first);
            it = DCs().erase(it);
        } else {
            ++it;
        }
    }
}

// Adds to the update region, clipped to the client area; a null rectangle means all of it. Nothing
// is recorded while the window is hidden or its redraw flag is off. No message is sent: painting
// comes later through NextWindowToPaint or PaintNow.
void InvalidateWindowArea(Window* w, const RECT* clientRect, bool erase, bool children)
{
    if (!IsVisibleInTree(w) || !w->redraw)
        return;
    SIZE cs = ClientSize(w);
    RECT all{0, 0, cs.cx, cs.cy};
    RECT r = all;
    if (clientRect && !IntersectRect(&r, clientRect, &all))
        return;
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    RectSet update(w->update);
    update.Add(r);
    // Limits the cost of many small invalidations: at a 33rd piece the region becomes its bounding
    // box, which may repaint more but never less.
    update.Simplify(32);
    w->update = update.Rects();
    // Once asked for, erasing stays pending even if later calls do not ask for it.
    w->erase = w->erase || erase;
    if (!children)
        return;
    // For a child at {40, 30, 60, 50} and an invalid {0, 0, 50, 40}, the overlap {40, 30, 50, 40}
    // becomes {0, 0, 10, 10} in the child's window coordinates. InvalidateWindowRect then splits
    // it into frame and client parts and comes back here for grandchildren.
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT inChild;
        if (!IntersectRect(&inChild, &r, &c->rect))
            continue;
        OffsetRect(&inChild, -c->rect.left, -c->rect.top);
        InvalidateWindowRect(c, inChild, true, true);
    }
}

void InvalidateFrame(Window* w)
{
    if (IsVisibleInTree(w))
        w->frameDirty = true;
}

void WindowAreaExposed(Window* parent, const RECT& r)
{
    // What lay beneath: the parent and every child overlapping the place.
    InvalidateWindowArea(parent, &r, true, true);
}

bool NextWindowToPaint(HWND filter, HWND* out)
{
    // Handles are collected first because FindDirty delivers WM_NCPAINT, whose handler may create
    // or destroy top-level windows.
    std::vector<HWND> tops;
    for (Window* t : State().topLevels)
        tops.push_back(t->handle);
    for (HWND h : tops) {
        Window* t = Find(h);
        if (!t)
            continue;
        if (Window* d = FindDirty(t, filter)) {
            *out = d->handle;
            return true;
        }
    }
    return false;
}

// Paints a window and, if asked, its descendants at once, without the message queue. The parent
// goes first: its BeginPaint may invalidate children it draws over, and they are then painted in
// the same pass.
void PaintNow(Window* w, bool children)
{
    HWND self = w->handle;
    if (!IsVisibleInTree(w))
        return;
    if (w->frameDirty) {
        Deliver(w, WM_NCPAINT, 1, 0);
        if (!(w = Find(self)))
            return;
        w->frameDirty = false;
    }
    if (!w->update.empty() || w->internalPaint) {
        MSG m{self, WM_PAINT, 0, 0, 0, {}};
        DispatchMessageA(&m);
        if (!(w = Find(self)))
            return;
    }
    if (!children)
        return;
    // Bottom of the z-order first, so upper siblings are drawn last. Handles are used because
    // painting one child may destroy another.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (Window* c = Find(k))
            PaintNow(c, true);
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

HDC BeginPaint(HWND handle, LPPAINTSTRUCT ps)
{
    Window* w = Find(handle);
    if (!w || !ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    NoteBeginPaint();
    if (w->frameDirty) {
        Deliver(w, WM_NCPAINT, 1, 0);
        if (!(w = Find(handle)))
            return nullptr;
        w->frameDirty = false;
    }
    // The pending state is taken and cleared before the erase message and the caller's drawing, so
    // anything invalidated meanwhile is kept for the next WM_PAINT.
    RectSet region(w->update);
    bool erase = w->erase;
    w->update.clear();
    w->erase = false;
    w->internalPaint = false;
    // A parent that draws over its children has them drawn again afterwards.
    if (!(w->style & WS_CLIPCHILDREN))
        for (const RECT& r : region.Rects())
            for (Window* c : w->children) {
                RECT inChild;
                if (!(c->style & WS_VISIBLE) || !IntersectRect(&inChild, &r, &c->rect))
                    continue;
                OffsetRect(&inChild, -c->rect.left, -c->rect.top);
                InvalidateWindowRect(c, inChild, true, true);
            }
    HDC dc = WindowDC(handle, false);
    if (!dc)
        return nullptr;
    // Only the update region is drawn on.
    POINT o = ClientOriginInTop(w);
    RectSet inTop;
    for (RECT r : region.Rects()) {
        OffsetRect(&r, o.x, o.y);
        inTop.Add(r);
    }
    // WindowDC allowed the whole visible client area. Both the clip and the recorded bounds are
    // narrowed to the update region, so EndPaint presents only what could have been painted.
    auto rec = DCs().find(dc);
    RectSet visible = VisibleRegion(w, false);
    visible.IntersectSet(inTop);
    RECT none{0, 0, 0, 0};
    tkx::gdi::SetWindowDCGeometry(dc, o, visible.Rects().empty() ? &none : visible.Rects().data(),
                                  visible.Rects().size());
    if (rec != DCs().end())
        rec->second.bounds = visible.Bounds();
    ps->hdc = dc;
    // Bounds of the update region in client coordinates, not reduced to the visible part. After
    // invalidating just {10, 20, 30, 40} it is exactly that rectangle.
    ps->rcPaint = region.Bounds();
    w->painting = true;
    if (erase) {
        // A handler that returns 0 has not erased the background, and fErase then tells the caller
        // to do it.
        ps->fErase = Deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
        if (!(w = Find(handle)))
            return dc;
    }
    TraceEvent e{TraceKind::Paint, handle};
    e.rect = ps->rcPaint;
    EmitTrace(e);
    return dc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    // The handler may have destroyed the window between the two calls; the DC is released in
    // either case.
    if (Window* w = Find(handle))
        w->painting = false;
    ReleaseWindowDC(handle, ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    if (!handle) {
        for (Window* t : State().topLevels)
            InvalidateWindowArea(t, nullptr, erase != 0, true);
        return TRUE;
    }
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    // Children are included only when the parent lacks WS_CLIPCHILDREN, as its drawing would then
    // cover them.
    InvalidateWindowArea(w, rect, erase != 0, ChildrenByDefault(w));
    return TRUE;
}

BOOL InvalidateRgn(HWND handle, HRGN region, BOOL erase)
{
    if (!region)
        return InvalidateRect(handle, nullptr, erase);
    // Only the region's bounding box is invalidated, which can repaint more than was asked for.
    RECT box;
    if (GetRgnBox(region, &box) == NULLREGION)
        return TRUE;
    return InvalidateRect(handle, &box, erase);
}

BOOL ValidateRect(HWND handle, const RECT* rect)
{
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update.clear();
        w->erase = false;
        w->internalPaint = false;
        return TRUE;
    }
    // Validating {0, 0, 100, 60} of a pending {0, 0, 100, 100} leaves {0, 60, 100, 100}. A pending
    // erase is dropped only once nothing is left to paint.
    RectSet set(w->update);
    set.Subtract(*rect);
    w->update = set.Rects();
    if (w->update.empty())
        w->erase = false;
    return TRUE;
}

BOOL ValidateRgn(HWND handle, HRGN region)
{
    if (!region)
        return ValidateRect(handle, nullptr);
    RECT box;
    GetRgnBox(region, &box);
    return ValidateRect(handle, &box);
}

BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL erase)
{
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    RectSet set(w->update);
    RECT b = set.Bounds();
    if (rect)
        *rect = b;
    if (erase && w->erase && !set.Empty()) {
        HDC dc = WindowDC(handle, false);
        // Cleared before the message goes out, so that the next BeginPaint does not erase a second
        // time. The update region itself stays pending.
        w->erase = false;
        Deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseWindowDC(handle, dc);
    }
    return set.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND handle, HRGN region, BOOL erase)
{
    RECT r{};
    BOOL any = GetUpdateRect(handle, &r, erase);
    if (region)
        SetRectRgn(region, r.left, r.top, r.right, r.bottom);
    return any ? SIMPLEREGION : NULLREGION;
}

BOOL UpdateWindow(HWND handle)
{
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    PaintNow(w, true);
    return TRUE;
}

// The flags are worked through in a fixed order: invalidate, then validate, then paint. Painting
// at once therefore sees the result of the other two.
BOOL RedrawWindow(HWND handle, const RECT* rect, HRGN region, UINT flags)
{
    if (!handle) {
        std::vector<HWND> tops;
        for (Window* t : State().topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            RedrawWindow(h, rect, region, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither, WS_CLIPCHILDREN decides.
    bool children = (flags & RDW_ALLCHILDREN) ? true : (flags & RDW_NOCHILDREN) ? false : ChildrenByDefault(w);
    RECT area{};
    const RECT* target = rect;
    // A rectangle takes precedence over a region, and a region counts as its bounding box. With
    // neither, the target stays null and means the whole client area.
    if (!rect && region && GetRgnBox(region, &area) != ERROR)
        target = &area;
    if (flags & RDW_INVALIDATE) {
        InvalidateWindowArea(w, target, (flags & RDW_ERASE) != 0, children);
        if ((flags & RDW_FRAME) && IsVisibleInTree(w)) {
            w->frameDirty = true;
            if (children) {
                // Marks the frames of all visible descendants; a hidden window is skipped with
                // everything under it. Plain pointers are enough, as no message is sent inside the
                // loop.
                std::vector<Window*> stack(w->children.begin(), w->children.end());
                while (!stack.empty()) {
                    Window* c = stack.back();
                    stack.pop_back();
                    if (!(c->style & WS_VISIBLE))
                        continue;
                    c->frameDirty = true;
                    stack.insert(stack.end(), c->children.begin(), c->children.end());
                }
            }
        }
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        ValidateRect(handle, target);
        if (flags & RDW_NOFRAME)
            w->frameDirty = false;
        if (flags & RDW_NOINTERNALPAINT)
            w->internalPaint = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if ((w = Find(handle)) != nullptr)
            PaintNow(w, children || (flags & RDW_UPDATENOW));
    }
    return TRUE;
}

HDC GetWindowDC(HWND handle) { return WindowDC(handle, true); }

HDC GetDCEx(HWND handle, HRGN, DWORD flags)
{
    if (!handle)
        return GetDC(nullptr);
    return WindowDC(handle, (flags & DCX_WINDOW) != 0);
}

HWND WindowFromDC(HDC dc)
{
    auto it = DCs().find(dc);
    return it == DCs().end() ? nullptr : it->second.window;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

BOOL ScrollWindow(HWND handle, int dx, int dy, const RECT* rect, const RECT* clip)
{
    // Children move along only when the whole client area scrolls, that is, when no rectangle is
    // given.
    return ScrollWindowEx(handle, dx, dy, rect, clip, nullptr, nullptr,
                          (rect ? 0u : SW_SCROLLCHILDREN) | SW_INVALIDATE | SW_ERASE) != ERROR;
}

// Moves pixels when MovePicture can and otherwise repaints the whole area. Returns the kind of
// region left to paint, or ERROR if the window does not exist or is destroyed on the way. An empty
// area moves nothing and gives NULLREGION.
int ScrollWindowEx(HWND handle, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags)
{
    Window* w = Find(handle);
    if (!w)
        return ERROR;
    SIZE cs = ClientSize(w);
    const RECT client{0, 0, cs.cx, cs.cy};
    RECT area = client;
    if (scroll && !IntersectRect(&area, scroll, &client))
        area = RECT{0, 0, 0, 0};
    if (clip && !IntersectRect(&area, &area, clip))
        area = RECT{0, 0, 0, 0};
    // What the scroll leaves to paint: the part it uncovers when the picture could be moved,
    // else all of the area.
    RectSet dirty;
    dirty.Add(area);
    RECT landed{};
    if (MovePicture(w, area, dx, dy, landed)) {
        dirty.Subtract(landed);
        // What was waiting to be painted has moved with the picture.
        for (const RECT& r : w->update) {
            // Stale pixels were copied too, so their pending parts follow them: {0, 50, 200, 60}
            // scrolled by dy = -15 becomes {0, 35, 200, 45}. What leaves the area is cut off.
            RECT part;
            if (!IntersectRect(&part, &r, &area))
                continue;
            OffsetRect(&part, dx, dy);
            if (IntersectRect(&part, &part, &area))
                dirty.Add(part);
        }
    }
    if (flags & SW_SCROLLCHILDREN) {
        // The children the scrolled rectangle touches (all of them without one) move with it;
        // each is painted afresh where it lands, and what it covered is painted again.
        std::vector<HWND> kids;
        for (Window* c : w->children) {
            RECT touched;
            if (!scroll || IntersectRect(&touched, &c->rect, scroll))
                kids.push_back(c->handle);
        }
        for (HWND k : kids) {
            Window* c = Find(k);
            if (!c)
                continue;
            const RECT was = c->rect;
            SetPos(c, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            // SetPos may run handlers that destroy the child or the parent, so both are looked up
            // again.
            if (!(c = Find(k)) || !(w = Find(handle)))
                continue;
            InvalidateWindowRect(c, RECT{0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top}, true, true);
            InvalidateWindowArea(w, &was, true, true);
        }
    }
    if (!(w = Find(handle)))
        return ERROR;
    const RECT bounds = dirty.Bounds();
    if (updateRect)
        *updateRect = bounds;
    if (update) {
        // Starts from an empty region, since RGN_OR would otherwise keep what the caller's region
        // held before.
        SetRectRgn(update, 0, 0, 0, 0);
        for (const RECT& r : dirty.Rects()) {
            HRGN piece = CreateRectRgnIndirect(&r);
            CombineRgn(update, update, piece, RGN_OR);
            DeleteObject(piece);
        }
    }
    if (flags & SW_INVALIDATE)
        for (const RECT& r : dirty.Rects())
            InvalidateWindowArea(w, &r, (flags & SW_ERASE) != 0, true);
    return dirty.Empty() ? NULLREGION : dirty.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
