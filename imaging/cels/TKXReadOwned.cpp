// TKX_ReadOwnedObject: an object reference that must name a newly created object.
#include "imaging/cels/TKXReadOwned.h"

#include <algorithm>

// Compares the archive's created objects before and after the read, and throws unless the object
// appeared in between, so the caller never takes ownership of one that an earlier reference
// already delivered; a null reference returns null.
CObject* TKX_ReadOwnedObject(CArchive& ar, const CRuntimeClass* required)
{
    std::vector<CObject*> before = ar.GetCreatedObjects();
    CObject* object = ar.ReadObject(required);
    if (!object)
        return nullptr;
    bool metBefore = std::find(before.begin(), before.end(), object) != before.end();
    std::vector<CObject*> after = ar.GetCreatedObjects();
    bool created = std::find(after.begin(), after.end(), object) != after.end();
    if (metBefore || !created)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return object;
}
