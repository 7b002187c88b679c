// Blit effects: default state, merging, replacing, assignment by merge mode, the plain test
// and the stored record.
#include <gtest/gtest.h>

#include <cstring>

#include "TempDir.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/pixels/ZPixiDIB.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/afx/tests/support/CauseOf.h"

using namespace tkx::test;

namespace {

// Builds effects, combines or stores them, and compares the outcome field by field. One helper
// fills effects with distinct values, so a field that was carried over, dropped or mixed up shows
// in the result, and the one here compares all of that state, merge mode included. The combining
// tests check Merge first and then use it, with Replace, as the yardstick for assignment. The
// storing tests write a record to a temporary folder, alter its bytes and load it again. Surfaces
// are held as plain pointers, so the images are declared before the effects that point to them.
bool SameEffects(const ZBlitFX& a, const ZBlitFX& b)
{
    return std::memcmp(&a.m_fx, &b.m_fx, sizeof a.m_fx) == 0 && a.m_flags == b.m_flags && a.m_flags2 == b.m_flags2 &&
           a.m_alphaSurface == b.m_alphaSurface && a.m_zBuffer == b.m_zBuffer && a.m_mergeMode == b.m_mergeMode;
}

// Effects with every field set to something recognisable.
ZBlitFX Busy(ZPixi* alpha, ZPixi* z)
{
    ZBlitFX fx;
    fx.m_flags = DDBLT_KEYSRC | DDBLT_ALPHASRCCONSTOVERRIDE | DDBLT_ALPHASRCSURFACEOVERRIDE |
                 DDBLT_ZBUFFERSRCCONSTOVERRIDE | ZBLITFX_MIRROR;
    fx.m_flags2 = 0x30;
    // Low and high differ so that Merge can be seen to copy the low value into both.
    fx.m_fx.ddckSrcColorkey = {7, 9};
    fx.m_fx.dwAlphaSrcConst = 128;
    fx.m_fx.dwZSrcConst = 44;
    fx.m_fx.dwFillColor = 0x123;
    fx.m_alphaSurface = alpha;
    fx.m_zBuffer = z;
    return fx;
}

TEST(ZBlitFX, DefaultState)
{
    ZBlitFX fx;
    ZBlitFX zero;
    // Clearing the block also clears its size field, which must be set again before the two can
    // compare equal.
    std::memset(&zero.m_fx, 0, sizeof zero.m_fx);
    EXPECT_EQ(fx.m_fx.dwSize, 100u);
    zero.m_fx.dwSize = 100;
    EXPECT_TRUE(SameEffects(fx, zero));
    EXPECT_EQ(fx.m_flags, 0u);
    EXPECT_EQ(fx.m_flags2, 0u);
    EXPECT_EQ(fx.m_alphaSurface, nullptr);
    EXPECT_EQ(fx.m_zBuffer, nullptr);
    EXPECT_EQ(fx.m_mergeMode, DWORD(ZBlitFX::MERGE_REPLACE));
    EXPECT_STREQ(fx.GetRuntimeClass()->m_lpszClassName, "ZBlitFX");
    EXPECT_EQ(fx.GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 1);
}

TEST(ZBlitFX, Merge)
{
    ZPixiDIB alpha(8, 2, 2), z(8, 2, 2), otherAlpha(8, 2, 2);
    struct Row {
        const char* what;
        DWORD flags;
        DWORD flags2;
        DWORD wantFlags;
        DWORD key, alphaConst, zConst;
        ZPixi* alphaSurface;
        ZPixi* zBuffer;
    } rows[] = {
        {"constant alpha", DDBLT_ALPHASRCCONSTOVERRIDE, 0, DDBLT_ALPHASRCCONSTOVERRIDE, 0, 128, 0, nullptr, nullptr},
        {"key from the surface", DDBLT_KEYSRC, 0, DDBLT_KEYSRCOVERRIDE, 7, 0, 0, nullptr, nullptr},
        {"key override", DDBLT_KEYSRCOVERRIDE, 0, DDBLT_KEYSRCOVERRIDE, 7, 0, 0, nullptr, nullptr},
        {"both alphas take the constant", DDBLT_ALPHASRCCONSTOVERRIDE | DDBLT_ALPHASRCSURFACEOVERRIDE, 0,
         DDBLT_ALPHASRCCONSTOVERRIDE, 0, 128, 0, nullptr, nullptr},
        {"alpha surface", DDBLT_ALPHASRCSURFACEOVERRIDE, 0, DDBLT_ALPHASRCSURFACEOVERRIDE, 0, 0, 0, &alpha, nullptr},
        {"z test", DDBLT_ZBUFFERSRCCONSTOVERRIDE, 0, DDBLT_ZBUFFERSRCCONSTOVERRIDE, 0, 0, 44, nullptr, &z},
        {"mirror and second flags", ZBLITFX_MIRROR, 0x30, ZBLITFX_MIRROR, 0, 0, 0, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Every value is set and only the flags vary, so what arrives in the target shows which
        // flag carries which value. The surface key flag arrives as the override flag, and with
        // both alphas set the alpha surface is left behind.
        ZBlitFX other = Busy(&alpha, &z);
        other.m_flags = r.flags;
        other.m_flags2 = r.flags2;
        ZBlitFX fx;
        fx.Merge(other);
        EXPECT_EQ(fx.m_flags, r.wantFlags);
        EXPECT_EQ(fx.m_flags2, r.flags2);
        EXPECT_EQ(fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue, r.key);
        EXPECT_EQ(fx.m_fx.ddckSrcColorkey.dwColorSpaceHighValue, r.key);
        EXPECT_EQ(fx.m_fx.dwAlphaSrcConst, r.alphaConst);
        EXPECT_EQ(fx.m_fx.dwZSrcConst, r.zConst);
        EXPECT_EQ(fx.m_alphaSurface, r.alphaSurface);
        EXPECT_EQ(fx.m_zBuffer, r.zBuffer);
        // No flag carries the fill colour, so the 0x123 of the source must not arrive.
        EXPECT_EQ(fx.m_fx.dwFillColor, 0u);
    }
    // Merging clears nothing: what the other does not carry stays.
    ZBlitFX fx = Busy(&alpha, &z);
    ZBlitFX other;
    other.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE;
    other.m_alphaSurface = &otherAlpha;
    fx.Merge(other);
    EXPECT_EQ(fx.m_alphaSurface, &otherAlpha);
    EXPECT_EQ(fx.m_fx.dwAlphaSrcConst, 128u);
    EXPECT_EQ(fx.m_zBuffer, &z);
    EXPECT_EQ(fx.m_flags2, 0x30u);
}

TEST(ZBlitFX, ReplaceAndAssignByMergeMode)
{
    ZPixiDIB alpha(8, 2, 2), z(8, 2, 2);
    for (DWORD mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        ZBlitFX source = Busy(&alpha, &z);
        // The mode of the right-hand side decides how the assignment works, and the target keeps
        // its own mode.
        source.m_mergeMode = mode;
        ZBlitFX target;
        target.m_mergeMode = ZBlitFX::MERGE_KEEP;
        target = source;
        EXPECT_EQ(target.m_mergeMode, DWORD(ZBlitFX::MERGE_KEEP));
        ZBlitFX want;
        want.m_mergeMode = ZBlitFX::MERGE_KEEP;
        // For modes 2 and 3 the expected effects stay at their defaults, meaning the assignment
        // changes nothing.
        if (mode == 0)
            want.Replace(source);
        else if (mode == 1)
            want.Merge(source);
        EXPECT_TRUE(SameEffects(target, want));
        if (mode == 0) {
            EXPECT_EQ(target.m_fx.dwFillColor, 0x123u);
            EXPECT_EQ(target.m_flags, source.m_flags);
        }
    }
    ZBlitFX self = Busy(&alpha, &z);
    // With this mode an actual merge with itself would turn the key range 7 to 9 into 7 to 7, so
    // the comparison below shows that self-assignment leaves the object alone.
    self.m_mergeMode = ZBlitFX::MERGE_MERGE;
    ZBlitFX before(self);
    ZBlitFX& alias = self;
    self = alias;
    self.Replace(alias);
    EXPECT_TRUE(std::memcmp(&self.m_fx, &before.m_fx, sizeof self.m_fx) == 0);
    EXPECT_EQ(self.m_flags, before.m_flags);
    // The copy takes everything but the merge mode.
    EXPECT_EQ(before.m_mergeMode, DWORD(ZBlitFX::MERGE_REPLACE));
    EXPECT_EQ(before.m_zBuffer, &z);
}

TEST(ZBlitFX, IsPlain)
{
    // A single alpha or z flag is enough to make the effects not plain, whatever else is set; key
    // and mirror flags do not count.
    struct Row {
        DWORD flags;
        BOOL plain;
    } rows[] = {
        {0, TRUE},
        {DDBLT_KEYSRCOVERRIDE, TRUE},
        {DDBLT_KEYSRC | ZBLITFX_MIRROR, TRUE},
        {DDBLT_ALPHASRCCONSTOVERRIDE, FALSE},
        {DDBLT_ALPHASRCSURFACEOVERRIDE, FALSE},
        {DDBLT_ZBUFFERSRCCONSTOVERRIDE | DDBLT_KEYSRC, FALSE},
    };
    for (const Row& r : rows) {
        ZBlitFX fx;
        fx.m_flags = r.flags;
        EXPECT_EQ(fx.IsPlain(), r.plain) << std::hex << r.flags;
    }
}

// Close writes out what the archive still buffers while the file is open. The archive is declared
// after the file, so it is also destroyed first.
void StoreTo(const std::string& path, CObject& object)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Close();
}

// Exceptions from a bad record pass through to the caller, which is how the short record below is
// detected.
void LoadFrom(const std::string& path, CObject& object)
{
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

TEST(ZBlitFX, RecordRoundTripAndLoadedFlags)
{
    TempDir dir;
    ZPixiDIB alpha(8, 2, 2);
    ZBlitFX fx = Busy(&alpha, nullptr);
    StoreTo(dir / "fx", fx);
    std::vector<unsigned char> bytes = ReadFile(dir / "fx");
    // Four bytes of version, four of flags and the block of 100 make 108. The surfaces, the second
    // flags and the merge mode are not stored.
    ASSERT_EQ(bytes.size(), 108u);
    // Reads little-endian; the top byte is widened before the shift so that it cannot run into the
    // sign bit of an int.
    auto u32 = [&](size_t at) { return DWORD(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | DWORD(bytes[at + 3]) << 24); };
    EXPECT_EQ(u32(0), 277u);
    EXPECT_EQ(u32(4), fx.m_flags);
    EXPECT_EQ(u32(8), 100u);
    EXPECT_EQ(u32(8 + 48), 44u);        // z constant
    EXPECT_EQ(u32(8 + 76), 128u);       // alpha constant
    EXPECT_EQ(u32(8 + 92), 7u);         // source key, low
    EXPECT_EQ(u32(8 + 96), 9u);         // and high

    ZBlitFX loaded;
    // Set beforehand to show that loading leaves alone what the record does not hold.
    loaded.m_flags2 = 5;
    loaded.m_mergeMode = ZBlitFX::MERGE_KEEP;
    LoadFrom(dir / "fx", loaded);
    EXPECT_EQ(std::memcmp(&loaded.m_fx, &fx.m_fx, sizeof fx.m_fx), 0);
    EXPECT_EQ(loaded.m_flags, fx.m_flags);
    EXPECT_EQ(loaded.m_flags2, 5u);
    EXPECT_EQ(loaded.m_mergeMode, DWORD(ZBlitFX::MERGE_KEEP));
    EXPECT_EQ(loaded.m_alphaSurface, nullptr);

    // A stored block of another size, and flags the library does not know.
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    bytes[6] = 0xFF;
    bytes[7] = 0xFF;
    // Changes the stored block size from 100 to 85. Loading must put back 100 and drop the unknown
    // flag bits.
    bytes[8] = 0x55;
    WriteFile(dir / "odd", bytes);
    LoadFrom(dir / "odd", loaded);
    EXPECT_EQ(loaded.m_fx.dwSize, 100u);
    EXPECT_EQ(loaded.m_flags, ZBLITFX_KNOWN_FLAGS);

    // A short record throws and leaves the effects as they were.
    bytes.resize(60);
    WriteFile(dir / "short", bytes);
    ZBlitFX untouched = Busy(&alpha, nullptr);
    EXPECT_EQ(CauseOf<CArchiveException>([&] { LoadFrom(dir / "short", untouched); }), CArchiveException::endOfFile);
    EXPECT_TRUE(SameEffects(untouched, Busy(&alpha, nullptr)));
}

}  // namespace
