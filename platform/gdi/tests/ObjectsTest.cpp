// Device contexts and GDI objects: default selections, saved states, deletion rules, GetObject,
// compatible bitmaps, regions against a point model, and the framework's wrappers.
#include "GdiTestSupport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"

using namespace gditest;

// After the defaults, the test stacks two saved states, unwinds them in both ways RestoreDC
// offers, by relative and by absolute number, and then deletes the brushes that took part.
TEST(Objects, NewMemoryDCsStartWithTheDefaultObjectsAndSavedStatesRestore)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    // A fresh memory DC has a bitmap of one monochrome pixel, so nothing useful can be drawn
    // before a real one is selected.
    BITMAP bm{};
    ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    SIZE ext{};
    EXPECT_TRUE(GetWindowExtEx(dc, &ext));
    EXPECT_EQ(ext.cx, 1);
    EXPECT_EQ(ext.cy, 1);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    // SelectObject returns the object it displaces, here still the default brush.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(1, 2, 3));
    // The result is the depth of the stack after saving, and the same number names the state for
    // RestoreDC. State 1 holds the red brush, text colour (1, 2, 3) and origin 0.
    EXPECT_EQ(SaveDC(dc), 1);
    SelectObject(dc, blue);
    SetTextColor(dc, RGB(4, 5, 6));
    SetViewportOrgEx(dc, 7, 8, nullptr);
    // State 2 holds the blue brush, text colour (4, 5, 6) and origin (7, 8).
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(9, 9, 9));
    // Restoring removes the state from the stack, which is why asking for state 2 again has to
    // fail while state 1 is still there.
    EXPECT_TRUE(RestoreDC(dc, -1));  // the newest state
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    EXPECT_FALSE(RestoreDC(dc, 2));  // already gone
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), red);
    POINT org{};
    GetViewportOrgEx(dc, &org);
    EXPECT_EQ(org.x, 0);
    // The stack is empty now, so there is no newest state and the call fails without changing the
    // DC.
    EXPECT_FALSE(RestoreDC(dc, -1));
    // The brush released by the restore can be deleted; the selected one waits.
    EXPECT_TRUE(DeleteObject(blue));
    // Type 0 is how a handle that no longer names an object is recognised here.
    EXPECT_EQ(GetObjectType(blue), 0u);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);  // the handle is gone at once
    // Takes the deleted red brush out of the DC before the DC itself goes.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    DeleteDC(dc);
}

TEST(Objects, ABitmapLivesInOneDCAndIsNotDeletedWhileSelected)
{
    HDC screen = GetDC(nullptr);
    HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
    // Compatible with a fresh memory DC means its 1 x 1 monochrome bitmap.
    HBITMAP mono = CreateCompatibleBitmap(a, 5, 5), colour = CreateCompatibleBitmap(screen, 5, 5);
    BITMAP bm{};
    GetObject(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    GetObject(colour, sizeof bm, &bm);
    // Takes its depth from the screen, so this relies on the default 32-bit screen that
    // ScreenGuard puts back after other tests.
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Unlike a DIB section, a compatible bitmap offers no pointer to its pixels.
    EXPECT_EQ(bm.bmBits, nullptr);
    HGDIOBJ old = SelectObject(a, colour);
    ASSERT_NE(old, nullptr);
    // Colour is still selected into a, so b must refuse it; the null result means nothing was
    // selected. Deletion is refused for the same reason, and both succeed once a has let go.
    EXPECT_EQ(SelectObject(b, colour), nullptr);
    EXPECT_FALSE(DeleteObject(colour));
    EXPECT_EQ(SelectObject(a, old), colour);
    EXPECT_NE(SelectObject(b, colour), nullptr);
    // Old came from a and is selected there again, yet b has to accept it as well, or the deletion
    // of colour below would fail. The 1 x 1 start bitmap is thus exempt from the one-DC rule.
    SelectObject(b, old);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_EQ(SelectObject(screen, colour), nullptr);  // not a memory DC (and gone)
    DeleteDC(a);
    DeleteDC(b);
    ReleaseDC(nullptr, screen);
}

TEST(Objects, GetObjectDescribesEachKind)
{
    Dib d(Layout{16, false, {0xF800, 0x07E0, 0x001F}, "565"}, 7, 3);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(d.bitmap, sizeof ds, &ds), int(sizeof ds));
    // Without a buffer the call only reports the size needed, which for a DIB section is that of
    // DIBSECTION.
    EXPECT_EQ(GetObject(d.bitmap, 0, nullptr), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 7);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    // 7 pixels of 16 bits are 14 bytes, rounded up to 16.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
    EXPECT_EQ(ds.dsBm.bmBits, d.bits);
    // Positive, because the layout is bottom-up.
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBmih.biCompression, BI_BITFIELDS);
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);

    LOGFONTA lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    LOGFONTA back{};
    // Five 4-byte fields, eight single bytes and a face name of 32 characters make 60.
    EXPECT_EQ(GetObject(font, sizeof back, &back), 60);
    // The byte comparison works because both structs start zeroed, so the bytes behind the end of
    // the name are equal too.
    EXPECT_EQ(std::memcmp(&back, &lf, 60), 0);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObject(pen, 4, &lp), 0);  // too small
    for (HGDIOBJ o : {HGDIOBJ(font), HGDIOBJ(pen)})
        DeleteObject(o);
    // Asking about a deleted handle gives 0, not stale data.
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), 0);
}

TEST(Objects, RegionsCombineLikeTheirPointSets)
{
    auto rng = Rng(21);
    // Left and top are 0 to 19 and the sides 1 to 12 long, so no rectangle is empty and none
    // reaches beyond 31. The scan from -1 to 33 thus covers a margin around every possible region.
    auto rect = [&] {
        int l = int(rng() % 20), t = int(rng() % 20);
        return RECT{l, t, l + 1 + int(rng() % 12), t + 1 + int(rng() % 12)};
    };
    for (int round = 0; round < 40; ++round)
        for (int mode : {RGN_AND, RGN_OR, RGN_DIFF, RGN_XOR}) {
            RECT r1 = rect(), r2 = rect(), r3 = rect();
            HRGN a = CreateRectRgnIndirect(&r1), b = CreateRectRgnIndirect(&r2), c = CreateRectRgnIndirect(&r3);
            // CombineRgn writes into an existing region, so the targets are created empty
            // beforehand.
            HRGN ab = CreateRectRgn(0, 0, 0, 0), out = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(ab, a, b, RGN_OR);
            // The left operand is itself a union of two rectangles, so the combination also meets
            // operands that aren't rectangular.
            int kind = CombineRgn(out, ab, c, mode);
            int points = 0;
            for (int y = -1; y < 34; ++y)
                for (int x = -1; x < 34; ++x) {
                    // The model asks only the three plain rectangles and does the set logic
                    // itself; the combined region is used just for the value under test.
                    bool inAB = PtInRegion(a, x, y) || PtInRegion(b, x, y), inC = PtInRegion(c, x, y) != 0;
                    bool want = mode == RGN_AND ? inAB && inC : mode == RGN_OR ? inAB || inC
                                                             : mode == RGN_DIFF ? inAB && !inC : inAB != inC;
                    ASSERT_EQ(PtInRegion(out, x, y) != 0, want) << "mode " << mode << " at " << x << "," << y;
                    // Counts the points in the expected set, so that an empty result can be told
                    // from the model alone.
                    points += want;
                }
            RECT box;
            // The kind reported when combining and the kind reported with the box must agree.
            EXPECT_EQ(GetRgnBox(out, &box), kind);
            EXPECT_EQ(kind == NULLREGION, points == 0);
            // The same area built another way is an equal region.
            HRGN again = CreateRectRgn(0, 0, 0, 0), bc = CreateRectRgn(0, 0, 0, 0);
            // (a or b) or c equals a or (b or c), but the rectangles are joined in another order,
            // so EqualRgn has to compare areas and not the way they were built. In the other modes
            // these two regions stay empty.
            if (mode == RGN_OR) {
                CombineRgn(bc, b, c, RGN_OR);
                CombineRgn(again, a, bc, RGN_OR);
                EXPECT_TRUE(EqualRgn(again, out));
            }
            for (HRGN h : {a, b, c, ab, out, again, bc})
                DeleteObject(h);
        }
}

TEST(Objects, WrappersOwnTheirHandlesAndWrapForeignOnes)
{
    // Declared outside the block, so that it outlives the wrappers and can be checked after they
    // are gone.
    HPALETTE foreign;
    {
        LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
        CPalette owned;
        ASSERT_TRUE(owned.CreatePalette(&lp));
        EXPECT_EQ(owned.GetEntryCount(), 1);
        // A handle that a wrapper owns leads back to that very wrapper, not to a temporary one.
        EXPECT_EQ(CGdiObject::FromHandle(owned.m_hObject), &owned);
        foreign = CreatePalette(&lp);
        CGdiObject* temp = CGdiObject::FromHandle(foreign);
        ASSERT_NE(temp, nullptr);
        // Even when asked through the base class, the temporary wrapper gets the class that fits
        // the handle's type, which is what makes the cast to CPalette further down valid.
        EXPECT_TRUE(temp->IsKindOf(RUNTIME_CLASS(CPalette)));
        EXPECT_EQ(CPalette::FromHandle(foreign), temp);  // the same wrapper each time
        EXPECT_EQ(static_cast<CPalette*>(temp)->GetEntryCount(), 1);
        HGDIOBJ kept = owned.m_hObject;
        CPalette second;
        // Detach gives up the handle without deleting it and Attach makes second the owner, so the
        // palette lives on, the lookup now finds second, and owned deletes nothing when it ends.
        second.Attach(owned.Detach());
        EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_PAL));
        EXPECT_EQ(CGdiObject::FromHandle(kept), &second);
    }
    // Leaving the scope deleted the owned palettes; temporary wrappers never delete.
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(GetObjectType(foreign), DWORD(OBJ_PAL));
    // No wrapper owns this handle, so the test deletes it itself.
    DeleteObject(foreign);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBrush brush(RGB(9, 8, 7));
    CBrush* previous = dc.SelectObject(&brush);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hObject, GetStockObject(WHITE_BRUSH));
    // Brush is declared after dc and so destroyed before it. Selecting the previous brush back
    // takes it out of the DC in time.
    EXPECT_EQ(dc.SelectObject(previous), &brush);
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
    // Copied before DeleteDC, so that the handle can still be asked about afterwards.
    HDC raw = dc.m_hDC;
    dc.DeleteDC();
    EXPECT_EQ(GetObjectType(raw), 0u);
}
