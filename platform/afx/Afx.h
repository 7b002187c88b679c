// The framework core in one include: strings, objects and run-time classes, archives,
// collections, exceptions, files, rectangles, command targets and the Win32 base beneath.
#pragma once

#include "platform/afx/Archive.h"
#include "platform/afx/CString.h"
#include "platform/afx/CmdTarget.h"
#include "platform/afx/Collections.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/afx/Object.h"
#include "platform/afx/Rect.h"
#include "platform/base/WinBase.h"
