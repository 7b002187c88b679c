// ZStarFile: a compound file opened on its root storage: named after the file, caching the
// child storages that readers open by path, opening the streams that star specs name, and
// storing and loading objects one per stream, the version record among them.
#pragma once

#include "foundation/files/ZFilePath.h"
#include "platform/afx/Collections.h"
#include "platform/afx/Object.h"
#include "platform/storage/OleStorage.h"

class ZStarSpec;
class ZVersionInfo;

class ZStarFile : public CObject {
public:
    // Takes a new id and a reference to `root` (not null), and the root's name as its path.
    explicit ZStarFile(IStorage* root);
    // CloseAll, then releases the root.
    ~ZStarFile() override;
    ZStarFile(const ZStarFile&) = delete;
    ZStarFile& operator=(const ZStarFile&) = delete;

    // Closes every cached storage and moves to another root (a reference is taken).
    virtual void SetStorage(IStorage* root);
    // Opens the child storage `path` (read, exclusive; created when absent) into the cache;
    // the one reference belongs to the cache and this first caller together.
    virtual IStorage* OpenAndCacheStorage(const CString& path);
    // Drops one reference of a cached storage; the entry goes when none is left.
    virtual void ReleaseCachedStorage(const CString& path);
    // One reference for the caller: the root for an empty path, a cached storage, or the
    // child storage opened (or created) with `mode`, uncached.
    virtual IStorage* OpenStorage(const CString& path, DWORD mode);
    // Null for an empty path; a cached storage with one more reference; else opened and cached.
    virtual IStorage* GetCachedStorage(const CString& path);
    // Nothing for an empty path; else ReleaseCachedStorage.
    virtual void ReleaseStorage(const CString& path);
    // The object of the spec's stream (TKX_LoadObject), with this file as the loading one.
    virtual CObject* LoadObject(const ZStarSpec& spec, CRuntimeClass* required);
    // Stores the object as the spec's stream (TKX_StoreObject), with this file as the loading one.
    virtual void StoreObject(const ZStarSpec& spec, CObject* object);
    // The spec's stream opened with `mode` plus exclusive; one reference for the caller.
    // Throws COleException when it cannot be opened.
    virtual IStream* GetStream(const ZStarSpec& spec, DWORD mode);
    // Releases every cached storage once and empties the cache.
    virtual void CloseAll();
    // The record of the root stream "VersionInfo" (a new object), null when the stream is
    // empty; a failure is logged ("DEF") and thrown on.
    virtual ZVersionInfo* GetStarFileVersionInfo();
    virtual void SetStarFileVersionInfo(ZVersionInfo* info);

    // The path's file name: the registry key.
    CString GetName() const { return m_path.GetFileName(); }
    const ZFilePath& GetPath() const { return m_path; }
    IStorage* GetRoot() const { return m_pRoot; }
    LONG GetId() const { return m_nId; }

protected:
    ZFilePath m_path;
    IStorage* m_pRoot;
    LONG m_nId;
    CMapStringToPtr m_cache;  // child-storage path -> IStorage*
};

// The id of the star file that is loading or storing an object at this moment, 0 when none is.
LONG TKX_GetLoadingStarFileId();
