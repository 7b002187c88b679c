// Run-time classes of the named collections and their archive forms.
#include "platform/afx/Collections.h"

// Registers the run-time classes of the named collections and moves the serial ones to and from an
// archive. Both directions go through one template for arrays and one for lists, which use the
// same layout: a count, then the elements in order. Loading replaces the old contents, and an
// exception partway leaves the elements read so far in the collection.
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace {

// Collections grow as their elements are really read: a stored count is never an allocation
// size, so a false count ends in an end-of-data exception, not a huge block.
template <class ARRAY, class ELEMENT>
void SerializeArray(ARRAY& array, CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(array.GetSize()));
        for (int i = 0; i < array.GetSize(); ++i)
            ar << array.ElementAt(i);
        return;
    }
    DWORD count = ar.ReadCount();
    // Array indices are int, so a count above 0x7FFFFFFF could not be addressed. The test comes
    // before RemoveAll, so a refused count leaves the old elements in place.
    if (count > 0x7FFFFFFFu)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // For CObArray this drops the pointers only; the objects they point to are not deleted.
    array.RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        // A fresh, value-initialised element each time, so nothing carries over from the one read
        // before.
        ELEMENT element{};
        ar >> element;
        array.Add(element);
    }
}

template <class LIST, class ELEMENT>
void SerializeList(LIST& list, CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(list.GetCount()));
        // GetNext moves pos on as it returns the element, so the loop needs no step of its own and
        // an empty list writes just its count.
        for (POSITION pos = list.GetHeadPosition(); pos;)
            ar << list.GetNext(pos);
        return;
    }
    DWORD count = ar.ReadCount();
    list.RemoveAll();
    for (DWORD i = 0; i < count; ++i) {
        ELEMENT element{};
        ar >> element;
        list.AddTail(element);
    }
}

}  // namespace

void CObArray::Serialize(CArchive& ar) { SerializeArray<CObArray, CObject*>(*this, ar); }
void CStringArray::Serialize(CArchive& ar) { SerializeArray<CStringArray, CString>(*this, ar); }
void CDWordArray::Serialize(CArchive& ar) { SerializeArray<CDWordArray, DWORD>(*this, ar); }
void CWordArray::Serialize(CArchive& ar) { SerializeArray<CWordArray, WORD>(*this, ar); }
void CByteArray::Serialize(CArchive& ar) { SerializeArray<CByteArray, BYTE>(*this, ar); }
void CObList::Serialize(CArchive& ar) { SerializeList<CObList, CObject*>(*this, ar); }
void CStringList::Serialize(CArchive& ar) { SerializeList<CStringList, CString>(*this, ar); }
