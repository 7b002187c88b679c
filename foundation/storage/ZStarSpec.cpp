// Star specs: validity, their text form, loading the named blob, and their stored record.
#include "foundation/storage/ZStarSpec.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/files/TKXFiles.h"
#include "foundation/resource/ZResourceBlock.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarFileManager.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

// Names a blob by kind, path, storage and name, and fetches it on demand. Load checks the spec
// with IsValid, then branches on the kind: streams go through the registry to a star file,
// resources through a resource block, files straight to disk. Serialize stamps a loaded spec with
// the id of the star file being read, which the registry later uses when the path's file name
// finds none.
IMPLEMENT_SERIAL(ZStarSpec, CObject, VERSIONABLE_SCHEMA | 0)

ZStarSpec::ZStarSpec() { Init(); }

ZStarSpec::ZStarSpec(const ZStarSpec& other) : CObject() { *this = other; }

ZStarSpec& ZStarSpec::operator=(const ZStarSpec& other)
{
    if (this != &other) {
        m_path = other.m_path;
        m_strStorage = other.m_strStorage;
        m_strName = other.m_strName;
        m_nKind = other.m_nKind;
        // Only the pointer is copied, so both specs share one registry that neither owns.
        m_pRegistry = other.m_pRegistry;
        m_nStoredVersion = other.m_nStoredVersion;
        m_nStarFileId = other.m_nStarFileId;
    }
    return *this;
}

void ZStarSpec::Init()
{
    m_nKind = kindNone;
    m_pRegistry = nullptr;
    m_nStoredVersion = -1;
    m_nStarFileId = 0;
}

ZStarFileManager* ZStarSpec::GetRegistry() const { return m_pRegistry ? m_pRegistry : TKX_GetStarFileManager(); }

BOOL ZStarSpec::HasPath() const { return !GetFileName().IsEmpty(); }

CString ZStarSpec::GetFileName() const { return m_path.GetFileName(); }

BOOL ZStarSpec::IsValid() const
{
    switch (m_nKind) {
    case kindStream:
    case kindRez:
        // The storage may be empty: for a stream that means the star file's root.
        return !m_strName.IsEmpty();
    case kindFile:
        return HasPath();
    default:
        return FALSE;
    }
}

CString ZStarSpec::ToString() const
{
    switch (m_nKind) {
    case kindStream:
        // Empty parts keep their colons: file a.dat, no storage and name Logo give
        // "Stream:a.dat::Logo".
        return "Stream:" + GetFileName() + ":" + m_strStorage + ":" + m_strName;
    case kindRez:
        return "Rez:" + GetFileName() + ":" + m_strStorage + ":" + m_strName;
    case kindFile:
        return "File:" + GetFileName();
    default:
        return "Invalid:" + GetFileName() + ":" + m_strName;
    }
}

BYTE* ZStarSpec::Load(DWORD* size)
{
    // Set first, so that the paths returning null leave a size of 0.
    if (size)
        *size = 0;
    if (!IsValid())
        AfxThrowUserException();
    switch (m_nKind) {
    case kindStream: {
        // Without a registry, or one that cannot find the star file, there is nothing to read.
        ZStarFileManager* registry = GetRegistry();
        // OpenStorage hands over one reference, even for the root or a cached storage, so both the
        // normal and the throwing path must release it.
        IStorage* storage = registry ? registry->OpenStorage(*this, STGM_SHARE_EXCLUSIVE) : nullptr;
        if (!storage)
            return nullptr;
        BYTE* data = nullptr;
        try {
            data = TKX_ReadStreamData(storage, m_strName, size);
        } catch (...) {
            storage->Release();
            throw;
        }
        storage->Release();
        return data;
    }
    case kindRez: {
        ZResourceBlock block(static_cast<const char*>(m_strName), static_cast<const char*>(m_strStorage),
                             TKX_GetModuleHandle());
        BYTE* data = block.CopyData();
        if (data && size)
            *size = block.GetSize();
        return data;
    }
    // Only kindFile gets here, since IsValid has turned away none and unknown kinds.
    default: {
        CFile file;
        if (!file.Open(m_path.GetFullPath(), CFile::modeRead | CFile::shareExclusive))
            return nullptr;
        BYTE* data = nullptr;
        try {
            data = TKX_ReadFileData(&file, size);
        } catch (...) {
            // Abort closes the file without throwing, so the read's own exception reaches the
            // caller.
            file.Abort();
            throw;
        }
        file.Close();
        return data;
    }
    }
}

void ZStarSpec::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar.Flush();
        ar << DWORD(TKX_CURRENT_VERSION) << m_nKind << m_strName << m_strStorage;
    } else {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar.Flush();
        ar >> m_nStoredVersion >> m_nKind >> m_strName >> m_strStorage;
        // The id is not in the record, because it is a counter of the running process; it is 0
        // when no star file is loading.
        m_nStarFileId = TKX_GetLoadingStarFileId();
    }
    // The path comes last in both directions; reading must follow the order of writing.
    m_path.Serialize(ar);
}
