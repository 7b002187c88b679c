// CObject and its run-time class records: type tests, dynamic creation, serial schemas and
// the process-wide list of classes that archives can create by name; ASSERT/VERIFY/TRACE.
#pragma once

#include <cassert>

#include "platform/base/WinTypes.h"

class CArchive;
class CObject;

#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#else
#define ASSERT(f) assert(f)
#define VERIFY(f) assert(f)
#endif
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)

// A schema of a serial class with this bit set accepts stored objects of any schema and
// hands the stored one to Serialize through CArchive::GetObjectSchema.
#define VERSIONABLE_SCHEMA (0x80000000u)
// The schema of a class that is not serial (dynamic or dynamic-create only).
#define TKX_NO_SCHEMA (0xFFFFu)

// One class's record. Records are plain aggregates, initialised at compile time, so they
// exist before any static initialiser runs.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // the class's schema; TKX_NO_SCHEMA when not serial
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;  // next serial class in the process-wide list

    // A new object of the class; null when the class cannot be created dynamically.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const;
    BOOL IsSerial() const { return m_wSchema != TKX_NO_SCHEMA; }
    // The listed class of that name (case-sensitive), or null: serial classes, and those that
    // are listed only to be created by name.
    static CRuntimeClass* FromName(LPCSTR className);
};

// Global locks of the framework. The class list is guarded by CRIT_RUNTIMECLASSLIST.
#define CRIT_DYNLINKLIST 0
#define CRIT_RUNTIMECLASSLIST 1
#define CRIT_OBJECTFACTORYLIST 2
#define CRIT_LOCKSHARED 3
#define CRIT_MAX 4
void AfxLockGlobals(int lockType);
void AfxUnlockGlobals(int lockType);

// The head of the process-wide list of serial classes (those made with IMPLEMENT_SERIAL, the
// only ones creatable by name); walk it with m_pNextClass while holding
// AfxLockGlobals(CRIT_RUNTIMECLASSLIST). Dynamic-only classes are never in it.
CRuntimeClass* AfxGetFirstRuntimeClass();
// Adds a record to the list (done by IMPLEMENT_SERIAL at static initialisation).
void AfxClassInit(CRuntimeClass* newClass);

struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* newClass) { AfxClassInit(newClass); }
};

class CObject {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    virtual void Serialize(CArchive& ar);

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass class##class_name;         \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)    \
    DECLARE_DYNCREATE(class_name)     \
    friend CArchive& operator>>(CArchive& ar, class_name*& object);

#define TKX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                      \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                   schema, create, RUNTIME_CLASS(base_class_name),     \
                                                   nullptr};                                           \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    TKX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, TKX_NO_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)           \
    CObject* class_name::CreateObject() { return new class_name; } \
    TKX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, TKX_NO_SCHEMA, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                              \
    CObject* class_name::CreateObject() { return new class_name; }                         \
    TKX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, class_name::CreateObject) \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                    \
    CArchive& operator>>(CArchive& ar, class_name*& object)                                \
    {                                                                                      \
        object = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));       \
        return ar;                                                                         \
    }
