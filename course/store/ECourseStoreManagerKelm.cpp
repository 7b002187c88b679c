// ECourseStoreManagerKelm: opening an older-edition course, and its reads on demand from the
// course file, the hole files and the custom data.
#include "course/store/ECourseStoreManagerKelm.h"

#include <cstdio>
#include <memory>

#include "course/custom/ECourseCustomData.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/store/ECourseFileException.h"
#include "course/store/EFileHoleKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "foundation/files/TKXFiles.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"

// Opens one course for the life of the object and serves the reads of it. The constructor checks
// the chunk header, the format version and the presence of the course information in that order,
// and reads the custom data last, so a manager that was built has a course chunk to read from.
// Course getters go straight to the file kept open. Hole getters build a path, open a reader for
// that one request and turn its problem phrase into an exception. Custom getters forward to the
// INI's reader, whose pointer is null when there was no INI or it could not be read.
ECourseStoreManagerKelm::ECourseStoreManagerKelm(const ZFilePath& coursePath) : m_coursePath(coursePath)
{
    // This has to stay a named local: `path` points into its buffer and is used by the log lines
    // and exceptions below.
    const CString full = m_coursePath.GetFullPath();
    const char* path = full;
    const int status = m_courseFile.Open(path);
    if (status != EFileChunky::kOK) {
        const char* why = status == EFileChunky::kShortRead   ? "is too short to be a course file"
                          : status == EFileChunky::kBadHeader ? "is not a course file (its header is not a chunk-file header)"
                                                              : "cannot be opened (it is missing or cannot be read)";
        TKX_LogError(1, &GUID_LogCourse, "ECourseStoreManagerKelm:ECourseStoreManagerKelm: '%s' %s.\n", path, why);
        TKX_ThrowCourseFileException(path, "The course file '%s' %s.", path, why);
    }
    TKX_LogBoldColor2(1, &GUID_LogCourse, "ECourseStoreManagerKelm:ECourseStoreManagerKelm: Open '%s'\n", path);

    m_nDataFormatVersion = m_courseFile.GetFileVersion();
    if (m_nDataFormatVersion != EFileCourseKelm::kFormatVersion) {
        TKX_LogError(1, &GUID_LogCourse,
                     "ECourseStoreManagerKelm:ECourseStoreManagerKelm: Invalid or unsupported data format version: '%s'\n",
                     path);
        const unsigned wanted = EFileCourseKelm::kFormatVersion;
        // A missing version reads as 0 and so fails the test above too. Asking for the chunk
        // itself separates the causes: without it the file is said to have no format version,
        // while a stored 258 is reported as version 258.
        if (m_courseFile.FindChild(m_courseFile.GetRootChunk(), "FileVersion") == 0)
            TKX_ThrowCourseFileException(
                path, "The course file '%s' has no format version (\"FileVersion\"); only version %u can be converted.", path,
                wanted);
        TKX_ThrowCourseFileException(path, "The course file '%s' is of format version %u; only version %u can be converted.",
                                     path, static_cast<unsigned>(m_nDataFormatVersion), wanted);
    }
    // Without its course information a course has no holes, names or pictures to convert.
    if (m_courseFile.GetCourseChunk() == 0) {
        TKX_LogError(1, &GUID_LogCourse, "ECourseStoreManagerKelm:ECourseStoreManagerKelm: No course information in '%s'\n",
                     path);
        TKX_ThrowCourseFileException(path, "The course file '%s' has no course information (\"CourseTree\" / \"Course\").",
                                     path);
    }
    // This stays after the last check that throws. A constructor that throws does not run the
    // class's destructor, so custom data allocated earlier would leak when a course is refused.
    ReadCustomINI();
    m_bOpened = true;
}

ECourseStoreManagerKelm::~ECourseStoreManagerKelm()
{
    delete m_pCustomData;
    m_pCustomData = nullptr;
    m_bOpened = false;
    m_courseFile.Close();
}

void ECourseStoreManagerKelm::ReadCustomINI()
{
    ZFilePath ini(m_coursePath);
    // The title is appended straight to the directory, which therefore has to end in its
    // separator. Pine.kmx gives Pine.INI beside it; the upper-case extension counts on file
    // systems that tell case apart.
    ini.SetPath(m_coursePath.GetDriveDirectory(FALSE) + m_coursePath.GetFileTitle() + ".INI");
    if (!TKX_FileExists(ini.GetFullPath()))
        return;
    TKX_LogBoldColor3(1, &GUID_LogCourse, "ECourseStoreManagerKelm::ReadCustomINI: Reading custom data...%s.\n",
                      static_cast<const char*>(ini.GetFileName()));
    // Custom data is optional, so a reader that throws a CException must not stop the course from
    // opening. The exception is caught by pointer and has to be released with Delete once it is
    // logged.
    try {
        m_pCustomData = new ECourseCustomData(ini.GetFullPath());
    } catch (CException* e) {
        TKX_LogException(0, &GUID_LogCourse, e, "ECourseStoreManagerKelm::ReadCustomINI");
        e->Delete();
        m_pCustomData = nullptr;
    }
}

void ECourseStoreManagerKelm::GetCourseInfo(EPartCourseInfo& info) { m_courseFile.ReadCourseInfo(info); }

ZCelDIB* ECourseStoreManagerKelm::GetCourseInfoCel() { return m_courseFile.ReadCourseCel("CrsInfoBitmap"); }

bool ECourseStoreManagerKelm::GetCourseInfoBitmap(ZDIB& dib) { return m_courseFile.ReadCourseBitmap(dib, "CrsInfoBitmap"); }

bool ECourseStoreManagerKelm::GetDesignerInfoBitmap(ZDIB& dib) { return m_courseFile.ReadCourseBitmap(dib, "DsgnInfoBitmap"); }

bool ECourseStoreManagerKelm::GetCourseOverheadBitmap(ZDIB& dib) { return m_courseFile.ReadCourseBitmap(dib, "Overhead_640"); }

void ECourseStoreManagerKelm::GetOverheadHolePoints(EOverheadHolePoints& points) { m_courseFile.ReadOverheadHolePoints(points); }

ECourseCatalog* ECourseStoreManagerKelm::GetCatalog(int kind) { return m_courseFile.ReadCatalog(kind); }

// The number is padded to two digits: 7 gives Hole07.hol, 18 gives Hole18.hol. Neither its range
// nor the file's existence is checked here; a wrong number shows up when the file is opened.
ZFilePath ECourseStoreManagerKelm::GetHolePath(int hole) const
{
    CString name;
    name.Format("Hole%02d.hol", hole);
    ZFilePath path(m_coursePath);
    path.SetPath(m_coursePath.GetDriveDirectory(FALSE) + name);
    return path;
}

// `problem` has to be a phrase that can follow the quoted path, because the log line and the
// message are both built around it.
void ECourseStoreManagerKelm::ThrowHoleProblem(int hole, const CString& path, const CString& problem)
{
    TKX_LogError(1, &GUID_LogCourse, "ECourseStoreManagerKelm: Hole %d: '%s' %s.\n", hole, static_cast<const char*>(path),
                 static_cast<const char*>(problem));
    TKX_ThrowCourseFileException(path, "Hole %d cannot be read: the hole file '%s' %s.", hole, static_cast<const char*>(path),
                                 static_cast<const char*>(problem));
}

namespace {

// Opens hole n's file; the failure names the hole.
std::unique_ptr<EFileHoleKelm> OpenHole(int hole, const CString& path)
{
    // The exception is changed in place and rethrown with a bare throw, so its type, cause and
    // file name stay as the reader set them, and it must not be deleted here.
    try {
        return std::make_unique<EFileHoleKelm>(path);
    } catch (ECourseFileException* e) {
        // The reader's "The hole file '...' ..." continues the sentence.
        CString message;
        // Mid(1) drops the capital T and the format puts back a small one: "The hole file 'x' ..."
        // becomes "Hole 2 cannot be read: the hole file 'x' ...", the wording ThrowHoleProblem
        // also gives.
        message.Format("Hole %d cannot be read: t%s", hole, static_cast<const char*>(e->m_strMessage.Mid(1)));
        e->m_strMessage = message;
        throw;
    }
}

}  // namespace

void ECourseStoreManagerKelm::GetHolePart(int hole, EPartHole& part)
{
    const CString path = GetHolePath(hole).GetFullPath();
    std::unique_ptr<EFileHoleKelm> file = OpenHole(hole, path);
    // The phrase belongs to the reader, which is still alive while the exception is built; the
    // unique_ptr destroys the reader during unwinding.
    if (!file->ReadHolePart(part))
        ThrowHoleProblem(hole, path, file->GetProblem());
}

void ECourseStoreManagerKelm::GetHoleOverheadBitmap(int hole, ZDIB& dib)
{
    const CString path = GetHolePath(hole).GetFullPath();
    std::unique_ptr<EFileHoleKelm> file = OpenHole(hole, path);
    if (!file->ReadOverheadBitmap(dib))
        ThrowHoleProblem(hole, path, file->GetProblem());
}

// The grid's own size decides how many samples the file must hold, so `terrain` needs its
// dimensions before this call.
void ECourseStoreManagerKelm::GetHoleTerrain(int hole, EHoleTerrain& terrain)
{
    const CString path = GetHolePath(hole).GetFullPath();
    std::unique_ptr<EFileHoleKelm> file = OpenHole(hole, path);
    if (!file->ReadTerrain(terrain))
        ThrowHoleProblem(hole, path, file->GetProblem());
}

// Both halves are needed: an INI that was read but kept no entry still leaves a reader that is not
// null.
bool ECourseStoreManagerKelm::HasCustomData() const { return m_pCustomData && m_pCustomData->HasEntries(); }

int ECourseStoreManagerKelm::GetNumCustomObjects2D() const { return m_pCustomData ? m_pCustomData->GetNumObjects2D() : 0; }

int ECourseStoreManagerKelm::GetNumCustomObject2DImages(int i) const
{
    return m_pCustomData ? m_pCustomData->GetNumObjectImages(i) : 0;
}

bool ECourseStoreManagerKelm::GetCustomObject2DImage(ZDIB& dib, int i, int n, CString& fileName)
{
    return m_pCustomData && m_pCustomData->GetObjectImage(dib, i, n, fileName);
}

ECustomObject2D ECourseStoreManagerKelm::GetCustomObject2D(int i) const
{
    return m_pCustomData ? m_pCustomData->GetObject2D(i) : ECustomObject2D();
}

int ECourseStoreManagerKelm::GetNumCustomTerrains() const { return m_pCustomData ? m_pCustomData->GetNumTerrains() : 0; }

bool ECourseStoreManagerKelm::GetCustomTerrain(ZDIB& dib, int i, CString& fileName)
{
    return m_pCustomData && m_pCustomData->GetTerrain(dib, i, fileName);
}

int ECourseStoreManagerKelm::GetNumCustomSkies() const { return m_pCustomData ? m_pCustomData->GetNumSkies() : 0; }

bool ECourseStoreManagerKelm::GetCustomSkyImage(ZDIB& dib, int i, int n, CString& fileName)
{
    return m_pCustomData && m_pCustomData->GetSkyImage(dib, i, n, fileName);
}

int ECourseStoreManagerKelm::GetNumCustomHorizons() const { return m_pCustomData ? m_pCustomData->GetNumHorizons() : 0; }

// n runs from 0 to 20; 20 is row 6, column 2, the last picture.
bool ECourseStoreManagerKelm::GetCustomHorizonImage(ZDIB& dib, int i, int n, CString& fileName)
{
    return m_pCustomData && m_pCustomData->GetHorizonImage(dib, i, n, fileName);
}

int ECourseStoreManagerKelm::GetNumCustomSounds() const { return m_pCustomData ? m_pCustomData->GetNumSounds() : 0; }

bool ECourseStoreManagerKelm::GetCustomSound(ZByteBuffer*& sound, int i, CString& fileName)
{
    return m_pCustomData && m_pCustomData->GetSound(sound, i, fileName);
}
