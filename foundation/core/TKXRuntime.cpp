// Class lookup by name over the framework's list of classes creatable by name.
#include "foundation/core/TKXRuntime.h"

#include "foundation/log/TKXLog.h"
#include "platform/base/WinBase.h"

// Walks the framework's linked list of classes under its lock and returns the first whose name
// matches and that is serial or has a create function. Entries without a name are skipped before
// the compare.
CRuntimeClass* TKX_LookupRuntimeClass(const CString& className)
{
    CRuntimeClass* found = nullptr;
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CRuntimeClass* c = AfxGetFirstRuntimeClass(); c; c = c->m_pNextClass) {
        if ((c->IsSerial() || c->m_pfnCreateObject) && c->m_lpszClassName && lstrcmpA(c->m_lpszClassName, className) == 0) {
            found = c;
            break;
        }
    }
    // The lock is released before the failure is logged, so the logger does not run while the list
    // is held.
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    if (!found)
        TKX_LogError(0, &TKX_LOG_TKX,
                     "TKX_LookupRuntimeClass: Warning: Class '%s' not defined.\n"
                     "HINT: Class definition must include DECLARE_SERIAL macros. DECLARE_DYNAMIC\n"
                     "isn't sufficient with our current implementation.\n",
                     static_cast<const char*>(className));
    return found;
}
