// ZStreamLoadingArchive and ZStreamStoringArchive: a framework archive over one stream of a
// storage or of one of its child storages, holding the storages while it lives.
#pragma once

#include "platform/afx/Archive.h"
#include "platform/storage/COleStreamFile.h"

// The name that file and archive exceptions give a stream: "<star>\" child "\" stream.
CString TKX_StreamDisplayName(const CString& name, const CString& childPath);

class ZStreamLoadingArchive {
public:
    // Over the existing stream `name` of `root` or of its existing child storage `childPath`.
    // A missing child storage throws COleException (STG_E_FILENOTFOUND); a missing stream
    // throws CFileException naming the stream.
    ZStreamLoadingArchive(IStorage* root, const CString& name, const CString& childPath);
    virtual ~ZStreamLoadingArchive();
    ZStreamLoadingArchive(const ZStreamLoadingArchive&) = delete;
    ZStreamLoadingArchive& operator=(const ZStreamLoadingArchive&) = delete;

    COleStreamFile m_streamFile;
    CFileException m_fileException;
    CArchive* m_pArchive = nullptr;
    IStorage* m_pRoot = nullptr;
    IStorage* m_pChild = nullptr;
};

class ZStreamStoringArchive {
public:
    // Over a new stream `name` (replacing one of that name) of `root` or of its child storage
    // `childPath`, which is created when it does not exist.
    ZStreamStoringArchive(IStorage* root, const CString& name, const CString& childPath);
    // Writes out what is left (a failure is swallowed and the archive aborted).
    virtual ~ZStreamStoringArchive();
    ZStreamStoringArchive(const ZStreamStoringArchive&) = delete;
    ZStreamStoringArchive& operator=(const ZStreamStoringArchive&) = delete;

    // Writes out what is left and closes the stream; a write error throws to the caller.
    void Close();

    COleStreamFile m_streamFile;
    CFileException m_fileException;
    CArchive* m_pArchive = nullptr;
    IStorage* m_pRoot = nullptr;
    IStorage* m_pChild = nullptr;
};
