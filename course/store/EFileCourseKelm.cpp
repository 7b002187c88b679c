// EFileCourseKelm: the course file's values found under their fixed chunk paths.
#include "course/store/EFileCourseKelm.h"

#include <cstring>
#include <memory>

#include "course/info/ECourseCatalog.h"
#include "course/info/EPartCourseInfo.h"
#include "course/store/ECourseFileException.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/cels/ZCelDIB.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

// Finds the course file's values by name along fixed chunk paths and hands them to the objects
// that parse them. Lookups start at the root and give 0 for what is absent, and the course chunk
// is looked up again for each request, so nothing is cached between calls. A picture that cannot
// be read is reported through the return value, while a catalog that cannot be read throws.
WORD EFileCourseKelm::GetFileVersion() { return ReadWord(GetRootChunk(), "FileVersion", 0); }

DWORD EFileCourseKelm::GetCourseChunk() { return FindChild(FindChild(GetRootChunk(), "CourseTree"), "Course"); }

void EFileCourseKelm::ReadCourseInfo(EPartCourseInfo& info) { info.ReadKelm(*this, GetCourseChunk()); }

ZCelDIB* EFileCourseKelm::ReadCourseCel(const char* name)
{
    const DWORD course = GetCourseChunk();
    return course ? ReadCel(course, name) : nullptr;
}

bool EFileCourseKelm::ReadCourseBitmap(ZDIB& dib, const char* name)
{
    const DWORD course = GetCourseChunk();
    return course && ReadBitmap(course, name, dib);
}

void EFileCourseKelm::ReadOverheadHolePoints(EOverheadHolePoints& points) { points.ReadKelm(*this, GetCourseChunk()); }

bool EFileCourseKelm::FindRemapFlag(const BYTE* data, DWORD size)
{
    if (!data || size <= 2)
        return false;
    DWORD at = 2;
    for (int number = 0; at < size; ++number) {
        // The search is bounded by the bytes left, so an unterminated last name ends at `size`. In
        // "xxA", NUL, "TXTROBJ.DAT" (15 bytes), A spans 2 to 3 as number 0 and the next name spans
        // 4 to 15 as number 1, which sets the flag.
        const void* nul = std::memchr(data + at, 0, size - at);
        const DWORD end = nul ? static_cast<DWORD>(static_cast<const BYTE*>(nul) - data) : size;
        if (end == at)
            return false;  // the empty name ends the table
        // Comparing the length first keeps memcmp inside the value and rejects longer names. The
        // first match decides: as number 0 it gives false even if the name comes again.
        if (end - at == 11 && std::memcmp(data + at, "TXTROBJ.DAT", 11) == 0)
            return number == 1;
        at = end + 1;
    }
    return false;
}

ECourseCatalog* EFileCourseKelm::ReadCatalog(int kind)
{
    if (kind != kCatalogObjects && kind != kCatalogTextures)
        return nullptr;
    const char* value = kind == kCatalogObjects ? "ObjectLookup" : "TextureLookup";
    const char* what = kind == kCatalogObjects ? "object catalog" : "texture catalog";
    const char* path = m_strPath;
    const DWORD root = GetRootChunk();

    bool remap = false;
    if (kind == kCatalogObjects) {
        std::unique_ptr<ZByteBuffer> names(ReadValueBlock(root, "FilenameLookup"));
        if (!names) {
            TKX_ThrowCourseFileException(
                path, "The course file '%s' %s file-name table (\"FilenameLookup\"), so its %s cannot be read.", path,
                FindChild(root, "FilenameLookup") ? "has an empty or damaged" : "has no", what);
        }
        remap = FindRemapFlag(names->GetData(), names->GetSize());
    }
    std::unique_ptr<ZByteBuffer> block(ReadValueBlock(root, value));
    // A null block does not tell a missing value from one that cannot be decoded, so the chunk is
    // looked up again to choose the message.
    if (!block) {
        if (FindChild(root, value))
            TKX_ThrowCourseFileException(path, "The %s (\"%s\") of the course file '%s' is empty or cannot be decoded.", what,
                                         value, path);
        TKX_ThrowCourseFileException(path, "The course file '%s' has no %s (\"%s\").", path, what, value);
    }
    auto catalog = std::make_unique<ECourseCatalog>();
    // The file reads from the block's own buffer, so `block` has to outlive both the file and the
    // archive.
    CMemFile file(block->GetData(), block->GetSize());
    // Archive exceptions name the file and the value.
    file.SetFilePath(m_strPath + ": " + value);
    CArchive ar(&file, CArchive::load, 4096);
    catalog->SerializeKelm(ar, remap);
    ar.Close();
    file.Close();
    // Ownership passes on only after the parse is complete; an exception before this point frees
    // the catalog.
    return catalog.release();
}
