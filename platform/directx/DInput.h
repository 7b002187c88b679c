// DirectInput as far as the library probes it: the creation entry point of "DINPUT.DLL".
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/storage/ObjBase.h"

typedef HRESULT (*TKX_DirectInputCreateAProc)(HINSTANCE instance, DWORD version, void** out, IUnknown* outer);
