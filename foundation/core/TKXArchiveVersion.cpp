// The version word at the start of every library class's stored data.
#include "foundation/core/TKXRuntime.h"

#include "platform/afx/Archive.h"

DWORD TKX_ArchiveVersion(CArchive& ar, DWORD version)
{
    if (ar.IsStoring()) {
        ar << version;
        return version;
    }
    DWORD stored = 0;
    ar >> stored;
    return stored;
}
