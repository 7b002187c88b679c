// The framework in one include: window objects, control objects, dialogs with data exchange,
// property sheets, frames, control bars, views, documents, templates, the document manager and
// the application object.
#pragma once

#include "platform/ui/FileDialog.h"
#include "platform/ui/mfc/AfxCtrls.h"
#include "platform/ui/mfc/ControlBars.h"
#include "platform/ui/mfc/DataExchange.h"
#include "platform/ui/mfc/Dialog.h"
#include "platform/ui/mfc/Doc.h"
#include "platform/ui/mfc/DocManager.h"
#include "platform/ui/mfc/DocTemplate.h"
#include "platform/ui/mfc/Frame.h"
#include "platform/ui/mfc/FrameDefs.h"
#include "platform/ui/mfc/MdiFrame.h"
#include "platform/ui/mfc/PropertySheet.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/mfc/Wnd.h"
#include "platform/ui/mfc/WndClasses.h"
