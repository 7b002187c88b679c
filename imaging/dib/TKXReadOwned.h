// Reading an object that the reader is to own: only an object the archive creates for this
// reference qualifies, never a reference back to one met before (whose owner is elsewhere).
#pragma once

#include "platform/afx/Archive.h"

// The new object (of `required` or derived), or null for a null reference. A reference to an
// object already met raises CArchiveException (badIndex) before the archive looks the object
// up, so one that its owner has freed since is never touched; other archive errors pass on.
CObject* TKX_ReadOwnedObject(CArchive& ar, const CRuntimeClass* required);
