// Software blitter throughput at 640 x 480: plain 16-bit copy, 8-to-16 keyed copy, 2x stretch
// and 16-bit alpha blend, in Mpixel/s beside memcpy of the same destination bytes, with each
// set of row kernels the processor has. Each routine's result is first checked against the
// per-pixel model with every kernel set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "imaging/blit/TKXBlit.h"
#include "imaging/blit/TKXBlitRows.h"
#include "imaging/blit/tests/support/BlitReference.h"

using namespace tkx::test;

namespace {

const LONG kWidth = 640, kHeight = 480;

struct Job {
    const char* name;
    std::unique_ptr<TestImage> src, dst;
    ZBlitFX fx;
    bool effects = false;
    RECT srcRect{}, dstRect{};
};

std::unique_ptr<Job> MakeJob(const char* name, SHORT srcBits, LONG srcW, LONG srcH, SHORT dstBits, DWORD flags)
{
    std::mt19937 rng(42);
    auto job = std::make_unique<Job>();
    job->name = name;
    job->src = std::make_unique<TestImage>(srcBits, srcW, srcH);
    job->dst = std::make_unique<TestImage>(dstBits, kWidth, kHeight);
    FillRandom(job->src->pixi, rng);
    FillRandom(job->dst->pixi, rng);
    job->fx.m_flags = flags;
    job->fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = 7;
    job->fx.m_fx.dwAlphaSrcConst = 128;
    job->effects = flags != 0;
    job->srcRect = RECT{0, 0, srcW, srcH};
    job->dstRect = RECT{0, 0, kWidth, kHeight};
    return job;
}

std::unique_ptr<Job> g_jobs[4];

void InitJobs()
{
    g_jobs[0] = MakeJob("copy 16", 16, kWidth, kHeight, 16, 0);
    g_jobs[1] = MakeJob("keyed 8 to 16", 8, kWidth, kHeight, 16, DDBLT_KEYSRCOVERRIDE);
    g_jobs[2] = MakeJob("stretch 2x 8 to 24", 8, kWidth / 2, kHeight / 2, 24, 0);
    g_jobs[3] = MakeJob("alpha 16", 16, kWidth, kHeight, 16, DDBLT_ALPHASRCCONSTOVERRIDE);
}

const TKX_BlitKernels kKernels[] = {TKX_BlitKernels::Portable, TKX_BlitKernels::AVX2, TKX_BlitKernels::AVX512};
const char* const kKernelNames[] = {"portable", "AVX2", "AVX-512"};

// Every job once through the blitter and once through the model, compared byte for byte.
bool CheckAgainstModel(const char* kernels)
{
    for (auto& job : g_jobs) {
        TestImage expected(job->dst->pixi.GetBitCount(), kWidth, kHeight);
        std::memcpy(expected.bits.data(), job->dst->bits.data(), expected.bits.size());
        ZBlitFX* fx = job->effects ? &job->fx : nullptr;
        bool want = ReferenceBlit(expected.pixi, job->dstRect, job->src->pixi, job->srcRect, fx);
        bool got = TKX_Blit(&job->dst->pixi, &job->dstRect, &job->src->pixi, &job->srcRect, fx);
        if (!want || !got || expected.bits != job->dst->bits) {
            std::fprintf(stderr, "%s (%s kernels): differs from the model\n", job->name, kernels);
            return false;
        }
    }
    return true;
}

// The check with each kernel set the processor has; the widest stays in use.
bool CheckEveryKernelSet()
{
    TKX_BlitKernels widest = TKX_BlitGetKernels();
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k)
        if (TKX_BlitSetKernels(kKernels[k]))
            ok = CheckAgainstModel(kKernelNames[k]);
    TKX_BlitSetKernels(widest);
    return ok;
}

void SetRate(benchmark::State& state)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

// Job range(0) with kernel set range(1).
void BM_Blit(benchmark::State& state)
{
    Job& job = *g_jobs[state.range(0)];
    TKX_BlitKernels widest = TKX_BlitGetKernels();
    if (!TKX_BlitSetKernels(kKernels[state.range(1)])) {
        state.SkipWithError("kernel set not available on this processor");
        return;
    }
    state.SetLabel(std::string(job.name) + ", " + kKernelNames[state.range(1)] + " kernels");
    ZBlitFX* fx = job.effects ? &job.fx : nullptr;
    for (auto _ : state) {
        TKX_Blit(&job.dst->pixi, &job.dstRect, &job.src->pixi, &job.srcRect, fx);
        benchmark::ClobberMemory();
    }
    SetRate(state);
    TKX_BlitSetKernels(widest);
}
BENCHMARK(BM_Blit)->ArgsProduct({{0, 1, 2, 3}, {2, 1, 0}});

// memcpy of a 640 x 480 frame of 2 or 3 bytes a pixel.
void BM_Memcpy(benchmark::State& state)
{
    size_t bytes = size_t(kWidth) * kHeight * size_t(state.range(0));
    std::vector<BYTE> from(bytes, 1), to(bytes, 2);
    state.SetLabel(state.range(0) == 2 ? "memcpy 16-bit frame" : "memcpy 24-bit frame");
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_Memcpy)->Arg(2)->Arg(3);

}  // namespace

int main(int argc, char** argv)
{
    InitJobs();
    if (!CheckEveryKernelSet())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
