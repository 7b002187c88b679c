// ZObjectLink and ZFormLink: references to stored objects by stream name and storage (form
// links also carry the customization of the linked form at the holder's place).
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class CArchive;
class ZCustomizeForm;
class ZIForm;
class ZStarFileManager;

class ZObjectLink : public CObject {
    DECLARE_SERIAL(ZObjectLink)
public:
    ZObjectLink() = default;
    ZObjectLink(const ZObjectLink& other);
    ZObjectLink(const CString& objectName, const CString& storageName);
    ~ZObjectLink() override = default;
    ZObjectLink& operator=(const ZObjectLink&) = delete;

    // The stream spec of the link. A link names no star file: it lies in the star file of
    // its holder (the holder's own spec, when given), else in the source's default one.
    ZStarSpec MakeSpec(const ZStarSpec* holder) const;
    // The object the link names, of `required` (or derived), loaded through the source (none:
    // the default registry); none when nothing is loaded.
    virtual CObject* Resolve(ZStarFileManager* source, CRuntimeClass* required, const ZStarSpec* holder = nullptr);

    // Version word, object name, storage name.
    void Serialize(CArchive& ar) override;

    // Reads one link of `required` (or derived) for a holder that takes it over; a reference
    // to a link that a holder already took is refused (CArchiveException badIndex), so no
    // link ever has two owners.
    static ZObjectLink* ReadOwned(CArchive& ar, CRuntimeClass* required);

    CString m_strObject;   // stream name
    CString m_strStorage;  // storage path

protected:
    bool m_bOwned = false;  // a holder took this link while loading
};

class ZFormLink : public ZObjectLink {
    DECLARE_SERIAL(ZFormLink)
public:
    ZFormLink() = default;
    // A link to the form's stream in "Forms", with a fresh customization of the form's own
    // kind filled from it (when the form makes one).
    explicit ZFormLink(ZIForm* form);
    // The same names and the same customization, counted once more.
    ZFormLink(const ZFormLink& other);
    // Lets go of the customization (the last holder deletes it).
    ~ZFormLink() override;

    // The linked form through the form loader, with the customization applied; none when
    // nothing is loaded. The class argument plays no part: the loader always wants a form.
    CObject* Resolve(ZStarFileManager* source, CRuntimeClass* required, const ZStarSpec* holder = nullptr) override;
    ZIForm* ResolveForm(ZStarFileManager* source, const ZStarSpec* holder);

    // The object link's record, a second version word and the customization as an object
    // (the null object when there is none).
    void Serialize(CArchive& ar) override;

    ZCustomizeForm* GetCustomization() const { return m_pCustomization; }
    // Holds the customization (one reference) in place of the one held before.
    void SetCustomization(ZCustomizeForm* customization);

protected:
    ZCustomizeForm* m_pCustomization = nullptr;
};
