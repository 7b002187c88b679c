// Determinism hooks: tests replace the clock, the folders and the program path here, never
// through conditional code in the system.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

namespace tkx::hooks {

// A manual clock: every timeGetTime/GetTickCount read returns the current value and then
// advances it by `step` ms; Sleep(ms) advances it by ms at once. ResetClock restores real time.
void SetManualClock(DWORD start, DWORD step);
void ResetClock();

// Folders (given with or without the trailing '/'); an empty text restores the default.
void SetProgramPath(const std::string& programFile);
void SetWindowsFolder(const std::string& folder);
void SetSystemFolder(const std::string& folder);
void SetTempFolder(const std::string& folder);

// The version GetVersionExA reports; ResetWindowsVersion restores Windows NT 5.0.
void SetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId);
void ResetWindowsVersion();

// OutputDebugStringA appends to `sink` (null: the text is dropped again).
void SetDebugOutput(std::string* sink);

}  // namespace tkx::hooks
