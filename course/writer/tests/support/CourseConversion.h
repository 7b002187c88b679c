// Test driver of a whole course conversion, in the converter's order: the course written into
// a temporary star file, which is committed and copied into a transacted destination, which is
// committed in turn. The converter's document does the same around its dialog.
#pragma once

#include <string>

class CException;
class ECourseStoreManagerKelm;
class EFileCourse;

namespace tkx::test {

// How a conversion ended: the step that failed, and what it threw.
struct ConversionResult {
    bool ok = false;
    std::string step;            // "open", "temporary file", "write", "destination", "copy" or "commit"
    std::string exceptionClass;  // the run-time class of what was thrown
    std::string message;         // its message
};

// The coding of the converter's setting: 0 "NONE", 1 "QDLg", 2 "QDL1" (the last two code parts
// and terrain); any other index logs two error lines and codes nothing.
void SetWriterCoding(EFileCourse& writer, int codingIndex);

// The whole course: course information, version record, catalogs, course pictures, overhead
// hole points, every hole, then the custom data when there is any. Throws what the store or
// the writer throws; a course picture that cannot be read is an ECourseFileException.
void WriteConvertedCourseData(ECourseStoreManagerKelm& store, EFileCourse& writer);
// Hole n: its overhead picture as a cel, then the coded "Parts" and "Terrain" of its storage.
void WriteConvertedHole(ECourseStoreManagerKelm& store, EFileCourse& writer, int hole);
// Custom terrains, 2D objects, their images, sky and horizon images, sounds; a picture or
// sound that cannot be loaded is left out (its reader has logged why).
void WriteConvertedCustomData(ECourseStoreManagerKelm& store, EFileCourse& writer);

// Converts an open course into `destination`; nothing is created there unless every write
// succeeded.
ConversionResult ConvertCourse(ECourseStoreManagerKelm& store, const std::string& destination, int codingIndex);
// Opens the course file first (the document's part).
ConversionResult ConvertCourseFile(const std::string& source, const std::string& destination, int codingIndex);

}  // namespace tkx::test
