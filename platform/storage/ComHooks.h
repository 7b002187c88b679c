// Determinism hooks of the COM layer: tests make GUID creation predictable here.
#pragma once

#include "platform/base/WinTypes.h"

namespace tkx::hooks {

// From now on CoCreateGuid hands out {seed+0}, {seed+1}, ... : Data1 counts up from `seed`,
// every other byte is zero. ResetGuids returns to random GUIDs.
void SetGuidSequence(DWORD seed);
void ResetGuids();

}  // namespace tkx::hooks
