// CCmdTarget: the base of objects that receive commands and messages through message maps.
//
// A class with a map says DECLARE_MESSAGE_MAP() in its declaration and lists its handlers
// between BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(). Each entry names the
// message (WM_COMMAND for commands and their update handlers), the notification code, the id
// range and a thunk, a small function made from the handler's member pointer that unpacks the
// message's parameters and calls it. The entry macros for window messages and commands are in
// platform/ui/mfc/MessageMap.h; the map walk is here, so any command target routes commands.
#pragma once

#include "platform/afx/Object.h"

class CCmdTarget;
class CCmdUI;

// The notification codes of command routing: a command proper, and the update handler query
// whose extra argument is the CCmdUI to fill.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
// A message record handed over whole: `extra` points to the record, and the handler takes it
// as its only argument (the framework's automaton messages).
#define CN_MESSAGE_RECORD 0xFF01

// What a thunk gets: the message or command, and the result it leaves.
struct AFX_MSGCALL {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;             // commands: the command id
    int code = 0;            // commands: the notification code
    void* extra = nullptr;   // CN_UPDATE_COMMAND_UI: the CCmdUI*; WM_NOTIFY: the NMHDR*
    LRESULT result = 0;
};

struct AFX_MSGMAP_ENTRY;
// Calls the handler; FALSE when the handler declined (ON_COMMAND_EX answering FALSE), so that
// routing goes on.
typedef BOOL (*AFX_MSGTHUNK)(CCmdTarget* target, const AFX_MSGMAP_ENTRY& entry, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // notification code (CN_COMMAND, CN_UPDATE_COMMAND_UI, BN_CLICKED ...)
    UINT nID;       // first id
    UINT nLastID;   // last id (== nID for a single command)
    AFX_MSGTHUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Who would take a command, for a caller that only asks (handlerInfo of OnCmdMsg).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
    const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;  \
                                                       \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                    \
    {                                                                                  \
        typedef theClass ThisClass [[maybe_unused]];                                   \
        typedef baseClass TheBaseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                   \
        {0, 0, 0, 0, nullptr}};                                                           \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                               \
    }

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Offers a command (id, notification code) to this target's message map and its bases'.
    // CN_UPDATE_COMMAND_UI asks the update handler with the CCmdUI in `extra`. With
    // `handlerInfo`, only tells whether there is a handler (and which) without calling it.
    // TRUE when it was handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    // The wait cursor of the application while a long operation runs.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Finds the entry of a map (and its bases) for a message, notification code and id; null
    // when there is none. Window messages have code 0 and id 0.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

namespace tkx::afx {

// What the wait cursor does: the window system installs it (a count of nested waits: +1 on,
// -1 off, 0 restores the cursor after something changed it).
void SetWaitCursorHandler(void (*handler)(int change));

// The thunks of the command entries.
template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto F>
BOOL CommandThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL&)
{
    (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)();
    return TRUE;
}
template <auto F>
BOOL CommandExThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& call)
{
    return (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)(call.id) ? TRUE : FALSE;
}
template <auto F>
BOOL CommandRangeThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& call)
{
    (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)(call.id);
    return TRUE;
}
template <auto F>
BOOL UpdateThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& call)
{
    (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)(static_cast<CCmdUI*>(call.extra));
    return TRUE;
}
template <class T>
struct RecordOf;
template <class C, class R, class M>
struct RecordOf<R (C::*)(M*)> {
    using Record = M;
};
template <auto F>
BOOL MessageRecordThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& call)
{
    using Record = typename RecordOf<decltype(F)>::Record;
    (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)(static_cast<Record*>(call.extra));
    return TRUE;
}
template <auto F>
BOOL UpdateRangeThunk(CCmdTarget* target, const AFX_MSGMAP_ENTRY&, AFX_MSGCALL& call)
{
    (static_cast<typename MemberOf<decltype(F)>::Class*>(target)->*F)(static_cast<CCmdUI*>(call.extra));
    return TRUE;
}

}  // namespace tkx::afx

// Command entries (WM_COMMAND is 0x0111).
#define TKX_WM_COMMAND 0x0111u
#define ON_COMMAND(id, memberFxn) \
    {TKX_WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), &tkx::afx::CommandThunk<&ThisClass::memberFxn>},
// The handler gets the id and answers whether it handled the command.
#define ON_COMMAND_EX(id, memberFxn) \
    {TKX_WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), &tkx::afx::CommandExThunk<&ThisClass::memberFxn>},
// A range whose handler gets the id and answers whether it handled the command.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    {TKX_WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), &tkx::afx::CommandExThunk<&ThisClass::memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {TKX_WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), &tkx::afx::CommandRangeThunk<&ThisClass::memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                             \
    {TKX_WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id), \
     &tkx::afx::UpdateThunk<&ThisClass::memberFxn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {TKX_WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     &tkx::afx::UpdateRangeThunk<&ThisClass::memberFxn>},
// A handler of message records under CN_MESSAGE_RECORD; it gets the record (OnCmdMsg's extra).
#define ON_MESSAGE_RECORD(id, memberFxn)                                                            \
    {TKX_WM_COMMAND, static_cast<UINT>(CN_MESSAGE_RECORD), static_cast<UINT>(id), static_cast<UINT>(id), \
     &tkx::afx::MessageRecordThunk<&ThisClass::memberFxn>},
// A control's notification carried by WM_COMMAND (BN_CLICKED, CBN_SELCHANGE ...).
#define ON_CONTROL(code, id, memberFxn) \
    {TKX_WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), &tkx::afx::CommandThunk<&ThisClass::memberFxn>},
