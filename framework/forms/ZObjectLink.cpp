// Object and form links: their specs, resolving them through a source, and their records.
#include "framework/forms/ZObjectLink.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/storage/ZStarFileManager.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZIForm.h"
#include "platform/afx/Archive.h"

// Keeps references to stored objects as a stream name and a storage path, and turns them back into
// objects on demand. MakeSpec joins the two names with the holder's star file; an object link
// hands that spec to a source, while a form link hands it to the form loader and then applies its
// customization to the loaded form. Customizations are reference counted and can be shared by
// copied links, so the constructors, the destructor and Serialize all change the pointer through
// SetCustomization.
IMPLEMENT_SERIAL(ZObjectLink, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZFormLink, ZObjectLink, VERSIONABLE_SCHEMA | 0)

// ---- ZObjectLink ----

ZObjectLink::ZObjectLink(const ZObjectLink& other)
    : CObject(), m_strObject(other.m_strObject), m_strStorage(other.m_strStorage)
{
}

ZObjectLink::ZObjectLink(const CString& objectName, const CString& storageName)
    : m_strObject(objectName), m_strStorage(storageName)
{
}

ZStarSpec ZObjectLink::MakeSpec(const ZStarSpec* holder) const
{
    ZStarSpec spec;
    spec.m_nKind = ZStarSpec::kindStream;
    spec.m_strName = m_strObject;
    spec.m_strStorage = m_strStorage;
    if (holder) {
        // The holder's star file: the one its path names, else the one it was loaded from.
        spec.m_path = holder->m_path;
        spec.m_nStarFileId = holder->m_nStarFileId;
    }
    return spec;
}

CObject* ZObjectLink::Resolve(ZStarFileManager* source, CRuntimeClass* required, const ZStarSpec* holder)
{
    // The default registry can be missing too, so the source is tested again before the load.
    if (!source)
        source = TKX_GetStarFileManager();
    return source ? source->LoadObject(MakeSpec(holder), required) : nullptr;
}

void ZObjectLink::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        ar << m_strObject << m_strStorage;
    else
        ar >> m_strObject >> m_strStorage;
}

ZObjectLink* ZObjectLink::ReadOwned(CArchive& ar, CRuntimeClass* required)
{
    auto* link = static_cast<ZObjectLink*>(ar.ReadObject(required));
    if (!link)
        return nullptr;
    // An archive returns the same pointer for each repeated reference to one object, so a flag
    // already set means an earlier holder has this link. It is not deleted before the throw,
    // because that holder owns it.
    if (link->m_bOwned)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    link->m_bOwned = true;
    return link;
}

// ---- ZFormLink ----

ZFormLink::ZFormLink(ZIForm* form) : ZObjectLink(form ? form->GetName() : CString(), "Forms")
{
    // A null form leaves a link with an empty object name and no customization.
    if (!form)
        return;
    if (ZCustomizeForm* customization = form->CreateCustomization()) {
        form->SaveCustomization(customization);
        SetCustomization(customization);
    }
}

ZFormLink::ZFormLink(const ZFormLink& other) : ZObjectLink(other) { SetCustomization(other.m_pCustomization); }

ZFormLink::~ZFormLink() { SetCustomization(nullptr); }

void ZFormLink::SetCustomization(ZCustomizeForm* customization)
{
    if (customization == m_pCustomization)
        return;
    // The new customization is held before the old one is let go, and the member is switched in
    // between, so the link never points at an object it has already released.
    TKX_HoldCmdTarget(customization);
    ZCustomizeForm* old = m_pCustomization;
    m_pCustomization = customization;
    TKX_ReleaseCmdTarget(old);
}

ZIForm* ZFormLink::ResolveForm(ZStarFileManager* source, const ZStarSpec* holder)
{
    ZIForm* form = ZFormLoader::Instance()->LoadForm(MakeSpec(holder), source);
    if (form && m_pCustomization)
        form->ApplyCustomization(m_pCustomization);
    return form;
}

CObject* ZFormLink::Resolve(ZStarFileManager* source, CRuntimeClass*, const ZStarSpec* holder)
{
    return ResolveForm(source, holder);
}

void ZFormLink::Serialize(CArchive& ar)
{
    ZObjectLink::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pCustomization);
        return;
    }
    // Dropped before reading, so a read that throws leaves the link without a stale customization.
    SetCustomization(nullptr);
    ZCustomizeForm* customization = nullptr;
    ar >> customization;
    SetCustomization(customization);
}
