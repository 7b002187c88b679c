// The order in which a whole older-edition course is written into a newer-edition star file:
// what the store reads and the writer writes, hole by hole, with the prompts and steps a
// progress display shows on the way. The converter's document runs it around its dialog, the
// course library's tests without one.
#pragma once

class ECourseStoreManagerKelm;
class EFileCourse;

// What a conversion tells its watcher: the next item's prompt before it is read, a step after
// each finished part, and a moment to repaint.
class EConversionProgress {
public:
    virtual ~EConversionProgress() = default;
    virtual void SetPrompt(const char* text) = 0;
    virtual void Step() = 0;
    virtual void Repaint() {}
};

// The coding of the converter's setting: 0 "NONE", 1 "QDLg", 2 "QDL1" (the last two code the
// hole parts and terrain); any other index logs two error lines and codes nothing.
void ECourseSetWriterCoding(EFileCourse& writer, int codingIndex);

// The whole course: course information, version record, catalogs, course pictures, overhead
// hole points (then a step), every hole (a prompt before and a step after each), then the
// custom data when there is any (its prompts, then a step). Throws what the store or the
// writer throws; a course picture that cannot be read is an ECourseFileException.
void ECourseWriteCourseData(ECourseStoreManagerKelm& store, EFileCourse& writer, EConversionProgress* progress);
// Hole n: its overhead picture as a cel, then the coded "Parts" and "Terrain" of its storage.
void ECourseWriteHole(ECourseStoreManagerKelm& store, EFileCourse& writer, int hole);
// Custom terrains, 2D objects, their images, sky and horizon images, sounds, each announced by
// its prompt; a picture or sound that cannot be loaded is left out (its reader has logged why).
void ECourseWriteCustomData(ECourseStoreManagerKelm& store, EFileCourse& writer, EConversionProgress* progress);
