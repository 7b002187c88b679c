// The order of a whole course conversion: the store's reads handed to the writer, with the
// prompts and steps of a progress display.
#include "course/writer/ECourseConversion.h"

#include <memory>

#include "course/info/ECourseCatalog.h"
#include "course/info/ECustomObject2D.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/store/ECourseFileException.h"
#include "course/store/ECourseStoreManagerKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "course/writer/EFileCourse.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/dib/ZDIB.h"
#include "platform/storage/COleException.h"
#include "platform/storage/ObjBase.h"

namespace {

// {39137544-91CF-11D2-A5CC-00104BCD42C5}: the course star format.
const GUID kCourseFormatId = {0x39137544, 0x91CF, 0x11D2, {0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5}};

// A course picture the conversion cannot go without.
void NeedPicture(bool read, ECourseStoreManagerKelm& store, const char* what, const char* value)
{
    // The caller has already made the read and passes its result, so this only turns a failed read
    // into an exception.
    if (read)
        return;
    // The path is kept in a local because the message takes a plain character pointer into it.
    const CString path = store.GetCoursePath().GetFullPath();
    TKX_ThrowCourseFileException(path, "The course file '%s' has no readable %s (\"%s\").", static_cast<const char*>(path), what,
                                 value);
}

// A null progress is allowed here and in Step, so a conversion can run with nobody watching.
void Prompt(EConversionProgress* progress, const char* text)
{
    if (progress)
        progress->SetPrompt(text);
}

void Step(EConversionProgress* progress)
{
    if (progress)
        progress->Step();
}

}  // namespace

// Index 2 gives kCodingQDL1 with both flags set. Index 0 gives kCodingNone with both flags clear,
// and so does 7 or -1 after the two log lines.
void ECourseSetWriterCoding(EFileCourse& writer, int codingIndex)
{
    // The order of this table is the meaning of the index, so an entry may not be moved.
    static const DWORD codings[] = {EFileCourse::kCodingNone, EFileCourse::kCodingQDLg, EFileCourse::kCodingQDL1};
    if (codingIndex < 0 || codingIndex > 2) {
        TKX_LogError(1, &GUID_LogCourse, "CDocKelm::ConvertFileToHMOX: Unknown coding format!\n");
        TKX_LogError(1, &GUID_LogINI, "ERROR: An unknown compression format was specified. Disabling compression.\n");
        codingIndex = 0;
    }
    writer.m_dwCoding = codings[codingIndex];
    writer.m_bCodeParts = writer.m_bCodeTerrain = codingIndex != 0;
}

// The course information comes first because later steps need it: its file ID goes into the
// version record and its hole count bounds the hole loop.
void ECourseWriteCourseData(ECourseStoreManagerKelm& store, EFileCourse& writer, EConversionProgress* progress)
{
    EPartCourseInfo info;
    store.GetCourseInfo(info);
    writer.WriteGolfInfo(info);

    ZVersionInfo version;
    version.m_strNotice = "Course data converted from the older edition; rights remain with the course's designer.";
    version.m_nFirstNumber = 277;
    version.m_nSecondNumber = 8;
    version.m_strDescription = "Corvane Heronmoor Open Course Star Format";
    version.m_formatId = kCourseFormatId;
    // Each conversion gets a new file identifier, so two conversions of one course differ in this
    // field.
    const HRESULT made = CoCreateGuid(&version.m_fileId);
    if (FAILED(made))
        AfxThrowOleException(made);
    // The 16 extra bytes are the course's file ID four times, low byte first: 0x11223344 gives 44
    // 33 22 11, repeated to the end.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            version.m_extra[4 * i + b] = static_cast<BYTE>(info.m_nFileID >> (8 * b));
    writer.WriteVersionInfo(version);

    // The writer's kind numbers are also what the store is asked with, so both sides must number
    // the catalogs alike. The catalog is owned here and is deleted even when writing it throws.
    for (int kind : {EFileCourse::kCatalogObjects, EFileCourse::kCatalogTextures}) {
        std::unique_ptr<ECourseCatalog> catalog(store.GetCatalog(kind));
        writer.WriteCatalog(kind, *catalog);
    }

    ZDIB dib;
    // The read runs as the first argument, before NeedPicture is entered. The same bitmap object
    // serves the next picture too, so each picture must be written before the following read.
    NeedPicture(store.GetCourseInfoBitmap(dib), store, "course information picture", "CrsInfoBitmap");
    writer.WritePicture(EFileCourse::kPicturePreview, dib, 0);
    NeedPicture(store.GetDesignerInfoBitmap(dib), store, "designer picture", "DsgnInfoBitmap");
    writer.WritePicture(EFileCourse::kPictureDesigner, dib, 0);
    ZDIB overhead;
    NeedPicture(store.GetCourseOverheadBitmap(overhead), store, "course overhead picture", "Overhead_640");
    writer.WritePicture(EFileCourse::kPictureCourseOverhead, overhead, 0);

    EOverheadHolePoints points;
    store.GetOverheadHolePoints(points);
    writer.WriteOverheadHolePoints(points);
    // One step here, one for each hole and one for custom data: 18 holes with custom data make 20
    // steps, which a progress range has to match.
    Step(progress);

    // Holes are counted from 1, in the store's calls as well as in the names the writer makes.
    // Custom items are counted from 0 and only their prompts add 1.
    for (int hole = 1; hole <= info.m_nNumHoles; ++hole) {
        CString prompt;
        prompt.Format("Writing...Hole %d", hole);
        Prompt(progress, prompt);
        ECourseWriteHole(store, writer, hole);
        Step(progress);
    }
    if (store.HasCustomData()) {
        Prompt(progress, "Writing...Custom Data");
        ECourseWriteCustomData(store, writer, progress);
        Step(progress);
        if (progress)
            progress->Repaint();
    }
}

// Each object is made afresh for its hole, so nothing read for one hole can reach the next.
void ECourseWriteHole(ECourseStoreManagerKelm& store, EFileCourse& writer, int hole)
{
    ZDIB overhead;
    // A hole without an overhead picture ends the conversion with the store's own exception, so
    // there is no NeedPicture check as for the course pictures.
    store.GetHoleOverheadBitmap(hole, overhead);
    writer.WritePicture(EFileCourse::kPictureHoleOverhead, overhead, hole);
    EPartHole part;
    store.GetHolePart(hole, part);
    writer.SerializeOutCodedObject(hole, part);
    EHoleTerrain terrain;
    store.GetHoleTerrain(hole, terrain);
    writer.SerializeOutCodedObject(hole, terrain);
}

void ECourseWriteCustomData(ECourseStoreManagerKelm& store, EFileCourse& writer, EConversionProgress* progress)
{
    // Each count is asked again after every item, as the store may change its mind.
    CString prompt;
    for (int i = 0; i < store.GetNumCustomTerrains(); ++i) {
        prompt.Format("Writing...Custom Terrain %d", i + 1);
        Prompt(progress, prompt);
        ZDIB dib;
        CString name;
        // A terrain that cannot be loaded is passed over, but its prompt has been shown and the
        // numbering of the following ones does not change.
        if (store.GetCustomTerrain(dib, i, name))
            writer.WriteCel(dib, name);
    }
    for (int i = 0; i < store.GetNumCustomObjects2D(); ++i) {
        prompt.Format("Writing...Custom 2D Object: %d", i + 1);
        Prompt(progress, prompt);
        // These are the descriptions of the objects; their images follow as cels in a pass of
        // their own.
        ECustomObject2D object = store.GetCustomObject2D(i);
        writer.WriteObject2D(object);
    }
    // The images of objects, skies and horizons: item i's image k, each announced first.
    auto writeImages = [&](auto count, auto images, auto read, const char* format) {
        // Both counts are functions, called again on each turn of their loop. With i = 1 and k = 0
        // the 2D object format gives "Writing...Custom 2D Object Images: 2, Mip: 1".
        for (int i = 0; i < count(); ++i)
            for (int k = 0; k < images(i); ++k) {
                prompt.Format(format, i + 1, k + 1);
                Prompt(progress, prompt);
                ZDIB dib;
                CString name;
                if (read(dib, i, k, name))
                    writer.WriteCel(dib, name);
            }
    };
    // The number of images depends on the object, so the index is passed on. Skies and horizons
    // have one image count for all, and their functions ignore it.
    writeImages([&] { return store.GetNumCustomObjects2D(); }, [&](int i) { return store.GetNumCustomObject2DImages(i); },
                [&](ZDIB& dib, int i, int k, CString& name) { return store.GetCustomObject2DImage(dib, i, k, name); },
                "Writing...Custom 2D Object Images: %d, Mip: %d");
    writeImages([&] { return store.GetNumCustomSkies(); }, [&](int) { return store.GetNumCustomSkyImages(); },
                [&](ZDIB& dib, int i, int k, CString& name) { return store.GetCustomSkyImage(dib, i, k, name); },
                "Writing...Custom Sky: %d, Res: %d");
    writeImages([&] { return store.GetNumCustomHorizons(); }, [&](int) { return store.GetNumCustomHorizonImages(); },
                [&](ZDIB& dib, int i, int k, CString& name) { return store.GetCustomHorizonImage(dib, i, k, name); },
                "Writing...Custom Horizon: %d, Image: %d");
    for (int i = 0; i < store.GetNumCustomSounds(); ++i) {
        prompt.Format("Writing...Custom Sound %d", i + 1);
        Prompt(progress, prompt);
        // The store sets this pointer to a buffer that the caller must delete. It is put into an
        // owner before writing, so that an exception from WriteSound does not leak it.
        ZByteBuffer* sound = nullptr;
        CString name;
        if (store.GetCustomSound(sound, i, name)) {
            std::unique_ptr<ZByteBuffer> owned(sound);
            writer.WriteSound(*owned, name);
        }
    }
}
