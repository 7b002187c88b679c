// COM basics: task memory, GUID creation with its test hook, start-up counters.
#include "platform/storage/ObjBase.h"

#include <sys/random.h>

#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/storage/ComHooks.h"

const IID IID_IUnknown = TKX_MakeGuid(0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// A size of zero still allocates one byte, so a null result always means that memory ran out.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
// Size zero is raised to one because realloc with zero may free the block, while the caller goes
// on treating it as owned.
void* CoTaskMemRealloc(void* block, SIZE_T size) { return std::realloc(block, size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

namespace {

// While `sequence` is set, CoCreateGuid hands out counted values from `next`; the lock covers both
// fields.
struct GuidSource {
    std::mutex lock;
    bool sequence = false;
    DWORD next = 0;
};
GuidSource& Guids()
{
    static GuidSource source;
    return source;
}

int g_comInits = 0;
int g_oleInits = 0;

}  // namespace

namespace tkx::hooks {
// The seed becomes Data1 of the next GUID: seed 5 gives 5, then 6, with all other fields zero.
void SetGuidSequence(DWORD seed)
{
    std::lock_guard<std::mutex> g(Guids().lock);
    Guids().sequence = true;
    Guids().next = seed;
}
void ResetGuids()
{
    std::lock_guard<std::mutex> g(Guids().lock);
    Guids().sequence = false;
}
}  // namespace tkx::hooks

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> g(Guids().lock);
        if (Guids().sequence) {
            *guid = GUID{Guids().next++, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
            return S_OK;
        }
    }
    BYTE b[16];
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        std::random_device rd;
        for (BYTE& x : b)
            x = static_cast<BYTE>(rd());
    }
    // The masks keep the remaining random bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8
    // becomes 0xBF.
    b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);  // variant 1
    guid->Data1 = DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3];
    guid->Data2 = static_cast<WORD>(b[4] << 8 | b[5]);
    guid->Data3 = static_cast<WORD>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = b[8 + i];
    return S_OK;
}

HRESULT CoInitialize(void*) { return g_comInits++ == 0 ? S_OK : S_FALSE; }
void CoUninitialize()
{
    if (g_comInits > 0)
        --g_comInits;
}
// Also takes one COM count, which OleUninitialize gives back, so a CoInitialize made in between
// returns S_FALSE.
HRESULT OleInitialize(void*)
{
    CoInitialize(nullptr);
    return g_oleInits++ == 0 ? S_OK : S_FALSE;
}
void OleUninitialize()
{
    // The guard keeps surplus calls from driving the counter negative, after which a first
    // start-up would no longer return S_OK.
    if (g_oleInits > 0)
        --g_oleInits;
    CoUninitialize();
}
