// ZOrderedArray: an array of object pointers that callers reorder (to front, to back, one
// step either way, to a position), with linear lookup and delete-all.
#pragma once

#include "platform/afx/Collections.h"

class ZOrderedArray : public CObArray {
public:
    ZOrderedArray() = default;
    ~ZOrderedArray() override = default;

    // Deletes every non-null element, then empties the array.
    virtual void DeleteAll();
    // The index of the first element that is `object`, or -1.
    virtual int IndexOf(const CObject* object) const;
    virtual BOOL Contains(const CObject* object) const;
    // Takes the element out without deleting it; FALSE when it is not in the array.
    virtual BOOL Remove(CObject* object);
    virtual void MoveToFront(CObject* object);
    virtual void MoveToBack(CObject* object);
    // One place towards the front / towards the back.
    virtual void MoveBack(CObject* object);
    virtual void MoveForward(CObject* object);
    // To `position`; nothing when the object is absent or the position lies outside the array.
    virtual void MoveTo(CObject* object, int position);
    // Takes the element at `from` out and puts it at `to`, shifting those between by one;
    // nothing when either index lies outside the array.
    virtual void Move(int from, int to);
};
