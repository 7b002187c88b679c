// Symbol items: the record.
#include "framework/items/ZSymbolItem.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Stores and loads one fixed record; the version word is read but not used, so both branches must
// keep the same field order.
IMPLEMENT_SERIAL(ZSymbolItem, CObject, VERSIONABLE_SCHEMA | 0)

void ZSymbolItem::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        ar << m_nWord1 << m_nWord2 << m_nWord3 << m_nWord4 << m_strText << m_nWord5;
    else
        ar >> m_nWord1 >> m_nWord2 >> m_nWord3 >> m_nWord4 >> m_strText >> m_nWord5;
}
