// Fuzzes the course-wide records: after a selector byte, the bytes are loaded as a newer course
// information, catalog or custom 2D object record, as an older catalog, or (behind a chunk file
// header) as the older course values. A record that loads must store, load and store again to
// the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "course/chunky/EFileChunky.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/ECustomObject2D.h"
#include "course/info/EPartCourseInfo.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

// Feeds arbitrary bytes to the loaders of the course-wide records and aborts, which the fuzzer
// reports, when a loaded record breaks a rule. The selector byte picks the loader, TryLoad runs it
// and treats a CException as an ordinary refusal, and CheckStable tests what was accepted. Older
// course values need a real file, so ReadCourseValues writes one first. Older forms also pass
// through CheckStable, which stores and reloads them in the newer form.
std::vector<BYTE> Store(auto& record)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        record.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> out(file.GetLength());
    file.SeekToBegin();
    if (!out.empty())
        file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Only a CException counts as a refusal; any other exception leaves the function and ends the run
// as a finding.
template <class Load>
bool TryLoad(const BYTE* data, size_t size, Load&& load)
{
    // A copy of exactly the input's size lets a memory checker notice reads beyond its end, and
    // gives the file writable bytes.
    std::vector<BYTE> bytes(data, data + size);
    // An empty vector may return a null pointer; this byte supplies a real address to go with
    // length 0.
    static BYTE none = 0;
    CMemFile file(bytes.empty() ? &none : bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        load(ar);
        return true;
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers and must be released by whoever catches them.
        e->Delete();
        return false;
    }
}

// Storing what was loaded, then loading and storing that, gives the same bytes.
template <class Record>
void CheckStable(Record& loaded)
{
    // The comparison starts from the first store, not from the input, because loading may change
    // values: 25 holes become 18.
    const std::vector<BYTE> first = Store(loaded);
    Record again;
    if (!TryLoad(first.data(), first.size(), [&](CArchive& ar) { again.SerializeHMO(ar); }))
        std::abort();
    if (Store(again) != first)
        std::abort();
}

void ReadCourseValues(const BYTE* data, size_t size)
{
    // The process number keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/tkx-fuzz-info-" + std::to_string(::getpid()) + ".kmx";
    std::vector<BYTE> file(185, 0);
    // Appends 1000 twice, low byte first: E8 03 00 00. The fuzzed bytes then start at offset 193.
    for (int word = 0; word < 2; ++word)
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<BYTE>(1000u >> (8 * i)));
    file.insert(file.end(), data, data + size);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    EFileChunkyPlus chunky;
    if (chunky.Open(path.c_str()) == 0) {
        EPartCourseInfo info;
        // The root chunk itself serves as the course group, so the input need not first form the
        // groups that normally enclose it.
        info.ReadKelm(chunky, chunky.GetRootChunk());
        if (info.m_nNumHoles > EPartCourseInfo::kMaxHoles || info.m_nFlag >= EPartCourseInfo::kFlagLimit)
            std::abort();
        CheckStable(info);
    }
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const BYTE selector = data[0];
    ++data;
    --size;
    switch (selector % 5) {
    case 0: {
        EPartCourseInfo info;
        if (TryLoad(data, size, [&](CArchive& ar) { info.SerializeHMO(ar); })) {
            if (info.m_nNumHoles > EPartCourseInfo::kMaxHoles || info.m_nFlag >= EPartCourseInfo::kFlagLimit)
                std::abort();
            CheckStable(info);
        }
        break;
    }
    case 1: {
        ECourseCatalog catalog;
        if (TryLoad(data, size, [&](CArchive& ar) { catalog.SerializeHMO(ar); }))
            CheckStable(catalog);
        break;
    }
    case 2: {
        ECustomObject2D object;
        if (TryLoad(data, size, [&](CArchive& ar) { object.SerializeHMO(ar); })) {
            if (object.HasBlock() && object.m_block.size() != object.GetBlockWordCount())
                std::abort();
            CheckStable(object);
        }
        break;
    }
    case 3: {
        ECourseCatalog catalog;
        // The top bit is still free to choose: selector 3 loads without remapping, and 128, which
        // also leaves remainder 3, loads with it.
        const bool remap = (selector & 0x80) != 0;
        if (TryLoad(data, size, [&](CArchive& ar) { catalog.SerializeKelm(ar, remap); }))
            CheckStable(catalog);
        break;
    }
    default:
        ReadCourseValues(data, size);
        break;
    }
    return 0;
}
