// Helpers of the star-file tests: compound files in a temporary folder, raw streams, and a log
// written to a file in the temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "foundation/storage/TKXStorage.h"
#include "platform/base/Hooks.h"
#include "platform/storage/WideText.h"

namespace tkx::test {

using Bytes = std::vector<unsigned char>;

inline void PutRaw(IStorage* storage, const char* name, const Bytes& data)
{
    IStream* s = nullptr;
    ASSERT_EQ(storage->CreateStream(TKX_AnsiToWide(name).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                    0, 0, &s),
              S_OK);
    ASSERT_EQ(s->Write(data.data(), static_cast<ULONG>(data.size()), nullptr), S_OK);
    s->Release();
}

inline Bytes GetRaw(IStorage* storage, const char* name)
{
    DWORD size = 0;
    BYTE* data = TKX_ReadStreamData(storage, name, &size);
    Bytes out(data, data + size);
    delete[] data;
    return out;
}

// A fixture with a fresh folder that also holds the program and the temporary files, so that
// the untagged log file "test.log" lands there.
class StarTest : public ::testing::Test, protected LogCapture {
protected:
    StarTest() : LogCapture({.showTag = false, .useAsTempFolder = true}) {}
    IStorage* NewFile(const std::string& name, DWORD mode = 0)
    {
        return TKX_CreateStorageFile((dir / name).c_str(), mode);
    }
};

}  // namespace tkx::test
