// Fuzzes the compound-file reader: any bytes either open as a root storage whose every element
// can be walked, stat'ed and read, or are refused with a failure result.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/storage/OleStorage.h"

namespace {

void Walk(IStorage* storage)
{
    IEnumSTATSTG* e = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &e)))
        std::abort();
    STATSTG st;
    ULONG got = 0;
    while (e->Next(1, &st, &got) == S_OK && got == 1) {
        if (st.type == STGTY_STORAGE) {
            IStorage* sub = nullptr;
            if (FAILED(storage->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub)))
                std::abort();
            Walk(sub);
            sub->Release();
        } else {
            IStream* s = nullptr;
            if (FAILED(storage->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s)))
                std::abort();
            std::vector<BYTE> data(static_cast<size_t>(st.cbSize.QuadPart));
            ULONG read = 0;
            if (FAILED(s->Read(data.data(), static_cast<ULONG>(data.size()), &read)) || read != data.size())
                std::abort();
            s->Release();
        }
        CoTaskMemFree(st.pwcsName);
    }
    e->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IStorage* root = nullptr;
    if (SUCCEEDED(TKX_StgOpenStorageOnMemory(data, size, &root))) {
        Walk(root);
        root->Release();
    }
    return 0;
}
