// ZOrderedArray: reordering and lookup over the framework's object array.
#include "foundation/log/ZOrderedArray.h"

// Finds and rearranges object pointers by identity. The calls that take an object turn it into an
// index with IndexOf, then leave the shifting to Move, or the removal to the base class's
// RemoveAt. An absent object gives index -1 and the array stays as it is. DeleteAll is the one
// call here that destroys objects; the others only change the pointers' places.
void ZOrderedArray::DeleteAll()
{
    // An object that stands in the array more than once is deleted once: its later places are
    // cleared before it goes.
    for (int i = 0; i < static_cast<int>(GetSize()); ++i) {
        CObject* object = GetAt(i);
        if (!object)
            continue;
        // Starting at i clears the current slot as well. With X, Y, X the first pass leaves null,
        // Y, null, so the third slot is skipped.
        for (int j = i; j < static_cast<int>(GetSize()); ++j)
            if (GetAt(j) == object)
                SetAt(j, nullptr);
        delete object;
    }
    SetSize(0);
}

int ZOrderedArray::IndexOf(const CObject* object) const
{
    for (int i = 0; i < static_cast<int>(GetSize()); ++i)
        if (GetAt(i) == object)
            return i;
    return -1;
}

BOOL ZOrderedArray::Contains(const CObject* object) const { return IndexOf(object) != -1; }

BOOL ZOrderedArray::Remove(CObject* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return FALSE;
    RemoveAt(index);
    return TRUE;
}

void ZOrderedArray::MoveToFront(CObject* object)
{
    const int index = IndexOf(object);
    if (index > 0)
        Move(index, 0);
}

void ZOrderedArray::MoveToBack(CObject* object)
{
    const int index = IndexOf(object);
    // On an empty array last is -1 and so is the index, and the guard below fails.
    const int last = static_cast<int>(GetSize()) - 1;
    if (index >= 0 && index < last)
        Move(index, last);
}

void ZOrderedArray::MoveBack(CObject* object)
{
    const int index = IndexOf(object);
    if (index > 0)
        Move(index, index - 1);
}

void ZOrderedArray::MoveForward(CObject* object)
{
    const int index = IndexOf(object);
    const int last = static_cast<int>(GetSize()) - 1;
    if (index >= 0 && index < last)
        Move(index, index + 1);
}

void ZOrderedArray::MoveTo(CObject* object, int position)
{
    const int index = IndexOf(object);
    if (index >= 0)
        Move(index, position);
}

void ZOrderedArray::Move(int from, int to)
{
    const int size = static_cast<int>(GetSize());
    if (from == to || from < 0 || to < 0 || from >= size || to >= size)
        return;
    // Kept aside because the shift overwrites its slot: moving 0 to 2 in X, Y, Z gives Y, Z, Z,
    // and the last store makes it Y, Z, X.
    CObject* object = GetAt(from);
    if (from < to)
        for (int i = from; i < to; ++i)
            SetAt(i, GetAt(i + 1));
    else
        for (int i = from; i > to; --i)
            SetAt(i, GetAt(i - 1));
    SetAt(to, object);
}
