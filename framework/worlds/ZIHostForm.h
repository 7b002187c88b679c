// ZIHostForm: a form with a picture (a star spec naming a stored cel spec) that places its
// children relative to its own origin once its subtree is loaded.
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "framework/forms/ZIForm.h"

class ZCel;
class ZCelSpec;

class ZIHostForm : public ZIForm {
    DECLARE_SERIAL(ZIHostForm)
public:
    ZIHostForm() = default;
    ~ZIHostForm() override = default;

    virtual void SetPictureSpec(const ZStarSpec& spec);
    virtual ZStarSpec* GetPictureSpec();
    // The cel of the picture spec's cel spec, made cached through the cel factory (give it
    // back with ZCelFactory::Release); none when no cel spec can be loaded.
    virtual ZCel* LoadPicture();
    virtual BOOL IsWorld();

    // The children from the last to the first; else this form when focusable.
    ZIForm* FindFocusForm() override;
    void LoadChildren() override;
    // The children's own subtrees, then every child moved by this form's origin: children are
    // stored relative to their host.
    void LoadGrandChildren() override;
    // The form's record, then a version word and the picture spec's record.
    void Serialize(CArchive& ar) override;

    // The form part and the picture spec of the other host.
    void AssignHost(const ZIHostForm& other);

    // The cel spec named by `spec` through the form's source; none when it cannot be loaded.
    ZCelSpec* LoadCelSpec(const ZStarSpec& spec);

protected:
    ZStarSpec m_pictureSpec;
};
