// ZStarSpec: the name of one blob of data, wherever it lives: a stream in a star file, a
// resource of the program, or a plain file. Load fetches the named bytes whole.
#pragma once

#include "foundation/files/ZFilePath.h"
#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZStarFileManager;

class ZStarSpec : public CObject {
    DECLARE_SERIAL(ZStarSpec)
public:
    enum { kindNone = 0, kindStream = 1, kindRez = 2, kindFile = 3 };

    ZStarSpec();
    ZStarSpec(const ZStarSpec& other);
    ZStarSpec& operator=(const ZStarSpec& other);
    ~ZStarSpec() override = default;

    // Kind none, no registry, stored version -1, star-file id 0.
    void Init();
    // The spec's registry, or the process-wide default one when it has none.
    ZStarFileManager* GetRegistry() const;
    // Streams and resources need a name, files a path; kind none is never valid.
    BOOL IsValid() const;
    BOOL HasPath() const;
    // The path's file name (title and extension).
    CString GetFileName() const;
    // "Stream:file:storage:name", "Rez:file:type:name", "File:file" or "Invalid:file:name".
    CString ToString() const;

    // The whole blob in a new block (free it with delete[]), its size in `size`. An invalid
    // spec throws CUserException. A stream whose star file no registry can find gives null;
    // a missing stream throws COleException; a missing resource CFileException; a file that
    // cannot be opened gives null.
    BYTE* Load(DWORD* size = nullptr);

    // Version word 277 (then the archive is flushed), 277 again, kind, name, storage and the
    // path's record; loading keeps the second word and stamps the loading star file's id.
    void Serialize(CArchive& ar) override;

    ZFilePath m_path;             // star file (streams), module (resources, shown only) or file
    CString m_strStorage;         // child-storage path (streams) or resource type
    CString m_strName;            // stream name or resource name
    LONG m_nKind;
    ZStarFileManager* m_pRegistry;  // not owned; null: the default registry
    LONG m_nStoredVersion;        // -1 until loaded
    LONG m_nStarFileId;           // the star file that loaded this spec, 0 for none
};
