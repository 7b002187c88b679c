// EPartFactory: the singleton and the table of part types.
#include "course/parts/EPartFactory.h"

#include "course/parts/EPartArea.h"
#include "course/parts/EPartHole.h"
#include "course/parts/EPartObject2D.h"
#include "course/parts/EPartPoint.h"
#include "course/parts/EPartSound.h"
#include "course/info/EPartCourseInfo.h"

// Keeps one shared factory, made on the first GetInstance and again after a ReleaseInstance, that
// turns a part type code into a new part.
EPartFactory* EPartFactory::s_pInstance = nullptr;

EPartFactory* EPartFactory::GetInstance()
{
    if (!s_pInstance)
        s_pInstance = new EPartFactory;
    return s_pInstance;
}

void EPartFactory::ReleaseInstance()
{
    delete s_pInstance;
    // Without the null, GetInstance would hand out the deleted factory.
    s_pInstance = nullptr;
}

EPartFactory::~EPartFactory() = default;

EPart* EPartFactory::CreatePart(WORD type)
{
    switch (type) {
    case EPart::kTypeSound:
        return new EPartSound;
    case EPart::kTypePoint:
        return new EPartPoint;
    case EPart::kTypeObject2D:
        return new EPartObject2D;
    case EPart::kTypeArea:
        return new EPartArea;
    case EPart::kTypeHole:
        return new EPartHole;
    case EPart::kTypeCourseInfo:
        return new EPartCourseInfo;
    // Codes are compared whole, so 3 (1 + 2) gives null just as 0 and 32 do; callers must test for
    // it.
    default:
        return nullptr;
    }
}
