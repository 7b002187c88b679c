// EFileCourse: every stream of the ".course" file written through a storing stream archive,
// the hole data coded in memory before its stream is opened.
#include "course/writer/EFileCourse.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "course/codec/ZCodecLzh.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/ECustomObject2D.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/shapes/EGeometry2D.h"
#include "course/store/ECourseFileException.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStreamArchive.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicBMP.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

// These names serve both to open the storage and to name the stream in error messages.
const char kCels[] = "Cels";
const char kObjects2D[] = "Golf 2D Objects";
const char kWaves[] = "Waves";

struct FreeBlock {
    // The block detached from the memory file is released with free, so an ordinary unique_ptr,
    // which uses delete, must not hold it.
    void operator()(BYTE* p) const { std::free(p); }
};
using MemoryImage = std::unique_ptr<BYTE, FreeBlock>;

// The object's record, written into a memory file that grows by 16 KB; the file's block
// (null for an empty record) and its length.
template <class T>
MemoryImage RecordInMemory(T& object, DWORD& length)
{
    CMemFile file(16384);
    CArchive ar(&file, CArchive::store, 4096);
    object.Serialize(ar);
    // The archive keeps up to 4096 bytes in its own buffer. Without this Close the length read
    // next would miss the tail of the record.
    ar.Close();
    // The length is taken before Detach, which leaves the file without its block.
    length = file.GetLength();
    return MemoryImage(file.Detach());
}

template <class T>
void ToMemory(ZByteBuffer& out, T& object)
{
    DWORD length = 0;
    const MemoryImage image = RecordInMemory(object, length);
    // An empty record has no block to copy from; the output is emptied so that it does not keep
    // earlier bytes.
    if (!length) {
        out.Free();
        return;
    }
    if (!out.Alloc(length))
        AfxThrowMemoryException();
    std::memcpy(out.GetData(), image.get(), length);
}

}  // namespace

EFileCourse::EFileCourse(IStorage* root) : ZStarFile(root) {}

EFileCourse::~EFileCourse() = default;

bool EFileCourse::IsValidElementName(const CString& name)
{
    // FindOneOf gives -1 when none of the characters occurs. "Oak1.pcx" passes; "Oak/1" gives 3
    // and is refused. The limit of 31 fits the compound file format, whose names hold 32
    // characters with the terminator.
    return name.GetLength() >= 1 && name.GetLength() <= kMaxElementName && name.FindOneOf("\\/:!") < 0;
}

CString EFileCourse::GetHoleStorageName(int hole)
{
    CString name;
    // Hole 7 gives "Golf Hole07" and hole 12 "Golf Hole12"; the leading zero is part of the stored
    // name.
    name.Format("Golf Hole%02d", hole);
    return name;
}

void EFileCourse::CheckElementName(const CString& storage, const CString& name)
{
    if (IsValidElementName(name))
        return;
    // The display name must stay alive as long as d, which points into it.
    const CString display = TKX_StreamDisplayName(name, storage);
    const char* d = display;
    TKX_LogError(1, &GUID_LogCourse, "EFileCourse: Invalid element name '%s'.\n", d);
    TKX_ThrowCourseFileException(display,
                                 "'%s' cannot be written: an element of a course file is named with 1 to %d characters, "
                                 "none of them \\ / : !.",
                                 d, kMaxElementName);
}

template <class F>
void EFileCourse::WriteStream(const CString& storage, const CString& name, F&& write)
{
    // The name is checked before anything is opened, so a bad name cannot replace or create a
    // stream.
    CheckElementName(storage, name);
    ZStreamStoringArchive archive(GetRoot(), name, storage);
    write(*archive.m_pArchive);
    archive.Close();
}

void EFileCourse::WriteVersionInfo(ZVersionInfo& info) { SetStarFileVersionInfo(&info); }

void EFileCourse::WriteGolfInfo(EPartCourseInfo& info)
{
    WriteStream("", "Golf Info", [&](CArchive& ar) { info.Serialize(ar); });
}

void EFileCourse::WriteCatalog(int kind, ECourseCatalog& catalog)
{
    // An unknown kind leaves the name empty, and WriteStream then throws through its name check.
    // WritePicture differs: it returns without writing.
    const char* name = kind == kCatalogObjects ? "Golf Catalog Object2D" : kind == kCatalogTextures ? "Golf Catalog Terrain" : "";
    WriteStream("", name, [&](CArchive& ar) { catalog.Serialize(ar); });
}

void EFileCourse::WriteOverheadHolePoints(EOverheadHolePoints& points)
{
    WriteStream("", "Overhead Hole Points", [&](CArchive& ar) { points.Serialize(ar); });
}

void EFileCourse::WritePicture(int kind, ZDIB& dib, int hole)
{
    CString name;
    switch (kind) {
    case kPicturePreview: name = "__Preview"; break;
    case kPictureDesigner: name = "__Designer"; break;
    // Only this kind uses the hole number: hole 3 gives "__HoleOverhead03".
    case kPictureHoleOverhead: name.Format("%s%02d", "__HoleOverhead", hole); break;
    case kPictureCourseOverhead: name = "__CourseOverhead"; break;
    default: return;
    }
    WriteCel(dib, name);
}

void EFileCourse::WriteCel(ZDIB& dib, const CString& name)
{
    // A cel is stored through StoreObject and not WriteStream, so it needs its own name check,
    // made before the picture is converted.
    CheckElementName(kCels, name);
    const CString display = TKX_StreamDisplayName(name, kCels);
    ZCelSpec spec;
    auto picture = std::make_unique<ZPicBMP>();
    if (picture->FromDIB(dib) != 0)
        TKX_ThrowCourseFileException(display, "The picture of '%s' cannot be stored as a bitmap file.",
                                     static_cast<const char*>(display));
    // The picture passes from the unique_ptr to the cel description. Until here a failed
    // conversion still frees it.
    spec.SetImage(picture.release());
    spec.m_spec.m_strName = name;
    // 0xFFFFFFFF is the value for no transparent colour; the description then keeps its default
    // mode and colour.
    if (dib.GetTransparentColor() != 0xFFFFFFFFu) {
        spec.m_dwTransparencyMode = 4;
        spec.m_dwTransparentColor = dib.GetTransparentColor();
    }
    StoreObject(spec.m_spec, &spec);
}

void EFileCourse::WriteObject2D(ECustomObject2D& object)
{
    WriteStream(kObjects2D, object.m_strName, [&](CArchive& ar) { object.Serialize(ar); });
}

void EFileCourse::WriteSound(const ZByteBuffer& bytes, const CString& name)
{
    WriteStream(kWaves, name, [&](CArchive& ar) {
        // An empty sound still gets its stream, with no bytes in it, and Write is not called with
        // a pointer that may be null.
        if (bytes.GetSize())
            ar.Write(bytes.GetData(), bytes.GetSize());
    });
}

void EFileCourse::SerializeToMemory(ZByteBuffer& out, EPartHole& part) { ToMemory(out, part); }

void EFileCourse::SerializeToMemory(ZByteBuffer& out, EHoleTerrain& terrain) { ToMemory(out, terrain); }

// WriteCoded treats a null codec as a failed coding with result -1, so an override may return null
// to refuse.
ZCodec* EFileCourse::CreateCodec(DWORD coding)
{
    if (coding == kCodingQDLg)
        return new ZCodecLzh();
    if (coding == kCodingQDL1)
        return new ZCodecLZ77();
    return nullptr;
}

template <class T>
void EFileCourse::WriteCoded(int hole, const char* stream, T& object, bool coded)
{
    const CString storage = GetHoleStorageName(hole);
    // A cleared flag wins over m_dwCoding, so parts and terrain can be coded independently of each
    // other.
    DWORD coding = coded ? m_dwCoding : kCodingNone;
    // m_dwCoding is a public field and can hold any value. One that is not known is logged and the
    // data written plain, with "NONE" in the record to match.
    if (coding != kCodingNone && coding != kCodingQDLg && coding != kCodingQDL1) {
        TKX_LogError(1, &GUID_LogCourse, "EFileCourse::SerializeOutCodedObject: Unknown coding format!\n");
        coding = kCodingNone;
    }
    // Low byte first puts the characters in reading order: "QDL1" is stored as 51 44 4C 31 in hex.
    const BYTE code[4] = {BYTE(coding), BYTE(coding >> 8), BYTE(coding >> 16), BYTE(coding >> 24)};

    // The coded block is made before the stream is opened, so that a coding failure leaves
    // no stream cut short behind.
    BYTE* block = nullptr;
    DWORD blockLength = 0;
    std::unique_ptr<ZCodec> codec;
    if (coding != kCodingNone) {
        DWORD length = 0;
        const MemoryImage image = RecordInMemory(object, length);
        codec.reset(CreateCodec(coding));
        // The result is -1 without a codec, 1 when the length does not fit an int, and otherwise
        // the codec's own. An empty record has no image, so the address of code stands in as a
        // pointer that is not null, with length 0.
        const int result = !codec                   ? -1
                           : length > 0x7FFFFFFFu ? 1
                                                    : codec->Compress(image ? image.get() : code, static_cast<int>(length),
                                                                      &block, &blockLength);
        // Success without a block also counts as a failure, since there would be nothing to write.
        if (result != 0 || !block) {
            // A block goes back to the codec that made it, which is why the codec lives until the
            // end of this method.
            if (codec && block)
                codec->FreeBuffer(block);
            const CString display = TKX_StreamDisplayName(stream, storage);
            TKX_LogError(1, &GUID_LogCourse, "EFileCourse::SerializeOutCodedObject: Coding '%s' failed (%d).\n",
                         static_cast<const char*>(display), result);
            TKX_ThrowCourseFileException(display, "The data of '%s' could not be coded as \"%.4s\" (codec result %d).",
                                         static_cast<const char*>(display), reinterpret_cast<const char*>(code), result);
        }
    }
    // The block is a raw pointer, so it has to be released on both ways out: in the handler before
    // the exception goes on, and after a normal write.
    try {
        WriteStream(storage, stream, [&](CArchive& ar) {
            // A coded block of 100 bytes makes a stream of 112: 4 for the record version, 4 for
            // the coding, 4 for the length, then the block. A plain record starts right after the
            // coding, at byte 8.
            ar << kCourseRecordVersion;
            ar.Write(code, 4);
            if (coding == kCodingNone) {
                object.Serialize(ar);
            } else {
                ar << blockLength;
                ar.Write(block, blockLength);
            }
        });
    } catch (...) {
        if (block)
            codec->FreeBuffer(block);
        throw;
    }
    if (block)
        codec->FreeBuffer(block);
}

void EFileCourse::SerializeOutCodedObject(int hole, EPartHole& part) { WriteCoded(hole, "Parts", part, m_bCodeParts); }

void EFileCourse::SerializeOutCodedObject(int hole, EHoleTerrain& terrain)
{
    WriteCoded(hole, "Terrain", terrain, m_bCodeTerrain);
}
