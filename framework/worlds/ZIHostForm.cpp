// Host forms: the picture, focus search, children placed by the host's origin, and the record.
#include "framework/worlds/ZIHostForm.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFileManager.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelSpec.h"
#include "platform/afx/Archive.h"

// Turns a stored picture spec into a cel in two steps: LoadCelSpec reads the cel spec through the
// form's source, and LoadPicture has the cel factory build from it. Children are moved only in
// LoadGrandChildren, once the base class has loaded what lies below them.
IMPLEMENT_SERIAL(ZIHostForm, ZIForm, VERSIONABLE_SCHEMA | 0)

void ZIHostForm::SetPictureSpec(const ZStarSpec& spec) { m_pictureSpec = spec; }
ZStarSpec* ZIHostForm::GetPictureSpec() { return &m_pictureSpec; }
BOOL ZIHostForm::IsWorld() { return FALSE; }

ZCelSpec* ZIHostForm::LoadCelSpec(const ZStarSpec& spec)
{
    ZStarFileManager* source = GetSource();
    if (!source || !spec.IsValid())
        return nullptr;
    // A picture that cannot be read leaves the host without one; drawing goes on.
    try {
        return static_cast<ZCelSpec*>(source->LoadObject(spec, RUNTIME_CLASS(ZCelSpec)));
    } catch (CException* e) {
        TKX_LogException(1, &TKX_LOG_TKX, e, "ZIHostForm::LoadCelSpec");
        // The exception is caught by pointer, so this handler must delete it after logging.
        e->Delete();
        return nullptr;
    }
}

ZCel* ZIHostForm::LoadPicture()
{
    ZCelSpec* spec = LoadCelSpec(m_pictureSpec);
    if (!spec)
        return nullptr;
    ZCel* cel = ZCelFactory::GetInstance()->Manufacture(spec, TRUE);
    // The caller of LoadCelSpec owns the spec, so it goes here whether or not a cel was made.
    delete spec;
    return cel;
}

ZIForm* ZIHostForm::FindFocusForm()
{
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        if (ZIForm* focus = GetChild(i)->FindFocusForm())
            return focus;
    }
    return m_bFocusable ? this : nullptr;
}

void ZIHostForm::LoadChildren() { ZIForm::LoadChildren(); }

void ZIHostForm::LoadGrandChildren()
{
    ZIForm::LoadGrandChildren();
    // Runs after the base call, so nested hosts have already placed their own children: a dot at
    // (0, 0) in a panel at (10, 10) under a world at (100, 50) ends at (110, 60). A second pass
    // over the same children would add the origin again.
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Offset(m_ptOrigin.x, m_ptOrigin.y);
}

void ZIHostForm::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_pictureSpec.Serialize(ar);
}

void ZIHostForm::AssignHost(const ZIHostForm& other)
{
    if (&other == this)
        return;
    CopyFrom(const_cast<ZIHostForm*>(&other));
    m_pictureSpec = other.m_pictureSpec;
}
