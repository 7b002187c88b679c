// EFileHoleKelm: the reader of one older-edition hole file ("Hole%02d.hol"): the hole part,
// the hole's overhead picture and its terrain samples.
#pragma once

#include "course/chunky/EFileChunky.h"

class EHoleTerrain;
class EPartHole;
class ZDIB;

class EFileHoleKelm : public EFileChunkyPlus {
public:
    // The chunk whose "Samples" child holds the terrain: the root's first child when the root's
    // name has four characters (193 + 8 + 5).
    static constexpr DWORD kTerrainChunk = 206;

    // Opens the file; an ECourseFileException (a CFileException: generic, -1, the path) saying
    // why when it cannot be opened or is not a chunk file.
    explicit EFileHoleKelm(const char* path);
    ~EFileHoleKelm() override = default;

    // "Hole" / "HoleData": the u16 part type, then the hole's older record. false when the
    // value is missing or cannot be decoded; a record that ends early or is damaged gives the
    // archive's CArchiveException, named after the file and the value.
    bool ReadHolePart(EPartHole& part);
    // "Samples" under the chunk at offset 206: the grid's width x height samples (a longer
    // value gives its first ones). false, the grid unchanged, when it is missing, cannot be
    // decoded or holds fewer samples than the grid.
    bool ReadTerrain(EHoleTerrain& terrain);
    // "Hole" / "Overhead_640" as a bitmap; false, the bitmap unchanged, when it cannot be read.
    bool ReadOverheadBitmap(ZDIB& dib);

    // Why the last read that gave false failed, as a phrase ("has no \"Hole\" chunk").
    const CString& GetProblem() const { return m_strProblem; }

private:
    // The "Hole" chunk, or 0 with the problem set.
    DWORD FindHole();

    CString m_strProblem;
};
