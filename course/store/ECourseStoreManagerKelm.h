// ECourseStoreManagerKelm: the one object through which an older-edition course is read: the
// course file (kept open), the hole files beside it (opened afresh for each request) and the
// custom-data INI named after the course.
#pragma once

#include "course/info/ECustomObject2D.h"
#include "course/store/EFileCourseKelm.h"
#include "foundation/files/ZFilePath.h"

class ECourseCatalog;
class ECourseCustomData;
class EHoleTerrain;
class EOverheadHolePoints;
class EPartCourseInfo;
class EPartHole;
class ZByteBuffer;
class ZCelDIB;
class ZDIB;

class ECourseStoreManagerKelm {
public:
    // Opens the course file, checks its format version (259) and that it holds its course
    // information ("CourseTree" / "Course"), then reads the custom data. Throws an
    // ECourseFileException (a CFileException: generic, -1, the path) saying what is wrong.
    explicit ECourseStoreManagerKelm(const ZFilePath& coursePath);
    // Deletes the custom data and closes the course file.
    virtual ~ECourseStoreManagerKelm();
    ECourseStoreManagerKelm(const ECourseStoreManagerKelm&) = delete;
    ECourseStoreManagerKelm& operator=(const ECourseStoreManagerKelm&) = delete;

    // --- The course file --------------------------------------------------------------------
    void GetCourseInfo(EPartCourseInfo& info);
    // The course overview picture as a new cel (the caller owns it), or null.
    ZCelDIB* GetCourseInfoCel();
    // "CrsInfoBitmap", "DsgnInfoBitmap" and "Overhead_640" of "Course"; false, the bitmap
    // unchanged, when the picture cannot be read.
    bool GetCourseInfoBitmap(ZDIB& dib);
    bool GetDesignerInfoBitmap(ZDIB& dib);
    bool GetCourseOverheadBitmap(ZDIB& dib);
    void GetOverheadHolePoints(EOverheadHolePoints& points);
    // A new catalog (the caller owns it): kind 0 the objects, 1 the textures; null for any
    // other kind. A catalog the course file lacks or cannot give throws (see EFileCourseKelm).
    ECourseCatalog* GetCatalog(int kind);

    // --- The hole files ---------------------------------------------------------------------
    // The course file's drive and directory, then "Hole%02d.hol".
    ZFilePath GetHolePath(int hole) const;
    // Each opens the hole file, reads and closes it. A hole file that cannot be opened, or
    // lacks the value or cannot give it, throws an ECourseFileException naming the hole, the
    // file and what is wrong; the object is then unchanged. A hole record that ends early
    // throws the archive's CArchiveException.
    void GetHolePart(int hole, EPartHole& part);
    void GetHoleOverheadBitmap(int hole, ZDIB& dib);
    void GetHoleTerrain(int hole, EHoleTerrain& terrain);

    // --- The custom data (each forwards to the INI's reader; 0 or false without one) --------
    // True when custom data was read and any of its sections kept an entry.
    bool HasCustomData() const;
    int GetNumCustomObjects2D() const;
    int GetNumCustomObject2DImages(int i) const;
    // The picture getters: true when `dib` now holds the picture, false (skip it) when it
    // could not be loaded (the reader logs why).
    bool GetCustomObject2DImage(ZDIB& dib, int i, int n, CString& fileName);
    ECustomObject2D GetCustomObject2D(int i) const;
    int GetNumCustomTerrains() const;
    bool GetCustomTerrain(ZDIB& dib, int i, CString& fileName);
    int GetNumCustomSkies() const;
    int GetNumCustomSkyImages() const { return 3; }
    bool GetCustomSkyImage(ZDIB& dib, int i, int n, CString& fileName);
    int GetNumCustomHorizons() const;
    int GetNumCustomHorizonImages() const { return 21; }
    // Image n is row n / 3, column n mod 3.
    bool GetCustomHorizonImage(ZDIB& dib, int i, int n, CString& fileName);
    int GetNumCustomSounds() const;
    // True with a new buffer (the caller owns it); false, `sound` unchanged, when the file has
    // gone. A file that is there but cannot be read throws a CFileException.
    bool GetCustomSound(ZByteBuffer*& sound, int i, CString& fileName);

    const ZFilePath& GetCoursePath() const { return m_coursePath; }
    DWORD GetDataFormatVersion() const { return m_nDataFormatVersion; }
    EFileCourseKelm& GetCourseFile() { return m_courseFile; }
    ECourseCustomData* GetCustomData() const { return m_pCustomData; }

protected:
    // The INI beside the course file, named after it with ".INI": read when it exists; a
    // failure is logged and leaves the manager without custom data.
    void ReadCustomINI();
    // Throws the failure of a hole read.
    [[noreturn]] static void ThrowHoleProblem(int hole, const CString& path, const CString& problem);

    bool m_bOpened = false;
    DWORD m_nDataFormatVersion = 0;
    EFileCourseKelm m_courseFile;
    ECourseCustomData* m_pCustomData = nullptr;
    ZFilePath m_coursePath;
};
