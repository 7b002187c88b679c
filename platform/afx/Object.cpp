// CObject, run-time class records, the framework's global locks and the serial class list.
#include "platform/afx/Object.h"

#include <cstring>
#include <mutex>

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), TKX_NO_SCHEMA, nullptr,
                                       nullptr, nullptr};

namespace {

// Made on first use, so that registrations running at static initialisation find them.
std::recursive_mutex& GlobalLock(int lockType)
{
    static std::recursive_mutex locks[CRIT_MAX];
    if (lockType < 0 || lockType >= CRIT_MAX)
        lockType = CRIT_LOCKSHARED;
    return locks[lockType];
}

CRuntimeClass*& ClassListHead()
{
    static CRuntimeClass* head = nullptr;
    return head;
}

}  // namespace

void AfxLockGlobals(int lockType) { GlobalLock(lockType).lock(); }
void AfxUnlockGlobals(int lockType) { GlobalLock(lockType).unlock(); }

CRuntimeClass* AfxGetFirstRuntimeClass() { return ClassListHead(); }

void AfxClassInit(CRuntimeClass* newClass)
{
    // Serial classes, and classes that can only be created by name (no serial schema).
    if (!newClass || (!newClass->IsSerial() && !newClass->m_pfnCreateObject))
        return;
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    CRuntimeClass** link = &ClassListHead();
    while (*link && *link != newClass)
        link = &(*link)->m_pNextClass;
    if (!*link) {  // appended once, so the list keeps registration order and never loops
        newClass->m_pNextClass = nullptr;
        *link = newClass;
    }
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == baseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (!className)
        return nullptr;
    CRuntimeClass* found = nullptr;
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CRuntimeClass* c = AfxGetFirstRuntimeClass(); c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, className) == 0) {
            found = c;
            break;
        }
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    return found;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->IsSerial(); }

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

void CObject::Serialize(CArchive&) {}
