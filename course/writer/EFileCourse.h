// EFileCourse: the writer of a newer-edition ".course" star file: the course information, the
// version record, the catalogs and the overhead hole points as root streams, the pictures as
// cel descriptions in "Cels", one storage per hole with its coded parts and terrain, the custom
// 2D objects and the custom sounds.
#pragma once

#include "foundation/storage/ZStarFile.h"

class ECourseCatalog;
class ECustomObject2D;
class EHoleTerrain;
class EOverheadHolePoints;
class EPartCourseInfo;
class EPartHole;
class ZByteBuffer;
class ZCodec;
class ZDIB;
class ZVersionInfo;

// A coding: four characters in this order, as a little-endian 32-bit code.
constexpr DWORD TKX_MakeCoding(const char (&code)[5])
{
    return DWORD(BYTE(code[0])) | DWORD(BYTE(code[1])) << 8 | DWORD(BYTE(code[2])) << 16 | DWORD(BYTE(code[3])) << 24;
}

class EFileCourse : public ZStarFile {
public:
    static constexpr DWORD kCodingNone = TKX_MakeCoding("NONE");
    static constexpr DWORD kCodingQDLg = TKX_MakeCoding("QDLg");  // the "Compact" coding
    static constexpr DWORD kCodingQDL1 = TKX_MakeCoding("QDL1");  // the LZ77 coding
    // Picture kinds of WritePicture.
    enum { kPicturePreview = 0, kPictureDesigner = 1, kPictureHoleOverhead = 2, kPictureCourseOverhead = 3 };
    // Catalog kinds of WriteCatalog.
    enum { kCatalogObjects = 0, kCatalogTextures = 1 };
    // The longest element name a course file can hold.
    static constexpr int kMaxElementName = 31;

    // The star file over `root` (a reference is held); coding "NONE", both flags false.
    explicit EFileCourse(IStorage* root);
    ~EFileCourse() override;

    // Every write below puts one stream, replacing one of that name, and closes it so that a
    // failed last write reaches the caller. Failures are thrown: the storage layer's
    // COleException or CFileException, the archive's exceptions, or an ECourseFileException
    // (naming the stream) for a name the file cannot hold or data that cannot be coded.

    // Root stream "VersionInfo": the record as an object.
    void WriteVersionInfo(ZVersionInfo& info);
    // Root stream "Golf Info": the course information's newer record.
    void WriteGolfInfo(EPartCourseInfo& info);
    // Root stream "Golf Catalog Object2D" (kind 0) or "Golf Catalog Terrain" (kind 1); any other
    // kind names no stream and is refused.
    void WriteCatalog(int kind, ECourseCatalog& catalog);
    // Root stream "Overhead Hole Points".
    void WriteOverheadHolePoints(EOverheadHolePoints& points);
    // The cel "__Preview", "__Designer", "__HoleOverhead%02d" (with the hole number) or
    // "__CourseOverhead" by kind; any other kind writes nothing.
    void WritePicture(int kind, ZDIB& dib, int hole);
    // "Cels" / name: a cel description whose image is the picture as a bitmap file, keyed by
    // the picture's transparent colour when it has one.
    void WriteCel(ZDIB& dib, const CString& name);
    // "Golf 2D Objects" / the object's name: its newer record.
    void WriteObject2D(ECustomObject2D& object);
    // "Golf Hole%02d" / "Parts" and "Terrain": the coded record (u32 8, the coding, then the
    // record or u32 length and coded block) under the parts or the terrain flag.
    void SerializeOutCodedObject(int hole, EPartHole& part);
    void SerializeOutCodedObject(int hole, EHoleTerrain& terrain);
    // "Waves" / name: the bytes as they are.
    void WriteSound(const ZByteBuffer& bytes, const CString& name);

    // "Golf Hole%02d" with the number.
    static CString GetHoleStorageName(int hole);
    // The object's record (its Serialize) in memory.
    static void SerializeToMemory(ZByteBuffer& out, EPartHole& part);
    static void SerializeToMemory(ZByteBuffer& out, EHoleTerrain& terrain);
    // 1 to 31 characters, none of \ / : !.
    static bool IsValidElementName(const CString& name);

    DWORD m_dwCoding = kCodingNone;
    bool m_bCodeTerrain = false;
    bool m_bCodeParts = false;

protected:
    // A new codec for a coding other than "NONE" (the caller deletes it).
    virtual ZCodec* CreateCodec(DWORD coding);

private:
    // Throws an ECourseFileException naming the stream when the name is not valid.
    static void CheckElementName(const CString& storage, const CString& name);
    template <class F>
    void WriteStream(const CString& storage, const CString& name, F&& write);
    template <class T>
    void WriteCoded(int hole, const char* stream, T& object, bool coded);
};
