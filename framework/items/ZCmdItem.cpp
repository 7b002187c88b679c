// Command items: the type names and the record.
#include "framework/items/ZCmdItem.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Lets an archive create command items by class, moves one item's fields in or out, and maps a
// type number to its name. Storing and loading share one field order, so both branches must change
// together.
IMPLEMENT_SERIAL(ZCmdItem, CObject, VERSIONABLE_SCHEMA | 0)

CString ZCmdItem::TypeName(LONG type)
{
    static const char* const kNames[] = {"Custom",         "GotoWorld",        "OpenDlgWorld", "Exit",
                                         "OKDlgWorld",     "CancelDlgWorld",   "ActivateMenuForm",
                                         "GoToURL",        "OpenFileDlg",      "SaveFileDlg",  "MessageBox"};
    // The table follows the enum's order: 10 gives "MessageBox", while -1 and 11 give an empty
    // string.
    if (type < 0 || type >= static_cast<LONG>(sizeof kNames / sizeof kNames[0]))
        return CString();
    return kNames[type];
}

void ZCmdItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_nType << m_nArg1 << m_nArg3 << m_nArg2 << m_strText1 << m_nArg4 << m_strText2 << m_strText3;
        return;
    }
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar >> m_nType >> m_nArg1 >> m_nArg3 >> m_nArg2 >> m_strText1;
    if (version >= 260) {
        ar >> m_nArg4 >> m_strText2 >> m_strText3;
    } else {
        DWORD skipped = 0;
        // Consumed so that the archive stands at whatever follows this record.
        ar >> skipped;
    }
}
