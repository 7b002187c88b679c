// Helpers shared by the compound-file tests: wide names, patterned bytes, writing and reading
// streams and element trees through the storage interfaces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/OleStorage.h"
#include "platform/storage/WideText.h"

namespace tkx::test {

using Bytes = std::vector<unsigned char>;

inline std::u16string W(const std::string& s) { return TKX_AnsiToWide(s); }

// Bytes that differ from stream to stream and from offset to offset.
inline Bytes Pattern(size_t size, unsigned seed)
{
    Bytes b(size);
    unsigned x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>(x >> 16);
    }
    return b;
}

inline IStorage* CreateRoot(const std::string& path, DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE)
{
    IStorage* root = nullptr;
    HRESULT hr = StgCreateDocfile(path.empty() ? nullptr : W(path).c_str(), mode, 0, &root);
    EXPECT_EQ(hr, S_OK) << path;
    return root;
}

inline IStorage* OpenRoot(const std::string& path, DWORD mode = STGM_READ | STGM_SHARE_EXCLUSIVE)
{
    IStorage* root = nullptr;
    HRESULT hr = StgOpenStorage(W(path).c_str(), nullptr, mode, nullptr, 0, &root);
    EXPECT_EQ(hr, S_OK) << path;
    return root;
}

inline HRESULT PutStream(IStorage* storage, const std::string& name, const Bytes& data)
{
    IStream* s = nullptr;
    HRESULT hr = storage->CreateStream(W(name).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = s->Write(data.data(), static_cast<ULONG>(data.size()), &written);
    s->Release();
    return hr;
}

inline Bytes GetStream(IStorage* storage, const std::string& name, HRESULT* result = nullptr)
{
    Bytes out;
    IStream* s = nullptr;
    HRESULT hr = storage->OpenStream(W(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
    if (result)
        *result = hr;
    if (FAILED(hr))
        return out;
    STATSTG st;
    s->Stat(&st, STATFLAG_NONAME);
    out.resize(static_cast<size_t>(st.cbSize.QuadPart));
    ULONG read = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &read);
    out.resize(read);
    s->Release();
    return out;
}

// An element of a tree: a stream with bytes, or a storage (path ends with '/').
struct Item {
    std::string path;  // "Sub/Inner" for a stream, "Sub/" for a storage
    Bytes data;
};

// Writes every item below `root`, making the storages on the way.
inline void WriteTree(IStorage* root, const std::vector<Item>& items)
{
    for (const Item& item : items) {
        IStorage* at = root;
        at->AddRef();
        std::string rest = item.path;
        size_t slash;
        while ((slash = rest.find('/')) != std::string::npos) {
            std::string part = rest.substr(0, slash);
            rest = rest.substr(slash + 1);
            IStorage* next = nullptr;
            HRESULT hr = at->OpenStorage(W(part).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &next);
            if (hr == STG_E_FILENOTFOUND)
                hr = at->CreateStorage(W(part).c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &next);
            ASSERT_EQ(hr, S_OK) << item.path;
            at->Release();
            at = next;
        }
        HRESULT hr = rest.empty() ? S_OK : PutStream(at, rest, item.data);
        at->Release();
        ASSERT_EQ(hr, S_OK) << item.path;
    }
}

// Every element below `storage` as "path size" lines with the stream bytes, in enumeration order.
inline void ReadTree(IStorage* storage, const std::string& prefix, std::vector<Item>& out)
{
    IEnumSTATSTG* e = nullptr;
    ASSERT_EQ(storage->EnumElements(0, nullptr, 0, &e), S_OK);
    STATSTG st;
    ULONG got = 0;
    while (e->Next(1, &st, &got) == S_OK && got == 1) {
        std::string name = TKX_WideToAnsi(st.pwcsName);
        CoTaskMemFree(st.pwcsName);
        if (st.type == STGTY_STORAGE) {
            out.push_back({prefix + name + "/", {}});
            IStorage* sub = nullptr;
            ASSERT_EQ(storage->OpenStorage(W(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
            ReadTree(sub, prefix + name + "/", out);
            sub->Release();
        } else {
            out.push_back({prefix + name, GetStream(storage, name)});
            EXPECT_EQ(out.back().data.size(), st.cbSize.QuadPart) << prefix + name;
        }
    }
    e->Release();
}

}  // namespace tkx::test
