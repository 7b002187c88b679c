// ZCollaborator: subjects and observers kept in two lazily made arrays, and notification.
#include "framework/automata/ZCollaborator.h"

#include "foundation/log/ZOrderedArray.h"

IMPLEMENT_DYNCREATE(ZCollaborator, CCmdTarget)

namespace {

void Append(ZOrderedArray*& array, ZCollaborator* c)
{
    if (!array)
        array = new ZOrderedArray;
    array->Add(c);
}

void RemoveFirst(ZOrderedArray*& array, ZCollaborator* c)
{
    if (!array)
        return;
    array->Remove(c);
    if (array->GetSize() == 0) {
        delete array;
        array = nullptr;
    }
}

}  // namespace

ZCollaborator::~ZCollaborator()
{
    // Each step may delete the array it walks once it runs empty, so it is re-read every time.
    while (m_pObservers && m_pObservers->GetSize() > 0) {
        auto* observer = static_cast<ZCollaborator*>(m_pObservers->GetAt(0));
        m_pObservers->RemoveAt(0);
        if (observer)
            observer->RemoveSubject(this);
    }
    delete m_pObservers;
    m_pObservers = nullptr;
    while (m_pSubjects && m_pSubjects->GetSize() > 0) {
        auto* subject = static_cast<ZCollaborator*>(m_pSubjects->GetAt(0));
        m_pSubjects->RemoveAt(0);
        if (subject)
            subject->RemoveObserver(this);
    }
    delete m_pSubjects;
    m_pSubjects = nullptr;
}

void ZCollaborator::Subscribe(ZCollaborator* other)
{
    ASSERT(other);
    if (!other)
        return;
    AddSubject(other);
    other->AddObserver(this);
}

void ZCollaborator::Unsubscribe(ZCollaborator* other)
{
    RemoveSubject(other);
    if (other)
        other->RemoveObserver(this);
}

void ZCollaborator::Notify(DWORD code, void* param)
{
    if (!m_pObservers)
        return;
    DWORD zero = 0;
    if (!param)
        param = &zero;
    // The count is read again before each step: an observer may unsubscribe meanwhile.
    for (int i = 0; m_pObservers && i < m_pObservers->GetSize(); ++i)
        static_cast<ZCollaborator*>(m_pObservers->GetAt(i))->OnNotify(this, code, param);
}

void ZCollaborator::OnNotify(ZCollaborator*, DWORD, void*) {}

void ZCollaborator::AddObserver(ZCollaborator* collaborator) { Append(m_pObservers, collaborator); }
void ZCollaborator::RemoveObserver(ZCollaborator* collaborator) { RemoveFirst(m_pObservers, collaborator); }
void ZCollaborator::AddSubject(ZCollaborator* collaborator) { Append(m_pSubjects, collaborator); }
void ZCollaborator::RemoveSubject(ZCollaborator* collaborator) { RemoveFirst(m_pSubjects, collaborator); }
