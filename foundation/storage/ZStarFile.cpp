// Star files: the child-storage cache, streams by spec, objects one per stream, the version
// record, and the process-wide id counter and loading star file.
#include "foundation/storage/ZStarFile.h"

#include "foundation/log/TKXLog.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZStarSpec.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/storage/COleException.h"
#include "platform/storage/WideText.h"

namespace {

LONG g_lastStarFileId = 0;
LONG g_loadingStarFileId = 0;

// Makes a star file the loading one for a scope; the one before comes back on every exit,
// also when the work throws or loads nest.
class LoadingScope {
public:
    explicit LoadingScope(LONG id) : previous_(g_loadingStarFileId) { g_loadingStarFileId = id; }
    ~LoadingScope() { g_loadingStarFileId = previous_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    LONG previous_;
};

}  // namespace

LONG TKX_GetLoadingStarFileId() { return g_loadingStarFileId; }

ZStarFile::ZStarFile(IStorage* root) : m_pRoot(root), m_nId(++g_lastStarFileId), m_cache(10)
{
    m_pRoot->AddRef();
    m_path.SetPath(TKX_GetStorageName(m_pRoot));
}

ZStarFile::~ZStarFile()
{
    CloseAll();
    if (m_pRoot)
        m_pRoot->Release();
}

void ZStarFile::SetStorage(IStorage* root)
{
    CloseAll();
    // The new root is held before the old one goes, so that setting the same root again
    // never frees it on the way.
    root->AddRef();
    if (m_pRoot)
        m_pRoot->Release();
    m_pRoot = root;
    m_path.SetPath(TKX_GetStorageName(m_pRoot));
}

IStorage* ZStarFile::OpenAndCacheStorage(const CString& path)
{
    IStorage* storage = TKX_OpenSubStorage(m_pRoot, path, STGM_SHARE_EXCLUSIVE);
    m_cache.SetAt(path, storage);
    return storage;
}

void ZStarFile::ReleaseCachedStorage(const CString& path)
{
    void* cached = nullptr;
    if (!m_cache.Lookup(path, cached))
        return;
    if (static_cast<IStorage*>(cached)->Release() == 0)
        m_cache.RemoveKey(path);
}

IStorage* ZStarFile::OpenStorage(const CString& path, DWORD mode)
{
    if (path.IsEmpty()) {
        m_pRoot->AddRef();
        return m_pRoot;
    }
    void* cached = nullptr;
    if (m_cache.Lookup(path, cached)) {
        static_cast<IStorage*>(cached)->AddRef();
        return static_cast<IStorage*>(cached);
    }
    return TKX_OpenSubStorage(m_pRoot, path, mode);
}

IStorage* ZStarFile::GetCachedStorage(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    void* cached = nullptr;
    if (m_cache.Lookup(path, cached)) {
        static_cast<IStorage*>(cached)->AddRef();
        return static_cast<IStorage*>(cached);
    }
    return OpenAndCacheStorage(path);
}

void ZStarFile::ReleaseStorage(const CString& path)
{
    if (!path.IsEmpty())
        ReleaseCachedStorage(path);
}

CObject* ZStarFile::LoadObject(const ZStarSpec& spec, CRuntimeClass* required)
{
    LoadingScope scope(m_nId);
    return TKX_LoadObject(m_pRoot, spec.m_strName, spec.m_strStorage, required);
}

void ZStarFile::StoreObject(const ZStarSpec& spec, CObject* object)
{
    LoadingScope scope(m_nId);
    TKX_StoreObject(object, m_pRoot, spec.m_strName, spec.m_strStorage);
}

IStream* ZStarFile::GetStream(const ZStarSpec& spec, DWORD mode)
{
    IStorage* storage = OpenStorage(spec.m_strStorage, mode);
    IStream* stream = nullptr;
    HRESULT hr = storage->OpenStream(TKX_AnsiToWide(static_cast<const char*>(spec.m_strName)).c_str(), nullptr,
                                     mode | STGM_SHARE_EXCLUSIVE, 0, &stream);
    // The stream keeps what it needs of its storage.
    storage->Release();
    if (FAILED(hr)) {
        TKX_LogMsg(2, &TKX_LOG_TKX, "ZStarFile::GetStream: unable to open stream '%s'.\n",
                   static_cast<const char*>(spec.m_strName));
        AfxThrowOleException(hr);
    }
    return stream;
}

void ZStarFile::CloseAll()
{
    POSITION pos = m_cache.GetStartPosition();
    while (pos) {
        CString path;
        void* cached = nullptr;
        m_cache.GetNextAssoc(pos, path, cached);
        static_cast<IStorage*>(cached)->Release();
    }
    m_cache.RemoveAll();
}

ZVersionInfo* ZStarFile::GetStarFileVersionInfo()
{
    try {
        return static_cast<ZVersionInfo*>(TKX_LoadObject(m_pRoot, "VersionInfo", "", RUNTIME_CLASS(ZVersionInfo)));
    } catch (CException*) {
        TKX_LogError(1, &TKX_LOG_DEF, "ZStarFile::GetStarFileVersionInfo: No version stream found");
        throw;
    }
}

void ZStarFile::SetStarFileVersionInfo(ZVersionInfo* info) { TKX_StoreObject(info, m_pRoot, "VersionInfo", ""); }
