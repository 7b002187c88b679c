// EPartList: the part list of a hole, which owns its parts and keeps them in a fixed order
// (descending type; areas by ascending layer), with counts and cached positions.
#pragma once

#include "platform/afx/Collections.h"

class EPart;

class EPartList : public CPtrList {
public:
    EPartList() : CPtrList(10) {}
    // Deletes the parts it still holds.
    ~EPartList() override;

    // Inserts by the order rule: after the last part of a type at least as large, and an area
    // before the areas of its own or a higher layer. Takes ownership.
    POSITION InsertOrdered(EPart* part);
    // Appends (a reader that meets the parts already in order). Takes ownership.
    POSITION AddTail(EPart* part);
    // Finds the first and last area and the first and last placed object.
    void CachePositions();
    // Deletes every part, empties the list, zeroes the counts and clears the cache.
    virtual void DeleteAll();

    EPart* GetPart(POSITION pos) const { return static_cast<EPart*>(GetAt(pos)); }
    EPart* GetNextPart(POSITION& pos) const { return static_cast<EPart*>(GetNext(pos)); }

    BOOL IsCacheValid() const { return m_bCacheValid != 0; }
    DWORD GetObjectCount() const { return m_nObjects; }
    DWORD GetAreaCount() const { return m_nAreas; }
    POSITION GetFirstArea() const { return m_posFirstArea; }
    POSITION GetLastArea() const { return m_posLastArea; }
    POSITION GetFirstObject() const { return m_posFirstObject; }
    POSITION GetLastObject() const { return m_posLastObject; }

private:
    // Counts a new part and clears the cache.
    void Added(const EPart* part);
    void ClearCache();

    BYTE m_bCacheValid = 0;
    DWORD m_nObjects = 0;  // placed objects (type 4) added
    DWORD m_nAreas = 0;    // areas (type 8) added
    POSITION m_posFirstArea = nullptr;
    POSITION m_posLastArea = nullptr;
    POSITION m_posFirstObject = nullptr;
    POSITION m_posLastObject = nullptr;
};
