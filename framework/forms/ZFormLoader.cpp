// The form loader: loading forms and worlds through a star-file registry, and the override step.
#include "framework/forms/ZFormLoader.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/storage/ZStarFileManager.h"
#include "foundation/storage/ZStarSpec.h"
#include "framework/forms/ZIForm.h"
#include "framework/worlds/ZIWorld.h"
#include "platform/afx/Exceptions.h"
#include "platform/storage/COleException.h"

namespace {

ZFormLoader* g_loader = nullptr;

// A new object of the class named by the form's override, when that class derives from
// `base` and can create objects; none otherwise.
CObject* MakeOverride(ZIForm* form, CRuntimeClass* base)
{
    const CString name = form->GetClassOverride();
    if (name.IsEmpty())
        return nullptr;
    CRuntimeClass* cls = TKX_LookupRuntimeClass(name);
    if (!cls || !cls->IsDerivedFrom(base))
        return nullptr;
    return cls->CreateObject();
}

}  // namespace

ZFormLoader* ZFormLoader::Instance()
{
    if (!g_loader)
        g_loader = new ZFormLoader;
    return g_loader;
}

void ZFormLoader::Release()
{
    delete g_loader;
    g_loader = nullptr;
}

ZIForm* ZFormLoader::LoadForm(const ZStarSpec& spec, ZStarFileManager* source)
{
    if (!source)
        source = TKX_GetStarFileManager();
    if (!source)
        return nullptr;
    CObject* object = nullptr;
    try {
        // Any stored class is read, so that an object that is not a form is told apart from
        // a record that cannot be read.
        object = source->LoadObject(spec, nullptr);
    } catch (CFileException* e) {  // no such stream
        e->Delete();
        return nullptr;
    } catch (COleException* e) {  // no such storage
        e->Delete();
        return nullptr;
    }
    if (!object)
        return nullptr;
    if (!object->IsKindOf(RUNTIME_CLASS(ZIForm))) {
        delete object;
        return nullptr;
    }
    auto* form = static_cast<ZIForm*>(object);
    if (CObject* replacement = MakeOverride(form, RUNTIME_CLASS(ZIForm))) {
        auto* other = static_cast<ZIForm*>(replacement);
        try {
            other->Assign(form);
        } catch (...) {
            delete other;
            delete form;
            throw;
        }
        delete form;
        return other;
    }
    return form;
}

ZIWorld* ZFormLoader::LoadWorldObject(const CString& name, ZStarFileManager* source)
{
    ZStarSpec spec;
    spec.m_nKind = ZStarSpec::kindStream;
    spec.m_strStorage = "Worlds";
    spec.m_strName = name;
    ZIForm* form = LoadForm(spec, source);
    if (form && !form->IsKindOf(RUNTIME_CLASS(ZIWorld))) {
        delete form;
        return nullptr;
    }
    return static_cast<ZIWorld*>(form);
}

ZIWorld* ZFormLoader::LoadWorld(const CString& name, ZStarFileManager* source)
{
    ZIWorld* world = LoadWorldObject(name, source);
    if (!world)
        return nullptr;
    if (CObject* replacement = MakeOverride(world, RUNTIME_CLASS(ZIWorld))) {
        auto* other = static_cast<ZIWorld*>(replacement);
        *other = *world;
        delete world;
        return other;
    }
    return world;
}

BOOL ZFormLoader::LoadWorldInto(ZIWorld* world, const CString& name, ZStarFileManager* source)
{
    ZIWorld* loaded = LoadWorldObject(name, source);
    if (!loaded)
        return FALSE;
    if (world)
        *world = *loaded;
    delete loaded;
    return TRUE;
}
