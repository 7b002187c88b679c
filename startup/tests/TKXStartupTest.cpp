// Library start-up and shutdown: the linked classes are found by name, the log categories come
// and go, and shutdown frees the singletons once, also when it runs twice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/core/TKXRuntime.h"
#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/TKXLog.h"
#include "framework/forms/ZFormLoader.h"
#include "imaging/blit/ZBlitTable.h"
#include "imaging/blit/ZTableAlpha16.h"
#include "startup/TKXStartup.h"

TEST(LibStartup, ForceLinkedClassesAreCreatableByName)
{
    // Nothing else in this program refers to these classes: only the force-link table keeps them.
    ASSERT_EQ(TKX_LibInit(), 0);
    for (const char* name : {"ZBlitFX", "ZCelDIB", "ZCelJPEG", "ZCelPic", "ZCelSpec", "ZDIB", "ZPalette", "ZPicBMP", "ZPicJPEG"}) {
        CRuntimeClass* c = TKX_LookupRuntimeClass(name);
        ASSERT_NE(c, nullptr) << name;
        CObject* object = c->CreateObject();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
        delete object;
    }
    EXPECT_EQ(TKX_LookupRuntimeClass("zdib"), nullptr);  // names are matched with their case
    // The framework's stored classes; collaborators are only dynamic, never created by name.
    for (const char* name : {"ZAutomaton", "ZIForm"}) {
        CRuntimeClass* c = TKX_LookupRuntimeClass(name);
        ASSERT_NE(c, nullptr) << name;
        CObject* object = c->CreateObject();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
        delete object;
    }
    // The stored classes of forms, links, worlds, items and customizations; the arrange world
    // is made only by name (an override), never read from a stream.
    for (const char* name : {"ZArrangeWorld", "ZCmdItem", "ZCustomizeForm", "ZIHostForm", "ZObjectLink", "ZFormLink",
                             "ZCustomizeWndForm", "ZIWorld", "ZSymbolItem", "ZCustomizeFrameForm", "ZCustomizeTextForm",
                             "ZCustomizeWndCtrlForm", "ZCustomizeActorButton", "ZCustomizeAnimatedActorButton",
                             "ZCustomizeD3DDevice", "ZCustomizeD3DMesh"}) {
        CRuntimeClass* c = TKX_LookupRuntimeClass(name);
        ASSERT_NE(c, nullptr) << name;
        CObject* object = c->CreateObject();
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
        delete object;
    }
    // No shutdown here: after it the built-in log categories never come back in this process,
    // and the next test checks them.
}

namespace {
HRESULT NoDirectDraw(GUID*, IDirectDraw**, IUnknown*) { return 0; }
HRESULT NoDevices(LPDDENUMCALLBACKA, LPVOID) { return 0; }
}  // namespace

TEST(LibStartup, InitRegistersTheLogAndTermFreesEverythingOnce)
{
    TKX_ForgetBuiltinLogCategories();
    EXPECT_EQ(TKX_LibInit(), 0);
    EXPECT_NE(TKX_FindLogCategory(TKX_LOG_DEF), nullptr);
    EXPECT_NE(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
    ASSERT_NE(ZTableAlpha16::GetInstance(), nullptr);
    ASSERT_NE(ZBlitTable::GetInstance(), nullptr);
    ASSERT_NE(ZFormLoader::Instance(), nullptr);  // freed by the shutdown (a leak checker sees it)
    // A loaded DirectDraw loader: shutdown frees it and the module it holds.
    tkx::modules::RegisterModule("DDRAW.DLL", {{"DirectDrawCreate", tkx::modules::Export(&NoDirectDraw)},
                                               {"DirectDrawEnumerateA", tkx::modules::Export(&NoDevices)}});
    ASSERT_EQ(ZLoadDDraw::GetInstance()->LoadLibrary(), 1);
    EXPECT_EQ(tkx::modules::LoadCount("DDRAW.DLL"), 1);
    TKX_LibTerm();
    EXPECT_EQ(tkx::modules::LoadCount("DDRAW.DLL"), 0);
    tkx::modules::UnregisterModule("DDRAW.DLL");
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_DEF), nullptr);
    TKX_LibTerm();  // nothing is left: nothing is freed twice
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
    // The singletons come back on their next use.
    EXPECT_NE(ZTableAlpha16::GetInstance(), nullptr);
    EXPECT_NE(ZBlitTable::GetInstance(), nullptr);
    TKX_LibTerm();
}

// The sanitizers bring their own allocator, which neither takes these settings nor reports
// through mallinfo2.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>

TEST(LibStartup, FreedPictureMemoryStaysForTheNextPicture)
{
    // A 3 MB block (a 1024 x 768 bitmap) freed after start-up stays in the heap, ready for the
    // next picture, instead of going back to the system.
    TKX_KeepPictureMemory();
    const size_t size = 3u << 20;
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    static_cast<volatile char*>(block)[size - 1] = 1;
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblkhd, before.hblkhd) << "the block was mapped on its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.arena, before.arena + size) << "the freed block went back to the system";
    EXPECT_GE(after.fordblks, size);
}
#endif
