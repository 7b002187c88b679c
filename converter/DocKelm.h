// The document of one older-edition course: it opens the course through the course store and
// keeps it for its whole life, converts it into a newer-edition course file and exports the
// holes' height maps. It never writes the course.
#pragma once

#include "platform/ui/mfc/AfxWin.h"

class CProgressDlg;
class ECourseStoreManagerKelm;
class EFileCourse;
class ZFilePath;

class CDocKelm : public CDocument {
    DECLARE_DYNCREATE(CDocKelm)
public:
    CDocKelm() = default;
    ~CDocKelm() override;  // closes the course file

    // An empty course document cannot exist: the New command opens nothing.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCSTR path) override;
    void Serialize(CArchive&) override {}
    BOOL OpenCourse(const CString& path);
    // The view's frame title: the document's file title, " : " and the text.
    void SetFrameTitle(CView* view, const CString& text);
    ECourseStoreManagerKelm* GetCourseStore() const { return m_pCourseStore; }

    // The conversion into a newer-edition course file at the destination; it reports its own
    // failures and says whether the destination was written.
    BOOL ConvertFileToHMOXPath(const ZFilePath& destination);
    BOOL ConvertFileToHMOX(const CString& destination);
    void BeginConvertProgress(CProgressDlg& dialog, const CString& destination);
    void WriteConvertedCourseData(EFileCourse& writer, CProgressDlg& dialog);
    void WriteConvertedHole(EFileCourse& writer, int hole);
    void WriteConvertedCustomData(EFileCourse& writer, CProgressDlg& dialog);
    // Whether a path names the course file, a hole file or the custom-data file of a course that
    // is open in this program: a conversion never writes over one.
    static BOOL IsFileOfOpenCourse(const CString& path);

protected:
    afx_msg void OnSaveAsHMOPlayable();
    afx_msg void OnExportHeightMaps();
    afx_msg void OnUpdateSave(CCmdUI* ui);
    afx_msg void OnNothing() {}
    DECLARE_MESSAGE_MAP()

    ECourseStoreManagerKelm* m_pCourseStore = nullptr;
};
