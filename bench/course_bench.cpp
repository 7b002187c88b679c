// Speed and memory of the course road on an 18-hole fixture course, once with the fixture's
// smooth terrain and once with measured-looking rough terrain: writing the course with the
// "Compact" coding (temporary star file, commit, copy into the destination, commit) beside the
// "Compact" compressor alone on the same hole records; the whole conversion; the peak memory of
// a conversion in a child process beside its output size; and opening the older course and
// reading every hole beside the expander alone on the same stored blocks. Compare the "min"
// rows: the repetitions least disturbed by other work on the machine.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CourseConversion.h"
#include "CourseFixture.h"
#include "TempDir.h"
#include "course/codec/ZCodecLzh.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/store/ECourseStoreManagerKelm.h"
#include "course/store/EFileHoleKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "course/writer/EFileCourse.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/dib/ZDIB.h"

namespace {

constexpr int kHoles = 18;

ZFilePath PathOf(const std::string& path)
{
    ZFilePath p;
    p.SetPath(path.c_str());
    return p;
}

// Terrain kinds: the fixture's smooth grid (it codes about 90:1), or that grid with a few
// units of noise on every sample, as measured heights have (it codes about 3:1).
enum { kSmooth = 0, kRough = 1 };
const char* KindName(int kind) { return kind == kSmooth ? "smooth terrain" : "rough terrain"; }

tkx::test::FixtureCourse BenchCourse(int kind)
{
    tkx::test::FixtureCourse course = tkx::test::SampleCourse(kHoles, false);
    if (kind == kRough)
        for (tkx::test::FixtureHole& hole : course.holes) {
            uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(hole.part.header.firstByte);
            for (uint16_t& sample : hole.samples) {
                seed = seed * 1664525u + 1013904223u;
                sample = static_cast<uint16_t>(sample + (seed >> 28));
            }
        }
    return course;
}

// The course of each terrain kind on disk, once per process.
struct SourceCourse {
    tkx::test::TempDir dir;
    std::string path;
    explicit SourceCourse(int kind) { path = tkx::test::WriteFixtureCourse(dir.path(), BenchCourse(kind)); }
};
const SourceCourse& Source(int kind)
{
    static const SourceCourse smooth(kSmooth), rough(kRough);
    return kind == kSmooth ? smooth : rough;
}

// Everything the writer is given, read once from the course.
struct CourseData {
    EPartCourseInfo info;
    std::unique_ptr<ECourseCatalog> objects, textures;
    ZDIB preview, designer, overhead;
    EOverheadHolePoints points;
    std::vector<std::unique_ptr<EPartHole>> parts;
    std::vector<std::unique_ptr<EHoleTerrain>> terrains;
    std::vector<std::unique_ptr<ZDIB>> overheads;
    // The records the writer codes, and the coded values the hole files hold.
    std::vector<ZByteBuffer> images;
    std::vector<ZByteBuffer> storedBlocks;
};

std::unique_ptr<CourseData> ReadData(int kind)
{
    auto d = std::make_unique<CourseData>();
    ECourseStoreManagerKelm store(PathOf(Source(kind).path));
    store.GetCourseInfo(d->info);
    d->objects.reset(store.GetCatalog(0));
    d->textures.reset(store.GetCatalog(1));
    store.GetCourseInfoBitmap(d->preview);
    store.GetDesignerInfoBitmap(d->designer);
    store.GetCourseOverheadBitmap(d->overhead);
    store.GetOverheadHolePoints(d->points);
    for (int h = 1; h <= kHoles; ++h) {
        d->parts.push_back(std::make_unique<EPartHole>());
        store.GetHolePart(h, *d->parts.back());
        d->terrains.push_back(std::make_unique<EHoleTerrain>());
        store.GetHoleTerrain(h, *d->terrains.back());
        d->overheads.push_back(std::make_unique<ZDIB>());
        store.GetHoleOverheadBitmap(h, *d->overheads.back());
        d->images.emplace_back();
        EFileCourse::SerializeToMemory(d->images.back(), *d->parts.back());
        d->images.emplace_back();
        EFileCourse::SerializeToMemory(d->images.back(), *d->terrains.back());
        EFileHoleKelm file(store.GetHolePath(h).GetFullPath());
        const DWORD hole = file.FindChild(file.GetRootChunk(), "Hole");
        for (const char* value : {"HoleData", "Samples"}) {
            const DWORD chunk = file.FindChild(hole, value);
            d->storedBlocks.emplace_back(static_cast<DWORD>(file.GetDataSize(chunk)));
            file.ReadRawValue(chunk, d->storedBlocks.back().GetData(), d->storedBlocks.back().GetSize());
        }
    }
    return d;
}

const CourseData& Data(int kind)
{
    static const std::unique_ptr<CourseData> smooth = ReadData(kSmooth), rough = ReadData(kRough);
    return kind == kSmooth ? *smooth : *rough;
}

int64_t FileSize(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// The course written as the conversion writes it, from data already read.
void WriteCourse(const CourseData& d, const std::string& destination)
{
    IStorage* temporary = TKX_CreateStorageFile("", 0);
    {
        EFileCourse writer(temporary);
        temporary->Release();
        writer.m_dwCoding = EFileCourse::kCodingQDLg;
        writer.m_bCodeParts = writer.m_bCodeTerrain = true;
        auto& m = const_cast<CourseData&>(d);
        writer.WriteGolfInfo(m.info);
        ZVersionInfo version;
        writer.WriteVersionInfo(version);
        writer.WriteCatalog(0, *m.objects);
        writer.WriteCatalog(1, *m.textures);
        writer.WritePicture(EFileCourse::kPicturePreview, m.preview, 0);
        writer.WritePicture(EFileCourse::kPictureDesigner, m.designer, 0);
        writer.WritePicture(EFileCourse::kPictureCourseOverhead, m.overhead, 0);
        writer.WriteOverheadHolePoints(m.points);
        for (int h = 1; h <= kHoles; ++h) {
            writer.WritePicture(EFileCourse::kPictureHoleOverhead, *m.overheads[size_t(h - 1)], h);
            writer.SerializeOutCodedObject(h, *m.parts[size_t(h - 1)]);
            writer.SerializeOutCodedObject(h, *m.terrains[size_t(h - 1)]);
        }
        writer.GetRoot()->Commit(STGC_DEFAULT);
        IStorage* target = TKX_CreateStorageFile(destination.c_str(), STGM_TRANSACTED);
        writer.GetRoot()->CopyTo(0, nullptr, nullptr, target);
        target->Commit(STGC_DEFAULT);
        target->Release();
    }
}

void BM_WriteCourseCompact(benchmark::State& state)
{
    const CourseData& d = Data(static_cast<int>(state.range(0)));
    tkx::test::TempDir out;
    const std::string destination = out / "Pine.course";
    for (auto _ : state)
        WriteCourse(d, destination);
    state.counters["output_bytes"] = static_cast<double>(FileSize(destination));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_CompactCompressorAlone(benchmark::State& state)
{
    const CourseData& d = Data(static_cast<int>(state.range(0)));
    size_t coded = 0, plain = 0;
    for (auto _ : state) {
        coded = plain = 0;
        for (const ZByteBuffer& image : d.images) {
            ZCodecLzh codec;
            BYTE* block = nullptr;
            DWORD length = 0;
            codec.Compress(image.GetData(), static_cast<int>(image.GetSize()), &block, &length);
            codec.FreeBuffer(block);
            coded += length;
            plain += image.GetSize();
        }
    }
    state.counters["plain_bytes"] = static_cast<double>(plain);
    state.counters["coded_bytes"] = static_cast<double>(coded);
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_ConvertCourseCompact(benchmark::State& state)
{
    tkx::test::TempDir out;
    const std::string destination = out / "Pine.course";
    ECourseStoreManagerKelm store(PathOf(Source(static_cast<int>(state.range(0))).path));
    for (auto _ : state)
        if (!tkx::test::ConvertCourse(store, destination, 1).ok)
            state.SkipWithError("conversion failed");
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_ReadCourseHoles(benchmark::State& state)
{
    const std::string& path = Source(static_cast<int>(state.range(0))).path;
    for (auto _ : state) {
        ECourseStoreManagerKelm store(PathOf(path));
        EPartCourseInfo info;
        store.GetCourseInfo(info);
        for (int h = 1; h <= info.m_nNumHoles; ++h) {
            EPartHole part;
            store.GetHolePart(h, part);
            ZDIB overhead;
            store.GetHoleOverheadBitmap(h, overhead);
            EHoleTerrain terrain;
            store.GetHoleTerrain(h, terrain);
            benchmark::DoNotOptimize(terrain.GetData());
        }
    }
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_CompactExpanderAlone(benchmark::State& state)
{
    const CourseData& d = Data(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const ZByteBuffer& block : d.storedBlocks) {
            ZCodecLzh codec;
            ZByteBuffer out;
            codec.Decompress(block, out);
            benchmark::DoNotOptimize(out.GetData());
        }
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

// Runs this program again in the given mode; its peak resident size in bytes, or -1.
int64_t ChildPeak(const char* mode, const std::string& source, const std::string& destination)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::execl("/proc/self/exe", "course_bench", mode, source.c_str(), destination.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char text[64] = {};
    const ssize_t n = ::read(pipeFds[0], text, sizeof text - 1);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atoll(text) : -1;
}

void BM_ConversionPeakMemory(benchmark::State& state)
{
    tkx::test::TempDir out;
    const std::string destination = out / "Pine.course";
    int64_t peak = 0, idle = 0;
    for (auto _ : state) {
        const std::string& source = Source(static_cast<int>(state.range(0))).path;
        idle = ChildPeak("--idle", source, destination);
        peak = ChildPeak("--convert", source, destination);
    }
    const double output = static_cast<double>(FileSize(destination));
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["idle_rss_MB"] = static_cast<double>(idle) / (1 << 20);
    state.counters["output_MB"] = output / (1 << 20);
    state.counters["limit_MB"] = (2 * output + (32 << 20)) / (1 << 20);
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
    if (peak < 0)
        state.SkipWithError("the child conversion failed");
}

}  // namespace

// The minimum of the repetitions: the figure least disturbed by other work on the machine.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_WriteCourseCompact)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Least);
BENCHMARK(BM_CompactCompressorAlone)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Least);
BENCHMARK(BM_ConvertCourseCompact)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Least);
BENCHMARK(BM_ConversionPeakMemory)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadCourseHoles)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Least);
BENCHMARK(BM_CompactExpanderAlone)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Least);

// "--convert <source> <destination>" converts once and "--idle" does nothing; both print the
// process's peak resident size in bytes (the memory benchmark runs them as children).
int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--convert") == 0 || std::strcmp(argv[1], "--idle") == 0)) {
        if (argv[1][2] == 'c' && !tkx::test::ConvertCourseFile(argv[2], argv[3], 1).ok)
            return 1;
        // The high-water mark of this image's own memory (getrusage would keep the forking
        // parent's across the exec).
        long long peakKb = -1;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmHWM: %lld kB", &peakKb) == 1)
                    break;
            std::fclose(status);
        }
        std::printf("%lld\n", peakKb * 1024);
        return peakKb < 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
