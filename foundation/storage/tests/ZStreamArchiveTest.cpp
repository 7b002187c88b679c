// Stream archives on their failure paths: a missing root storage is refused with an OLE error,
// and an archive that cannot be made lets go of the stream and the child storage it opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "StarTestSupport.h"
#include "foundation/storage/ZStreamArchive.h"
#include "platform/storage/COleException.h"

namespace {

// While armed, the first allocation of exactly this many bytes fails (the archive's buffer).
thread_local size_t g_failSize = 0;

void* Allocate(size_t size)
{
    if (g_failSize != 0 && size == g_failSize) {
        g_failSize = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Every plain allocation function of the program is replaced, so that each pairs with its own
// release (malloc and free underneath).
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace tkx::test;

namespace {

// The class name and the OLE result (or OS error) of what a call throws; "" when nothing is.
template <class F>
std::string Thrown(F f, LONG* code = nullptr)
{
    try {
        f();
    } catch (CException* e) {
        std::string name = e->GetRuntimeClass()->m_lpszClassName;
        if (code && e->IsKindOf(RUNTIME_CLASS(COleException)))
            *code = static_cast<COleException*>(e)->m_sc;
        if (code && e->IsKindOf(RUNTIME_CLASS(CFileException)))
            *code = static_cast<CFileException*>(e)->m_lOsError;
        e->Delete();
        return name;
    }
    return "";
}

class StreamArchive : public StarTest {};

TEST_F(StreamArchive, ANullRootIsRefusedWithAnInvalidPointerError)
{
    struct Case {
        bool storing;
        const char* child;
        const char* thrown;
    } cases[] = {{false, "Cels", "COleException"},
                 {true, "Cels", "COleException"},
                 {false, "", "CFileException"},
                 {true, "", "CFileException"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storing ? "storing" : "loading") + " '" + c.child + "'");
        LONG code = 0;
        EXPECT_EQ(Thrown([&] {
                      if (c.storing)
                          ZStreamStoringArchive a(nullptr, "__Preview", c.child);
                      else
                          ZStreamLoadingArchive a(nullptr, "__Preview", c.child);
                  },
                         &code),
                  c.thrown);
        EXPECT_EQ(code, STG_E_INVALIDPOINTER);
    }
}

TEST_F(StreamArchive, AnArchiveThatCannotBeMadeReleasesItsChildStorageAndStream)
{
    IStorage* root = NewFile("made.stg");
    for (bool storing : {true, false}) {
        SCOPED_TRACE(storing ? "storing" : "loading");
        g_failSize = 4096;
        bool failed = false;
        try {
            if (storing)
                ZStreamStoringArchive a(root, "Parts", "Golf Hole01");
            else
                ZStreamLoadingArchive a(root, "Parts", "Golf Hole01");
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        g_failSize = 0;
        EXPECT_TRUE(failed);
        // The child storage and its stream are free again, and the root holds no extra reference.
        IStorage* child = nullptr;
        ASSERT_EQ(root->OpenStorage(u"Golf Hole01", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child),
                  S_OK);
        IStream* stream = nullptr;
        EXPECT_EQ(child->OpenStream(u"Parts", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
        if (stream)
            stream->Release();
        child->Release();
        EXPECT_EQ(root->AddRef(), 2u);
        root->Release();
    }
    EXPECT_EQ(root->Release(), 0u);
}

}  // namespace
