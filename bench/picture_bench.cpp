// Speed of the GIF and JPEG decoders on 640 x 480 files made by Pillow (a photo-like pattern;
// the GIF quantised to 256 colours, plain and interlaced), beside Pillow's own decode of the
// same files timed in the same run under Debian's Python. MB/s counts 24-bit output pixels
// (921,600 bytes per image) for every row, so the figures compare directly.
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicGIF.h"
#include "imaging/pictures/ZPicJPEG.h"
#include "startup/TKXStartup.h"

#include "TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using tkx::test::TempDir;

const int kWidth = 640, kHeight = 480;
const int64_t kOutputBytes = int64_t(kWidth) * kHeight * 3;
const char* const kFiles[] = {"picture.gif", "interlaced.gif", "picture.jpg", "progressive.jpg"};

struct Fixture {
    TempDir dir;
    std::map<std::string, std::vector<unsigned char>> files;
};

Fixture& Files()
{
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        const std::string script = f->dir / "make.py";
        tkx::test::WriteFile(script, R"(import sys, math, random, time
from PIL import Image
d = sys.argv[1]
random.seed(1)
w, h = 640, 480
im = Image.new('RGB', (w, h))
im.putdata([(int(127 + 100 * math.sin(x / 37.0) * math.cos(y / 23.0)) + random.randrange(20),
             (x * y // 300) % 200 + random.randrange(30), int(255 * y / h) ^ (x // 40) % 2 * 60)
            for y in range(h) for x in range(w)])
im.save(d + '/picture.jpg', quality=85)
im.save(d + '/progressive.jpg', quality=85, progressive=True)
q = im.quantize(256)
q.save(d + '/picture.gif', interlace=False)
q.save(d + '/interlaced.gif', interlace=True)
)");
        tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + script + " " + f->dir.path());
        tkx::test::WriteFile(f->dir / "time.py", R"(import sys, time
from PIL import Image
d, name = sys.argv[1], sys.argv[2]
best = 1e9
for rep in range(7):
    n = 20
    t = time.process_time()
    for k in range(n):
        with Image.open(d + '/' + name) as p:
            p.load()
    best = min(best, (time.process_time() - t) / n)
print(best)
)");
        for (const char* file : kFiles)
            f->files[file] = tkx::test::ReadFile(f->dir / file);
        return f;
    }();
    return *fixture;
}

template <class Picture>
void Decode(benchmark::State& state, const char* file, WORD bits)
{
    const auto& bytes = Files().files[file];
    Picture picture(bits);
    if constexpr (std::is_same_v<Picture, ZPicGIF>) {
        picture.LoadFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    } else {
        CMemFile memory(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        picture.Load(memory);
    }
    for (auto _ : state) {
        ZDIB dib;
        if (picture.ToDIB(dib) != 0) {
            state.SkipWithError("the decode failed");
            break;
        }
        benchmark::DoNotOptimize(dib.GetBits());
    }
    state.SetBytesProcessed(state.iterations() * kOutputBytes);
    state.SetLabel(std::string(file) + ", " + std::to_string(bytes.size()) + " bytes");
}

// Pillow's time for one decode (the best of 7 runs of 20 decodes, timed when this row runs),
// reported through manual timing. It is the process's processor time, as the rows of our own
// decoders count it, so a loaded machine does not tip the comparison either way.
void Pillow(benchmark::State& state, const char* file)
{
    Fixture& f = Files();
    const std::string out = tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + (f.dir / "time.py") +
                                                  " " + f.dir.path() + " " + file);
    double seconds = 0;
    std::istringstream(out) >> seconds;
    for (auto _ : state) {
        if (seconds <= 0) {
            state.SkipWithError("Pillow did not run");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * kOutputBytes);
    state.SetLabel(std::string(file) + ", Pillow");
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The library's start-up, as every program that uses it runs it (it also sets how freed
    // picture memory is kept).
    TKX_LibInit();
    for (const char* file : {"picture.gif", "interlaced.gif"}) {
        benchmark::RegisterBenchmark((std::string("GIF_8bit/") + file).c_str(), Decode<ZPicGIF>, file, WORD(8))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("GIF_24bit/") + file).c_str(), Decode<ZPicGIF>, file, WORD(24))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("GIF_Pillow/") + file).c_str(), Pillow, file)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* file : {"picture.jpg", "progressive.jpg"}) {
        benchmark::RegisterBenchmark((std::string("JPEG_24bit/") + file).c_str(), Decode<ZPicJPEG>, file, WORD(24))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("JPEG_16bit/") + file).c_str(), Decode<ZPicJPEG>, file, WORD(16))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("JPEG_8bit/") + file).c_str(), Decode<ZPicJPEG>, file, WORD(8))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("JPEG_Pillow/") + file).c_str(), Pillow, file)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TKX_LibTerm();
    return 0;
}
