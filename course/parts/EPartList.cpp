// EPartList: ordered insertion, counting, the position cache and deletion of the parts.
#include "course/parts/EPartList.h"

#include "course/parts/EPartArea.h"

// Keeps the owned parts in order as they are inserted, counts objects and areas, and remembers
// their first and last nodes. Adding a part by either route goes through Added, which updates the
// counts and clears the cached nodes, so CachePositions has to run again once the adding is done.
// InsertOrdered relies on the list being in order already; AddTail does not check it.
EPartList::~EPartList() { DeleteAll(); }

POSITION EPartList::InsertOrdered(EPart* part)
{
    if (!part)
        AfxThrowInvalidArgException();
    const WORD type = part->GetType();
    POSITION candidate = nullptr;
    if (!IsEmpty()) {
        // In descending order the tail has the smallest type, so a type no larger belongs behind
        // it without a walk.
        if (type <= GetPart(GetTailPosition())->GetType()) {
            candidate = GetTailPosition();
        } else {
            // The last node, from the head, whose type is at least the new one.
            for (POSITION pos = GetHeadPosition(); pos;) {
                POSITION here = pos;
                if (GetNextPart(pos)->GetType() < type)
                    break;
                candidate = here;
            }
        }
    }
    if (type == EPart::kTypeArea && candidate) {
        const signed char layer = static_cast<EPartArea*>(part)->m_nLayer;
        // A new area goes before the areas of its own and of higher layers.
        while (candidate) {
            // Adding layer 3 to areas 1, 3, 5 steps back over 5 and 3 and stops at 1, giving 1,
            // new 3, old 3, 5. Stepping off the head leaves null, and the part becomes the new
            // head.
            const EPart* there = GetPart(candidate);
            if (there->GetType() != EPart::kTypeArea || static_cast<const EPartArea*>(there)->m_nLayer < layer)
                break;
            POSITION prev = candidate;
            GetPrev(prev);
            candidate = prev;
        }
    }
    POSITION pos = candidate ? InsertAfter(candidate, part) : AddHead(part);
    Added(part);
    return pos;
}

POSITION EPartList::AddTail(EPart* part)
{
    if (!part)
        AfxThrowInvalidArgException();
    POSITION pos = CPtrList::AddTail(part);
    Added(part);
    return pos;
}

void EPartList::Added(const EPart* part)
{
    if (part->GetType() == EPart::kTypeObject2D)
        ++m_nObjects;
    else if (part->GetType() == EPart::kTypeArea)
        ++m_nAreas;
    ClearCache();
}

void EPartList::ClearCache()
{
    m_bCacheValid = 0;
    m_posFirstArea = m_posLastArea = m_posFirstObject = m_posLastObject = nullptr;
}

void EPartList::CachePositions()
{
    ClearCache();
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION here = pos;
        const WORD type = GetNextPart(pos)->GetType();
        if (type == EPart::kTypeArea) {
            if (!m_posFirstArea)
                m_posFirstArea = here;
            m_posLastArea = here;
        } else if (type == EPart::kTypeObject2D) {
            if (!m_posFirstObject)
                m_posFirstObject = here;
            m_posLastObject = here;
        }
    }
    m_bCacheValid = 1;
}

void EPartList::DeleteAll()
{
    // The parts are deleted first because RemoveAll frees only the list's nodes.
    for (POSITION pos = GetHeadPosition(); pos;)
        delete GetNextPart(pos);
    RemoveAll();
    m_nObjects = 0;
    m_nAreas = 0;
    ClearCache();
}
