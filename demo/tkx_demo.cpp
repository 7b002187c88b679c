// Demonstration program: starts the library, writes a log, writes a star file holding a
// version record and a height grid coded with the "QDL1" and "QDLg" codings, then reads the
// file back and checks every byte. Usage: tkx_demo [output folder] (default: demo-out).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "course/codec/ZCodecLzh.h"
#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/afx/Afx.h"
#include "platform/base/Hooks.h"
#include "platform/storage/COleException.h"
#include "platform/storage/OleStorage.h"
#include "platform/storage/WideText.h"
#include "startup/TKXStartup.h"

namespace {

// A smooth 960 x 320 surface of 16-bit heights with a little noise, as in a hole's terrain.
std::vector<BYTE> HeightGrid()
{
    std::vector<BYTE> grid;
    // 960 x 320 samples of two bytes make 614400 bytes, reserved at once so that the pushes below
    // never reallocate.
    grid.reserve(960 * 320 * 2);
    // The seed is fixed, so the noise is the same in each run.
    unsigned seed = 12345;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 960; ++x) {
            // The unsigned product wraps modulo 2^32, which the generator relies on. The noise
            // below is taken from the upper half because the low bits of such a generator repeat
            // after short periods.
            seed = seed * 1103515245u + 12345u;
            // The waves give 1400 to 2600 and the noise adds 0 to 4, so the value always fits a
            // WORD.
            double h = 2000 + 600 * std::sin(x / 90.0) * std::cos(y / 70.0) + ((seed >> 16) % 5);
            WORD v = static_cast<WORD>(h);
            // Low byte first, whatever the machine's byte order: a height of 2000 (0x07D0) is
            // stored as D0 07.
            grid.push_back(static_cast<BYTE>(v));
            grid.push_back(static_cast<BYTE>(v >> 8));
        }
    return grid;
}

// Creates the stream, replacing one of the same name, and writes the data in a single call. A
// failure leaves as a thrown OLE exception, so a normal return means that every byte was accepted.
void WriteStream(IStorage* root, const char* name, const BYTE* data, DWORD size)
{
    IStream* stream = nullptr;
    std::u16string wide = TKX_AnsiToWide(name);
    HRESULT hr = root->CreateStream(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    ULONG written = 0;
    hr = stream->Write(data, size, &written);
    // Released before the result is examined, because the throw below would skip a later release.
    stream->Release();
    // A write can report success and still take fewer bytes; that case has no failure code of its
    // own, so STG_E_WRITEFAULT stands in.
    if (FAILED(hr) || written != size)
        AfxThrowOleException(FAILED(hr) ? hr : STG_E_WRITEFAULT);
}

// The codec must be of the kind that coded the named stream.
bool CheckCoded(IStorage* root, const char* name, ZCodec& codec, const std::vector<BYTE>& original)
{
    DWORD size = 0;
    BYTE* block = TKX_ReadStreamData(root, name, &size);
    ZByteBuffer coded(block, size), plain(0u);
    delete[] block;
    // The sizes are compared before the contents: std::equal reads original.size() bytes from the
    // decoded buffer and would run past the end of a shorter one.
    bool same = codec.Decompress(coded, plain) == 0 && plain.GetSize() == original.size() &&
                std::equal(original.begin(), original.end(), plain.GetData());
    std::printf("  %-12s %7u bytes coded, decodes to %zu bytes: %s\n", name, static_cast<unsigned>(size),
                static_cast<size_t>(plain.GetSize()), same ? "identical" : "DIFFERENT");
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out = argc > 1 ? argv[1] : "demo-out";
    std::filesystem::create_directories(out);
    // Made absolute so that the paths built from it no longer depend on the current folder.
    out = std::filesystem::absolute(out);
    const std::string starPath = (out / "demo.star").string();

    TKX_LibInit();
    // The log goes to "Demo.log" beside the program's output.
    tkx::hooks::SetProgramPath((out / "tkx_demo").string());
    TKX_SetLogFile("Demo.log");
    TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
    TKX_ClearLog(nullptr);
    TKX_LogMsg(0, &TKX_LOG_DEF, "tkx_demo: writing %s\n", starPath.c_str());

    const std::vector<BYTE> grid = HeightGrid();
    bool ok = true;
    try {
        IStorage* root = TKX_CreateStorageFile(CString(starPath.c_str()), STGM_DIRECT);
        ZVersionInfo version;
        version.m_strDescription = "Demonstration star file";
        TKX_StoreObject(&version, root, "VersionInfo", "");

        ZCodecLZ77 lz77;
        ZCodecLzh lzh;
        // CheckCoded looks the streams up by these same names further down, so a name and its
        // codec must change in both places.
        for (auto [name, codec] : {std::pair<const char*, ZCodec*>{"Grid QDL1", &lz77}, {"Grid QDLg", &lzh}}) {
            BYTE* block = nullptr;
            DWORD blockLen = 0;
            if (codec->Compress(grid.data(), static_cast<int>(grid.size()), &block, &blockLen) != 0)
                throw new CUserException;
            WriteStream(root, name, block, blockLen);
            // The block belongs to the codec that made it and goes back there, once the stream has
            // been written.
            codec->FreeBuffer(block);
        }
        root->Commit(STGC_DEFAULT);
        // The file must be closed here: its size is taken next, and it is then opened again for
        // exclusive use.
        root->Release();

        std::printf("Wrote %s (%ju bytes): a compound file with a version record and a %zu-byte grid\n",
                    starPath.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(starPath)), grid.size());
        IStorage* back = nullptr;
        std::u16string wide = TKX_AnsiToWide(starPath);
        HRESULT hr = StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &back);
        if (FAILED(hr))
            AfxThrowOleException(hr);
        CObject* loaded = TKX_LoadObject(back, "VersionInfo", "", RUNTIME_CLASS(ZVersionInfo));
        auto* info = static_cast<ZVersionInfo*>(loaded);
        std::printf("Read back:\n  VersionInfo  \"%s\"\n",
                    info ? static_cast<const char*>(info->m_strDescription) : "(none)");
        // A missing record gives a null pointer, which counts as a failed check.
        ok = info && info->m_strDescription == version.m_strDescription;
        delete loaded;
        // CheckCoded stands left of && so that it runs, and prints its line, even when an earlier
        // check has failed.
        ok = CheckCoded(back, "Grid QDL1", lz77, grid) && ok;
        ok = CheckCoded(back, "Grid QDLg", lzh, grid) && ok;
        back->Release();
    } catch (CException* e) {
        // Starts as an empty string so that there is something valid to print if the exception
        // supplies no text.
        char message[256] = "";
        e->GetErrorMessage(message, sizeof message);
        std::fprintf(stderr, "tkx_demo: %s\n", message);
        e->Delete();
        ok = false;
    }
    // Logged before TKX_LibTerm, while the library is still running.
    TKX_LogMsg(0, &TKX_LOG_DEF, "tkx_demo: %s\n", ok ? "done" : "failed");
    TKX_LibTerm();
    std::printf("Log: %s\n%s\n", (out / "Demo.log").string().c_str(), ok ? "All checks passed." : "A check FAILED.");
    return ok ? 0 : 1;
}
