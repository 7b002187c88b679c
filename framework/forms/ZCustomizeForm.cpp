// Customization records: defaults and the stored record of each class of the family.
#include "framework/forms/ZCustomizeForm.h"

#include <cstring>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Reads and writes customization records as nested levels, base class first. Each level puts a
// version word before its own fields, and storing and loading go through the fields in the same
// order, so a change to one branch must be matched in the other. The common level keeps its
// version in m_nStoredVersion, which the button classes consult to learn whether an older record
// has a level of their own at all. Other later additions are guarded by the version word of the
// level they belong to.
IMPLEMENT_SERIAL(ZCustomizeForm, CCmdTarget, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeFrameForm, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeTextForm, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeWndForm, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeWndCtrlForm, ZCustomizeWndForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeActorButton, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeAnimatedActorButton, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeD3DDevice, ZCustomizeForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZCustomizeD3DMesh, ZCustomizeD3DDevice, VERSIONABLE_SCHEMA | 0)

namespace {

// The version word of one record level; the buffer is flushed after it (no stored byte changes).
DWORD VersionWord(CArchive& ar)
{
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    return version;
}

// A LOGFONT as it lies in memory: five 32-bit integers, eight bytes, 32 characters.
void SerializeFont(CArchive& ar, LOGFONTA& f)
{
    // The font takes 20 + 8 + 32 = 60 bytes and has no version word, so its layout cannot vary
    // between records.
    if (ar.IsStoring()) {
        ar << f.lfHeight << f.lfWidth << f.lfEscapement << f.lfOrientation << f.lfWeight;
        ar << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet << f.lfOutPrecision << f.lfClipPrecision
           << f.lfQuality << f.lfPitchAndFamily;
        ar.Write(f.lfFaceName, LF_FACESIZE);
        return;
    }
    ar >> f.lfHeight >> f.lfWidth >> f.lfEscapement >> f.lfOrientation >> f.lfWeight;
    ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet >> f.lfOutPrecision >> f.lfClipPrecision >>
        f.lfQuality >> f.lfPitchAndFamily;
    // Read reports a short count rather than throwing, so a truncated name has to be turned into
    // an end-of-file exception here.
    if (ar.Read(f.lfFaceName, LF_FACESIZE) != LF_FACESIZE)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    f.lfFaceName[LF_FACESIZE - 1] = 0;  // a stored name always ends inside the field
}

}  // namespace

// ---- ZCustomizeForm ----

ZCustomizeForm::ZCustomizeForm() { m_bAutoDelete = 1; }

void ZCustomizeForm::Serialize(CArchive& ar)
{
    // Kept in a member, not a local, because derived classes test it after this call returns.
    m_nStoredVersion = VersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_ptOrigin.x << m_ptOrigin.y;
        ar << m_rcBounds.left << m_rcBounds.top << m_rcBounds.right << m_rcBounds.bottom;
        ar << m_bVisible << m_bEnabled << m_bInputEnabled << m_nID << m_nGroup;
        return;
    }
    ar >> m_ptOrigin.x >> m_ptOrigin.y;
    ar >> m_rcBounds.left >> m_rcBounds.top >> m_rcBounds.right >> m_rcBounds.bottom;
    ar >> m_bVisible >> m_bEnabled >> m_bInputEnabled >> m_nID;
    // Records before version 272 have no group. Zeroing first keeps an object that is loaded again
    // from retaining its old group: version 271 gives 0, version 272 reads the stored value.
    m_nGroup = 0;
    if (m_nStoredVersion >= 272)
        ar >> m_nGroup;
}

// ---- ZCustomizeFrameForm ----

ZCustomizeFrameForm::ZCustomizeFrameForm() : m_strCaption("<unknown>")
{
    // LOGFONTA has no constructor, so without this a new record would store indeterminate bytes.
    std::memset(&m_captionFont, 0, sizeof m_captionFont);
}

void ZCustomizeFrameForm::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    // The result is not needed, as this level has one layout, but the word must still be consumed
    // or the picture data would be read from the wrong position.
    VersionWord(ar);
    m_pictureSpec.Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_bWhiteBackground << m_bBorder << m_dwOptions;
        SerializeFont(ar, m_captionFont);
        ar << m_strCaption << m_bTransparentCaption << static_cast<DWORD>(m_colour);
        return;
    }
    ar >> m_bWhiteBackground >> m_bBorder >> m_dwOptions;
    SerializeFont(ar, m_captionFont);
    // The colour travels as a DWORD in both directions, which fixes its stored width at 32 bits.
    DWORD colour = 0;
    ar >> m_strCaption >> m_bTransparentCaption >> colour;
    m_colour = colour;
}

// ---- ZCustomizeTextForm ----

ZCustomizeTextForm::ZCustomizeTextForm() : m_strText("<unknown>") { std::memset(&m_font, 0, sizeof m_font); }

// The font lies ahead of the branch because SerializeFont picks the direction itself.
void ZCustomizeTextForm::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    VersionWord(ar);
    SerializeFont(ar, m_font);
    if (ar.IsStoring()) {
        ar << m_strText << m_bTransparent << static_cast<DWORD>(m_textColour);
        return;
    }
    DWORD colour = 0;
    ar >> m_strText >> m_bTransparent >> colour;
    m_textColour = colour;
}

// ---- ZCustomizeWndForm and ZCustomizeWndCtrlForm ----

void ZCustomizeWndForm::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);  // ends the record: no flush
}

// The stored order is the common part, the version word of ZCustomizeWndForm, then this level's
// word and fields.
void ZCustomizeWndCtrlForm::Serialize(CArchive& ar)
{
    ZCustomizeWndForm::Serialize(ar);
    const DWORD version = VersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_data << m_strWindowText;
        return;
    }
    // Emptied first so that a record without data leaves none behind from earlier use. Version 263
    // holds neither field, version 270 only the data, version 273 both.
    m_data.Free();
    if (version >= 264)
        ar >> m_data;  // size checked against the bytes left before anything is allocated
    if (version >= 273)
        ar >> m_strWindowText;
}

// ---- the button customizations ----

void ZCustomizeActorButton::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    // The check must come before VersionWord: a version 275 record has no second word, and reading
    // one would consume bytes of whatever follows in the archive. The two fields then keep the
    // values they had.
    if (ar.IsLoading() && m_nStoredVersion < 276)
        return;  // older records end with the common part
    const DWORD version = VersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_bEnabledAtStart << m_nCommandID;
        return;
    }
    if (version >= 276)
        ar >> m_bEnabledAtStart >> m_nCommandID;
}

void ZCustomizeAnimatedActorButton::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    // The same early end as in ZCustomizeActorButton, but this level begins at version 277, so a
    // 276 record stops after the common part.
    if (ar.IsLoading() && m_nStoredVersion < 277)
        return;
    const DWORD version = VersionWord(ar);
    if (ar.IsStoring()) {
        ar << m_nCommandID;
        return;
    }
    if (version >= 277)
        ar >> m_nCommandID;
}

// ---- the 3-D customizations ----

void ZCustomizeD3DDevice::Serialize(CArchive& ar)
{
    ZCustomizeForm::Serialize(ar);
    VersionWord(ar);
    if (ar.IsStoring())
        ar << m_dwWord1 << m_dwWord2;
    else
        ar >> m_dwWord1 >> m_dwWord2;
}

// A mesh record carries three version words: the common one, the device's and its own.
void ZCustomizeD3DMesh::Serialize(CArchive& ar)
{
    ZCustomizeD3DDevice::Serialize(ar);
    VersionWord(ar);
    if (ar.IsStoring())
        ar << m_fValue1 << m_fValue2 << m_fValue3 << m_dwWord;
    else
        ar >> m_fValue1 >> m_fValue2 >> m_fValue3 >> m_dwWord;
}
