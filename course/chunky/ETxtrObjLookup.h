// ETxtrObjLookup and EFileTxtrObjKelm: the sky and horizon number tables of the newer edition's
// "txtrobj.dat", a chunk file loaded once and kept for the life of the process.
#pragma once

#include "course/chunky/EFileChunky.h"
#include "platform/afx/Collections.h"

class EFileTxtrObjKelm : public EFileChunkyPlus {
public:
    // The most entries a table may claim (real tables hold a few dozen).
    static constexpr DWORD kMaxTableEntries = 65536;

    ~EFileTxtrObjKelm() override = default;

    // Both tables; true only when both were read.
    bool Load();
    // root / name / "Table": a u32 count n and n u32 entries (those past the value's end are 0).
    bool ReadTable(CDWordArray& table, DWORD parent, const CString& name);

    bool IsLoaded() const { return m_bLoaded; }
    const CDWordArray& GetSkyTable() const { return m_skyTable; }
    const CDWordArray& GetHorizonTable() const { return m_horizonTable; }

private:
    bool m_bLoaded = false;
    CDWordArray m_skyTable;
    CDWordArray m_horizonTable;
};

class ETxtrObjLookup {
public:
    // The process-wide instance, made on first use (null when it cannot be allocated).
    static ETxtrObjLookup* GetInstance();
    static void DeleteInstance();

    virtual ~ETxtrObjLookup() = default;

    // Opens the file and loads both tables; false when it cannot be opened or either is missing.
    bool Open(const char* path);
    EFileTxtrObjKelm& GetFile() { return m_file; }

private:
    ETxtrObjLookup() = default;
    EFileTxtrObjKelm m_file;
};
