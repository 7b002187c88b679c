// The star-file registry and the process-wide default registry.
#include "foundation/storage/ZStarFileManager.h"

#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarSpec.h"

namespace {

// Keeps star files in a map keyed by file name and owns what the map holds, so replacing an entry,
// RemoveAndDelete and the destructor delete files. Calls that take a spec resolve it through
// FindStarFile and hand the work to the file found. The default star file is a fallback that
// registration does not set, and the process-wide registry is a plain pointer that is never
// deleted here.
ZStarFileManager* g_defaultRegistry = nullptr;

}  // namespace

ZStarFileManager* TKX_GetStarFileManager() { return g_defaultRegistry; }

ZStarFileManager* TKX_SetStarFileManager(ZStarFileManager* registry)
{
    ZStarFileManager* previous = g_defaultRegistry;
    g_defaultRegistry = registry;
    return previous;
}

ZStarFileManager::ZStarFileManager() : m_pDefault(nullptr), m_files(10) {}

ZStarFileManager::~ZStarFileManager()
{
    POSITION pos = m_files.GetStartPosition();
    while (pos) {
        CString name;
        CObject* file = nullptr;
        m_files.GetNextAssoc(pos, name, file);
        // A star file's destructor does not touch this map, so the iteration stays valid;
        // RemoveAll then drops the dangling pointers.
        delete file;
    }
    m_files.RemoveAll();
}

void ZStarFileManager::Add(ZStarFile* starFile)
{
    if (!starFile)
        return;
    CString name = starFile->GetName();
    CObject* earlier = nullptr;
    // Folders play no part in the key: adding b\x.dat while a\x.dat is registered deletes the
    // latter. Adding the same file again must not delete it, hence the pointer comparison.
    if (m_files.Lookup(name, earlier) && earlier != starFile) {
        if (m_pDefault == earlier)
            m_pDefault = nullptr;
        delete earlier;
    }
    m_files.SetAt(name, starFile);
}

void ZStarFileManager::Remove(ZStarFile* starFile)
{
    if (!starFile)
        return;
    CObject* registered = nullptr;
    if (m_files.Lookup(starFile->GetName(), registered) && registered == starFile)
        m_files.RemoveKey(starFile->GetName());
}

void ZStarFileManager::RemoveAndDelete(ZStarFile* starFile)
{
    if (!starFile)
        return;
    CObject* registered = nullptr;
    if (!m_files.Lookup(starFile->GetName(), registered) || registered != starFile)
        return;
    m_files.RemoveKey(starFile->GetName());
    // Cleared before the delete, so that FindStarFile cannot fall back to a freed file.
    if (m_pDefault == starFile)
        m_pDefault = nullptr;
    delete starFile;
}

ZStarFile* ZStarFileManager::Lookup(const CString& name)
{
    CObject* file = nullptr;
    return m_files.Lookup(name, file) ? static_cast<ZStarFile*>(file) : nullptr;
}

ZStarFile* ZStarFileManager::LookupNonEmpty(const CString& name, DWORD) { return name.IsEmpty() ? nullptr : Lookup(name); }

ZStarFile* ZStarFileManager::FindById(LONG id, DWORD)
{
    // Ids are counted up from 1, which leaves 0 free to mean no star file.
    if (id == 0)
        return nullptr;
    POSITION pos = m_files.GetStartPosition();
    while (pos) {
        CString name;
        CObject* file = nullptr;
        m_files.GetNextAssoc(pos, name, file);
        if (static_cast<ZStarFile*>(file)->GetId() == id)
            return static_cast<ZStarFile*>(file);
    }
    return nullptr;
}

ZStarFile* ZStarFileManager::FindStarFile(const ZStarSpec& spec, DWORD mode)
{
    if (ZStarFile* file = LookupNonEmpty(spec.GetFileName(), mode))
        return file;
    if (ZStarFile* file = FindById(spec.m_nStarFileId, mode))
        return file;
    return m_pDefault;
}

IStream* ZStarFileManager::GetStream(const ZStarSpec& spec, DWORD mode)
{
    ZStarFile* file = FindStarFile(spec, STGM_SHARE_EXCLUSIVE);
    return file ? file->GetStream(spec, mode) : nullptr;
}

IStorage* ZStarFileManager::OpenStorage(const ZStarSpec& spec, DWORD mode)
{
    ZStarFile* file = FindStarFile(spec, STGM_SHARE_EXCLUSIVE);
    return file ? file->OpenStorage(spec.m_strStorage, mode) : nullptr;
}

CObject* ZStarFileManager::LoadObject(const ZStarSpec& spec, CRuntimeClass* required)
{
    ZStarFile* file = FindStarFile(spec, STGM_SHARE_EXCLUSIVE);
    return file ? file->LoadObject(spec, required) : nullptr;
}

void ZStarFileManager::StoreObject(const ZStarSpec& spec, CObject* object)
{
    // This copy carries only the path, so its star-file id stays 0 and the id step of FindStarFile
    // finds nothing: the file name decides, then the default. The original spec still supplies the
    // stream and storage names.
    ZStarSpec byPath;
    byPath.m_nKind = ZStarSpec::kindFile;
    byPath.m_path = spec.m_path;
    if (ZStarFile* file = FindStarFile(byPath, STGM_SHARE_EXCLUSIVE))
        file->StoreObject(spec, object);
}
