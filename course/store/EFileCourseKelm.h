// EFileCourseKelm: the reader of an older-edition course file (".kmx"): its format version,
// the course information and pictures under "CourseTree" / "Course", the overhead hole points
// and the two catalogs.
#pragma once

#include "course/chunky/EFileChunky.h"

class ECourseCatalog;
class EOverheadHolePoints;
class EPartCourseInfo;
class ZCelDIB;
class ZDIB;

class EFileCourseKelm : public EFileChunkyPlus {
public:
    // The one course format version that is read.
    static constexpr WORD kFormatVersion = 259;
    // Catalog kinds.
    enum { kCatalogObjects = 0, kCatalogTextures = 1 };

    EFileCourseKelm() = default;
    ~EFileCourseKelm() override = default;

    // "FileVersion" of the root; 0 when it is missing.
    WORD GetFileVersion();
    // root / "CourseTree" / "Course", or 0.
    DWORD GetCourseChunk();

    // The course information values of "Course" (all missing when there is none).
    void ReadCourseInfo(EPartCourseInfo& info);
    // The named picture of "Course" as a new cel (the caller owns it), or null.
    ZCelDIB* ReadCourseCel(const char* name);
    // The named picture of "Course" into the bitmap; false, the bitmap unchanged, when it
    // cannot be read.
    bool ReadCourseBitmap(ZDIB& dib, const char* name);
    // "HolePoints_640" of "Course"; what is missing reads as 0.
    void ReadOverheadHolePoints(EOverheadHolePoints& points);
    // A new catalog of that kind (the caller owns it): "ObjectLookup" (its types remapped
    // when "FilenameLookup" says so) or "TextureLookup"; null for any other kind. A catalog or
    // file-name table that is missing or cannot be decoded throws an ECourseFileException
    // saying which; a catalog that ends early throws the archive's CArchiveException, named
    // after the file and the value.
    ECourseCatalog* ReadCatalog(int kind);

    // The remap flag of a "FilenameLookup" value: after its first 2 bytes, the NUL-terminated
    // names numbered from 0 up to an empty name or the end of the value (a last name without
    // its NUL ends there too); set when the first name "TXTROBJ.DAT" (exact) is number 1.
    static bool FindRemapFlag(const BYTE* data, DWORD size);
};
