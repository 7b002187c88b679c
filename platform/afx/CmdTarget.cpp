// CCmdTarget: the walk over message maps that routes commands, and the wait cursor.
#include "platform/afx/CmdTarget.h"

// Routes commands to handlers through static message maps and passes wait cursor changes to an
// installed function. OnCmdMsg starts at the map of the object's own class, FindMessageEntry
// climbs the base maps until an entry matches, and that entry's thunk makes the call. The cursor
// handler is one pointer for the whole program; while it is null, the wait cursor methods do
// nothing.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

void (*waitCursorHandler)(int) = nullptr;

}  // namespace

void tkx::afx::SetWaitCursorHandler(void (*handler)(int change)) { waitCursorHandler = handler; }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root of the chain has only the terminator entry and no base map, which is what ends the
    // walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // A derived class's entry comes before its base's, so an override in a map wins.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nMessage != 0; ++e) {
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
        if (!map->pfnGetBaseMap)
            break;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The cast turns CN_UPDATE_COMMAND_UI (-1) into 0xFFFFFFFF, the same value its entry macros
    // store in nCode.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), TKX_WM_COMMAND, static_cast<UINT>(code), id);
    if (!entry)
        return FALSE;
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        handlerInfo->pEntry = entry;
        return TRUE;
    }
    AFX_MSGCALL call;
    call.message = TKX_WM_COMMAND;
    call.id = id;
    call.code = code;
    call.extra = extra;
    // A FALSE from a declining handler goes back to the caller as if no entry had matched.
    return entry->pfn(this, *entry, call);
}

void CCmdTarget::BeginWaitCursor()
{
    if (waitCursorHandler)
        waitCursorHandler(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (waitCursorHandler)
        waitCursorHandler(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (waitCursorHandler)
        waitCursorHandler(0);
}
