// EFileHoleKelm: one hole file read value by value; every read that cannot be done says why.
#include "course/store/EFileHoleKelm.h"

#include <bit>
#include <memory>

#include "course/parts/EPartHole.h"
#include "course/store/ECourseFileException.h"
#include "course/terrain/EHoleTerrain.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

// Opens one hole file in its constructor and then reads single values from it. The hole part and
// the overhead picture are found by name through the "Hole" chunk, whereas the terrain is looked
// up under a chunk at a fixed offset. A read that returns false leaves its reason in m_strProblem
// as a phrase to follow the file's path. A later successful read does not clear that phrase, so it
// has a meaning only directly after a false.
EFileHoleKelm::EFileHoleKelm(const char* path)
{
    const int status = Open(path);
    if (status != kOK) {
        const char* why = status == kShortRead   ? "is too short to be a hole file"
                          : status == kBadHeader ? "is not a hole file (its header is not a chunk-file header)"
                                                 : "cannot be opened (it is missing or cannot be read)";
        TKX_LogError(1, &GUID_LogCourse, "EFileHoleKelm:EFileHoleKelm: '%s' %s.\n", path, why);
        TKX_ThrowCourseFileException(path, "The hole file '%s' %s.", path, why);
    }
    TKX_LogColor2(2, &GUID_LogCourse, "EFileHoleKelm:EFileHoleKelm: Open '%s'\n", path);
}

DWORD EFileHoleKelm::FindHole()
{
    const DWORD hole = FindChild(GetRootChunk(), "Hole");
    if (!hole)
        m_strProblem = "has no \"Hole\" chunk";
    return hole;
}

bool EFileHoleKelm::ReadHolePart(EPartHole& part)
{
    const DWORD hole = FindHole();
    if (!hole)
        return false;
    // Looking for the chunk first keeps "missing" apart from "empty or cannot be decoded", since
    // ReadValueBlock gives null for both.
    if (!FindChild(hole, "HoleData")) {
        m_strProblem = "has no hole data (\"HoleData\")";
        return false;
    }
    std::unique_ptr<ZByteBuffer> block(ReadValueBlock(hole, "HoleData"));
    if (!block) {
        m_strProblem = "has hole data (\"HoleData\") that is empty or cannot be decoded";
        return false;
    }
    CMemFile file(block->GetData(), block->GetSize());
    // Archive exceptions name the file and the value.
    file.SetFilePath(m_strPath + ": HoleData");
    CArchive ar(&file, CArchive::load, 4096);
    WORD type = 0;
    // The word has to be consumed even though its value is ignored: the record that SerializeKelm
    // reads starts right behind it.
    ar >> type;  // the part type, 16; not compared
    part.SerializeKelm(ar);
    ar.Close();
    file.Close();
    return true;
}

bool EFileHoleKelm::ReadTerrain(EHoleTerrain& terrain)
{
    // Counted in bytes, two for each sample: a grid of 960 x 320 needs 614400.
    const DWORD need = static_cast<DWORD>(terrain.GetSampleCount() * 2);
    if (need == 0) {
        m_strProblem = "cannot be read into a terrain grid without samples";
        return false;
    }
    if (!FindChild(kTerrainChunk, "Samples")) {
        m_strProblem = "has no terrain (\"Samples\")";
        return false;
    }
    std::unique_ptr<ZByteBuffer> block(ReadValueBlock(kTerrainChunk, "Samples"));
    if (!block) {
        m_strProblem = "has a terrain (\"Samples\") that is empty or cannot be decoded";
        return false;
    }
    // Only a shortage is refused. 500 samples make 1000 bytes and fail for a 960 x 320 grid, while
    // bytes beyond `need` are ignored.
    if (block->GetSize() < need) {
        m_strProblem.Format("has a terrain (\"Samples\") of %u bytes, fewer than the %u of its %d x %d samples",
                            block->GetSize(), need, terrain.GetWidth(), terrain.GetHeight());
        return false;
    }
    // The stored samples are little-endian words: on such a host they are copied as they are.
    if constexpr (std::endian::native == std::endian::little) {
        terrain.SetSamples(reinterpret_cast<const WORD*>(block->GetData()));
        return true;
    }
    return terrain.SetSampleBytes(block->GetData(), need);
}

bool EFileHoleKelm::ReadOverheadBitmap(ZDIB& dib)
{
    // FindHole has already set the problem when it gives 0, so the plain return below is enough.
    const DWORD hole = FindHole();
    if (!hole)
        return false;
    if (!FindChild(hole, "Overhead_640")) {
        m_strProblem = "has no overhead picture (\"Overhead_640\")";
        return false;
    }
    if (!ReadBitmap(hole, "Overhead_640", dib)) {
        m_strProblem = "has an overhead picture (\"Overhead_640\") that cannot be read";
        return false;
    }
    return true;
}
