// The framework core in one include: strings, objects and run-time classes, exceptions,
// files, rectangles and command targets, with the Win32 base calls beneath them.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/CmdTarget.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/afx/Object.h"
#include "platform/afx/Rect.h"
#include "platform/base/WinBase.h"
