// Speed of the compound-file layer on a 16 MB star file of mixed streams (2,000 small ones in
// 20 child storages beside 14 streams of 1 MB): writing and committing it, copying it into a
// transacted root and committing that, beside a plain write of the same number of bytes to a
// file (with and without the flush to disk that a commit does). Each run reports MB/s.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/storage/OleStorage.h"
#include "platform/storage/WideText.h"

namespace {

// Times four ways of putting the same bytes on disk, so that the cost of the compound-file layer
// can be read against plain file writes. One fixed list of streams and one shared block of bytes
// feed all of them. The star file benchmarks go through WriteStarFile, the plain ones loop over
// the same list with ordinary writes. Each ends in Finish, which turns the common byte total into
// a rate.
const DWORD kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

struct Piece {
    // Empty for a stream that lies directly in the root.
    std::string storage;
    std::string name;
    size_t size;
};

const std::vector<Piece>& Pieces()
{
    static const std::vector<Piece> pieces = [] {
        std::vector<Piece> p;
        // The sizes run from 100 to 1999: piece 0 has 100 bytes, piece 1 has 1097 and piece 2 has
        // 194 (1994 % 1900 + 100). Each child storage gets 100 of the streams.
        for (int i = 0; i < 2000; ++i)
            p.push_back({"Golf Hole" + std::to_string(i % 20), "Part" + std::to_string(i), static_cast<size_t>(100 + (i * 997) % 1900)});
        for (int i = 0; i < 14; ++i)
            p.push_back({"", "Terrain" + std::to_string(i), 1u << 20});
        return p;
    }();
    return pieces;
}

size_t TotalBytes()
{
    size_t n = 0;
    for (const Piece& p : Pieces())
        n += p.size;
    return n;
}

const std::vector<BYTE>& Payload()
{
    static const std::vector<BYTE> bytes = [] {
        // As long as the largest piece, because every piece is written as the first p.size bytes
        // of this block. A larger piece in the list would need a longer block.
        std::vector<BYTE> b(1u << 20);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<BYTE>(i * 131 + (i >> 9));
        return b;
    }();
    return bytes;
}

void WriteStarFile(IStorage* root)
{
    for (const Piece& p : Pieces()) {
        IStorage* at = root;
        if (!p.storage.empty()) {
            std::u16string name = TKX_AnsiToWide(p.storage);
            // The pieces cycle through the storages, so the first 20 create theirs and the later
            // ones find it.
            if (FAILED(root->OpenStorage(name.c_str(), nullptr, kRW, nullptr, 0, &at)))
                root->CreateStorage(name.c_str(), kRW, 0, 0, &at);
        }
        IStream* s = nullptr;
        at->CreateStream(TKX_AnsiToWide(p.name).c_str(), kRW | STGM_CREATE, 0, 0, &s);
        s->Write(Payload().data(), static_cast<ULONG>(p.size), nullptr);
        s->Release();
        // The root belongs to the caller; only a child storage obtained here is released.
        if (at != root)
            at->Release();
    }
}

IStorage* TemporaryStarFile()
{
    IStorage* root = nullptr;
    StgCreateDocfile(nullptr, kRW | STGM_CREATE | STGM_DELETEONRELEASE, 0, &root);
    return root;
}

void Finish(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
}

void BM_WriteAndCommitStarFile(benchmark::State& state)
{
    tkx::test::TempDir dir;
    std::string path = dir / "written.course";
    for (auto _ : state) {
        IStorage* root = nullptr;
        // Each iteration replaces the file of the one before. In transacted mode the changes wait
        // for the commit, which is therefore part of the timing.
        StgCreateDocfile(TKX_AnsiToWide(path).c_str(), kRW | STGM_CREATE | STGM_TRANSACTED, 0, &root);
        WriteStarFile(root);
        if (root->Commit(STGC_DEFAULT) != S_OK)
            state.SkipWithError("commit failed");
        root->Release();
    }
    Finish(state);
}

void BM_CopyToTransactedRootAndCommit(benchmark::State& state)
{
    tkx::test::TempDir dir;
    std::string path = dir / "copied.course";
    IStorage* source = TemporaryStarFile();
    // The source is built once, ahead of the loop, so only the copy and its commit are timed.
    WriteStarFile(source);
    source->Commit(STGC_DEFAULT);
    for (auto _ : state) {
        IStorage* dest = nullptr;
        StgCreateDocfile(TKX_AnsiToWide(path).c_str(), kRW | STGM_CREATE | STGM_TRANSACTED, 0, &dest);
        if (source->CopyTo(0, nullptr, nullptr, dest) != S_OK || dest->Commit(STGC_DEFAULT) != S_OK)
            state.SkipWithError("copy or commit failed");
        dest->Release();
    }
    source->Release();
    Finish(state);
}

void PlainWrite(benchmark::State& state, bool flush)
{
    tkx::test::TempDir dir;
    std::string path = dir / "plain.bin";
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const Piece& p : Pieces())
            if (::write(fd, Payload().data(), p.size) != static_cast<ssize_t>(p.size))
                state.SkipWithError("write failed");
        // Without the flush the bytes may still be in the system's cache when the timing ends.
        if (flush)
            ::fsync(fd);
        ::close(fd);
    }
    Finish(state);
}

void BM_PlainWrite(benchmark::State& state) { PlainWrite(state, false); }
void BM_PlainWriteAndFlush(benchmark::State& state) { PlainWrite(state, true); }

}  // namespace

// Wall-clock time is the measure here, since waiting for the disk uses hardly any processor time.
BENCHMARK(BM_WriteAndCommitStarFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToTransactedRootAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
