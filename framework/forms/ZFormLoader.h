// ZFormLoader: the process-wide service that turns a star-file reference into a live form,
// honouring the form's class-override name; worlds are found by name in "Worlds".
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZIForm;
class ZIWorld;
class ZStarFileManager;
class ZStarSpec;

class ZFormLoader : public CObject {
public:
    // The instance, made on the first call.
    static ZFormLoader* Instance();
    // Deletes the instance when there is one; a second call does nothing.
    static void Release();

    // Every operation returns a new object owned by the caller, or none; a source of none
    // means the default star-file registry.

    // The form stored at the spec, replaced by a new object of its class-override class when
    // that names a form class that can be created (only the form part is carried over). A
    // missing stream or storage, an empty stream and an object that is not a form give none;
    // exceptions while reading a form's record pass to the caller.
    virtual ZIForm* LoadForm(const ZStarSpec& spec, ZStarFileManager* source);
    // The form of "Worlds/<name>" in the default star file, when it is a world.
    virtual ZIWorld* LoadWorldObject(const CString& name, ZStarFileManager* source);
    // LoadWorldObject, then replaced by its override class when that is a world class (the
    // world assignment carries the host part, palette spec and colour depth over).
    virtual ZIWorld* LoadWorld(const CString& name, ZStarFileManager* source);
    // Assigns the named world into `world` with the world assignment; FALSE when none loads.
    virtual BOOL LoadWorldInto(ZIWorld* world, const CString& name, ZStarFileManager* source);

protected:
    ZFormLoader() = default;
    ~ZFormLoader() override = default;
};
