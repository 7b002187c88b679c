// Speed of the two codecs beside zlib as a peer: "Compact" level-4 compress and expand, "QDL1"
// encode and decode, zlib levels 1 and 6 and inflate, over a hole's terrain grid, 1 MB of text and
// 1 MB of random bytes. Each run reports MB/s of input (uncoded) bytes and the coded size.
#include "course/codec/ZCodecLzh.h"
#include "foundation/codec/ZCodecLZ77.h"

#include "foundation/codec/tests/support/CodecSamples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using tkx::test::Bytes;

namespace {

const Bytes& Input(int which)
{
    static const Bytes terrain = tkx::test::TerrainBytes();
    static const Bytes text = tkx::test::TextBytes(1 << 20);
    static const Bytes random = tkx::test::RandomBytes(1 << 20);
    return which == 0 ? terrain : which == 1 ? text : random;
}

const char* InputName(int which) { return which == 0 ? "terrain" : which == 1 ? "text" : "random"; }

void Finish(benchmark::State& state, size_t input, size_t coded)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input));
    state.counters["coded_bytes"] = static_cast<double>(coded);
    state.counters["ratio_pct"] = 100.0 * static_cast<double>(coded) / static_cast<double>(input);
    state.SetLabel(InputName(static_cast<int>(state.range(0))));
}

template <class Codec>
Bytes MakeBlock(const Bytes& in)
{
    Codec codec;
    BYTE* block = nullptr;
    DWORD length = 0;
    codec.Compress(in.data(), static_cast<int>(in.size()), &block, &length);
    Bytes out(block, block + length);
    codec.FreeBuffer(block);
    return out;
}

Bytes Deflate(const Bytes& in, int level)
{
    uLongf length = compressBound(in.size());
    Bytes out(length);
    compress2(out.data(), &length, in.data(), in.size(), level);
    out.resize(length);
    return out;
}

// A new codec object per call, as the course writer and the readers use them.
template <class Codec>
void CodecEncode(benchmark::State& state)
{
    const Bytes& in = Input(static_cast<int>(state.range(0)));
    size_t coded = 0;
    for (auto _ : state) {
        Codec codec;
        BYTE* block = nullptr;
        DWORD length = 0;
        codec.Compress(in.data(), static_cast<int>(in.size()), &block, &length);
        coded = length;
        codec.FreeBuffer(block);
    }
    Finish(state, in.size(), coded);
}

template <class Codec>
void CodecDecode(benchmark::State& state)
{
    const Bytes& in = Input(static_cast<int>(state.range(0)));
    const Bytes block = MakeBlock<Codec>(in);
    Bytes out(in.size());
    for (auto _ : state) {
        Codec codec;
        if (codec.Decompress(block.data(), static_cast<DWORD>(block.size()), out.data()) != 0)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in)
        state.SkipWithError("decoded bytes differ");
    Finish(state, in.size(), block.size());
}

void CompactCompress(benchmark::State& state) { CodecEncode<ZCodecLzh>(state); }
void CompactExpand(benchmark::State& state) { CodecDecode<ZCodecLzh>(state); }
void Qdl1Encode(benchmark::State& state) { CodecEncode<ZCodecLZ77>(state); }
void Qdl1Decode(benchmark::State& state) { CodecDecode<ZCodecLZ77>(state); }

template <int Level>
void ZlibCompress(benchmark::State& state)
{
    const Bytes& in = Input(static_cast<int>(state.range(0)));
    Bytes out(compressBound(in.size()));
    size_t coded = 0;
    for (auto _ : state) {
        uLongf length = out.size();
        compress2(out.data(), &length, in.data(), in.size(), Level);
        coded = length;
    }
    Finish(state, in.size(), coded);
}

void ZlibInflate(benchmark::State& state)
{
    const Bytes& in = Input(static_cast<int>(state.range(0)));
    const Bytes coded = Deflate(in, 6);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf length = out.size();
        uncompress(out.data(), &length, coded.data(), coded.size());
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, in.size(), coded.size());
}

}  // namespace

BENCHMARK(CompactCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(CompactExpand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Qdl1Encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Qdl1Decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress<1>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress<6>)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
