// The converter's settings in the registry profile.
#include "converter/AppSettings.h"

#include "platform/afx/Exceptions.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/app/WinAppServices.h"

namespace {

const char kSection[] = "Settings";
const char kCodecEntry[] = "kKey_CourseDataCodec";

}  // namespace

void CSettingsBlock::SaveIfDirty()
{
    if (!IsDirty())
        return;
    // A save that throws or reports failure is answered by the beep alone; the block stays dirty.
    bool saved = false;
    try {
        saved = Save() != FALSE;
    } catch (CException* e) {
        e->Delete();
    }
    if (!saved)
        MessageBeep(MB_ICONEXCLAMATION);
}

void CAppSettings::Init()
{
    SaveIfDirty();
    Load();
}

BOOL CAppSettings::Load()
{
    CWinAppServices* app = CWinAppServices::Current();
    if (!app)
        return FALSE;
    m_nCourseDataCodec = static_cast<int>(app->GetProfileInt(kSection, kCodecEntry, m_nCourseDataCodec));
    return TRUE;
}

BOOL CAppSettings::Save()
{
    CWinAppServices* app = CWinAppServices::Current();
    // A profile that cannot be written keeps the block dirty: the value is not lost silently.
    if (!app || !app->WriteProfileInt(kSection, kCodecEntry, m_nCourseDataCodec))
        return FALSE;
    SetDirty(FALSE);
    return TRUE;
}
