// Where the newer edition is installed: its data folder (with "txtrobj.dat") and the default
// folder of converted courses, from the registry value "LocalDataPath".
#pragma once

#include "platform/afx/CString.h"

// The data folder, always ending in a separator. Without a readable "LocalDataPath" (or with
// "", "." or ".\"), the program's own folder.
CString GetInstallDataPath();
// The data folder followed by "Courses/" when "LocalDataPath" was read, else the program's folder.
CString GetInstallCoursesPath();
// The folder of the program's own file, ending in a separator.
CString GetProgramFolder();
