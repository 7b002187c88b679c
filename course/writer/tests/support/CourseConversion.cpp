// Test driver of a whole course conversion: the store's reads handed to the writer in the
// converter's order, then the commit, the copy into the destination and its commit.
#include "CourseConversion.h"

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
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/dib/ZDIB.h"
#include "platform/storage/COleException.h"
#include "platform/storage/ObjBase.h"

namespace tkx::test {

namespace {

// Turns a caught exception into a result and takes charge of it. The class name and message are
// copied before Delete, after which e must not be used. An exception on the caller's stack must
// have m_bAutoDelete off, so that Delete leaves its memory alone.
ConversionResult Failed(const char* step, CException* e)
{
    ConversionResult r;
    r.step = step;
    r.exceptionClass = e->GetRuntimeClass()->m_lpszClassName;
    char text[1024] = "";
    e->GetErrorMessage(text, sizeof text);
    r.message = text;
    TKX_LogException(0, &TKX_LOG_DEF, e, step);
    e->Delete();
    return r;
}

// Throws on failure, so that a failed commit lands in the same handler as a failed write.
void Commit(IStorage* storage)
{
    const HRESULT hr = storage->Commit(STGC_DEFAULT);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

}  // namespace

void SetWriterCoding(EFileCourse& writer, int codingIndex) { ECourseSetWriterCoding(writer, codingIndex); }

void WriteConvertedCourseData(ECourseStoreManagerKelm& store, EFileCourse& writer)
{
    ECourseWriteCourseData(store, writer, nullptr);
}

// Writes a single hole; ConvertCourse does not come through here but hands over the whole course
// with WriteConvertedCourseData.
void WriteConvertedHole(ECourseStoreManagerKelm& store, EFileCourse& writer, int hole)
{
    ECourseWriteHole(store, writer, hole);
}

void WriteConvertedCustomData(ECourseStoreManagerKelm& store, EFileCourse& writer)
{
    ECourseWriteCustomData(store, writer, nullptr);
}

// Every failure ends the conversion at once and names its step: temporary file, write,
// destination, copy or commit.
ConversionResult ConvertCourse(ECourseStoreManagerKelm& store, const std::string& destination, int codingIndex)
{
    IStorage* temporary = nullptr;
    try {
        temporary = TKX_CreateStorageFile("", 0);
    } catch (CException* e) {
        return Failed("temporary file", e);
    }
    // The writer holds the temporary file; when it goes, the file goes.
    auto writer = std::make_unique<EFileCourse>(temporary);
    // The writer has its own reference, so this one is given up and the file is reached through
    // GetRoot from here on.
    temporary->Release();
    // Must come before any writing, since each record is coded by the settings in force when it is
    // written.
    SetWriterCoding(*writer, codingIndex);
    try {
        WriteConvertedCourseData(store, *writer);
        Commit(writer->GetRoot());
    } catch (CException* e) {
        return Failed("write", e);
    }

    IStorage* target = nullptr;
    try {
        // The destination is not touched until the whole course has been written and committed to
        // the temporary file. Being transacted, it takes on the copy only at the Commit below.
        target = TKX_CreateStorageFile(destination.c_str(), STGM_TRANSACTED);
    } catch (CException* e) {
        return Failed("destination", e);
    }
    const HRESULT copied = writer->GetRoot()->CopyTo(0, nullptr, nullptr, target);
    if (FAILED(copied)) {
        target->Release();  // uncommitted: the destination is not written
        ECourseFileException e(destination.c_str(), "");
        // A full disk gets a plain text; other failures show their code in hexadecimal, so
        // 0x80030005 reads "Error <0x80030005>: Failed to Complete Copy".
        if (copied == STG_E_MEDIUMFULL)
            e.m_strMessage = "Disk is Full, operation failed.";
        else
            e.m_strMessage.Format("Error <0x%x>: Failed to Complete Copy", static_cast<unsigned>(copied));
        // The exception is a local variable, and Failed calls Delete on it; with this flag off,
        // Delete does not try to free it.
        e.m_bAutoDelete = FALSE;
        return Failed("copy", &e);
    }
    const HRESULT committed = target->Commit(STGC_DEFAULT);
    // Released before the result is looked at, so the destination is closed on success and on
    // failure alike.
    target->Release();
    if (FAILED(committed)) {
        COleException e;
        e.m_sc = committed;
        e.m_bAutoDelete = FALSE;
        return Failed("commit", &e);
    }
    ConversionResult r;
    r.ok = true;
    return r;
}

ConversionResult ConvertCourseFile(const std::string& source, const std::string& destination, int codingIndex)
{
    std::unique_ptr<ECourseStoreManagerKelm> store;
    try {
        store = std::make_unique<ECourseStoreManagerKelm>(ZFilePath(source.c_str(), TKX_BASE_NONE));
    } catch (CException* e) {
        return Failed("open", e);
    }
    // The store stays owned here until the conversion returns, because the course is read from it
    // while it is being written.
    return ConvertCourse(*store, destination, codingIndex);
}

}  // namespace tkx::test
