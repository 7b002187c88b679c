// The converter's settings kept in the registry profile: the block base with its dirty flag, and
// the one user setting, the coding of converted course data.
#pragma once

#include "platform/base/WinTypes.h"

class CSettingsBlock {
public:
    CSettingsBlock() = default;
    virtual ~CSettingsBlock() = default;
    virtual BOOL IsDirty() const { return m_bDirty; }
    // Saves when dirty; a failed save only beeps and leaves the block dirty.
    virtual void SaveIfDirty();
    virtual void SetDirty(BOOL dirty) { m_bDirty = dirty; }
    virtual BOOL Load() = 0;
    virtual BOOL Save() = 0;
    virtual BOOL Validate() = 0;

protected:
    BOOL m_bDirty = FALSE;
};

// The coding index: 0 none ("NONE"), 1 the compact coding ("QDLg"), 2 LZ77 ("QDL1"); in the
// profile as "Settings"/"kKey_CourseDataCodec".
class CAppSettings : public CSettingsBlock {
public:
    // Saves pending changes, then loads.
    void Init();
    BOOL Load() override;
    BOOL Save() override;
    BOOL Validate() override { return TRUE; }

    int m_nCourseDataCodec = 1;
};
