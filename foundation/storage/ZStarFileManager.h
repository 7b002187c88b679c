// ZStarFileManager: the registry of open star files by file name, through which star specs
// find their star files; one registry is the process-wide default.
#pragma once

#include "platform/afx/Collections.h"
#include "platform/afx/Object.h"
#include "platform/storage/OleStorage.h"

class ZStarFile;
class ZStarSpec;

class ZStarFileManager : public CObject {
public:
    ZStarFileManager();
    // Deletes every registered star file.
    ~ZStarFileManager() override;
    ZStarFileManager(const ZStarFileManager&) = delete;
    ZStarFileManager& operator=(const ZStarFileManager&) = delete;

    // Registers (and from now on owns) the star file under its name. A different file that was
    // registered under that name before is deleted, so that none is left without an owner.
    virtual void Add(ZStarFile* starFile);
    // Unregisters this very file (the registry no longer owns it); nothing when another file,
    // or none, is registered under its name.
    virtual void Remove(ZStarFile* starFile);
    // Unregisters and deletes this very file; nothing when it is not the registered one.
    virtual void RemoveAndDelete(ZStarFile* starFile);
    virtual ZStarFile* Lookup(const CString& name);
    // The spec's star file's GetStream; null when there is no star file.
    virtual IStream* GetStream(const ZStarSpec& spec, DWORD mode);
    // The spec's star file's OpenStorage of the spec's storage; null when there is no star file.
    virtual IStorage* OpenStorage(const ZStarSpec& spec, DWORD mode);
    // The file registered under the spec path's file name; else the file of the spec's star-file
    // id; else the default star file. The mode plays no part.
    virtual ZStarFile* FindStarFile(const ZStarSpec& spec, DWORD mode);
    // Null for an empty name, else Lookup.
    virtual ZStarFile* LookupNonEmpty(const CString& name, DWORD mode);
    virtual CObject* LoadObject(const ZStarSpec& spec, CRuntimeClass* required);
    // Stores through the star file that the spec's path finds; nothing when there is none.
    virtual void StoreObject(const ZStarSpec& spec, CObject* object);
    // The registered file with that id; null for 0 or when there is none.
    virtual ZStarFile* FindById(LONG id, DWORD mode);

    // The star file of specs that name no registered one (not owned; a hosting program sets
    // it to its world's star file).
    void SetDefaultStarFile(ZStarFile* starFile) { m_pDefault = starFile; }
    ZStarFile* GetDefaultStarFile() const { return m_pDefault; }

protected:
    ZStarFile* m_pDefault;
    CMapStringToOb m_files;  // file name -> ZStarFile*
};

// The process-wide default registry (not owned here: whoever sets it deletes it).
ZStarFileManager* TKX_GetStarFileManager();
// Sets the default registry; returns the previous one.
ZStarFileManager* TKX_SetStarFileManager(ZStarFileManager* registry);
