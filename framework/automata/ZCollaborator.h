// ZCollaborator: the first class of the framework's chain, a two-way subject/observer link to
// other collaborators with a simple notification.
#pragma once

#include "foundation/core/ZCmdTargetBase.h"

class ZOrderedArray;

class ZCollaborator : public ZCmdTargetBase {
    DECLARE_DYNCREATE(ZCollaborator)
public:
    ZCollaborator() = default;
    // Keeps the links symmetric: observers forget this subject, subjects this observer.
    ~ZCollaborator() override;
    ZCollaborator(const ZCollaborator&) = delete;
    ZCollaborator& operator=(const ZCollaborator&) = delete;

    // This collaborator starts observing `other` (not null).
    virtual void Subscribe(ZCollaborator* other);
    // Ends one observation of `other` (null: only this side forgets it).
    virtual void Unsubscribe(ZCollaborator* other);
    // OnNotify(this, code, param) on every observer, first to last; a null param is replaced
    // by the address of a zero word that lives for the call.
    virtual void Notify(DWORD code, void* param);
    // Empty here; observers override it.
    virtual void OnNotify(ZCollaborator* sender, DWORD code, void* param);
    // Appends (duplicates allowed: a collaborator added twice is notified twice).
    virtual void AddObserver(ZCollaborator* collaborator);
    // Removes the first occurrence; an emptied array is deleted.
    virtual void RemoveObserver(ZCollaborator* collaborator);
    virtual void AddSubject(ZCollaborator* collaborator);
    virtual void RemoveSubject(ZCollaborator* collaborator);

    // The arrays, null until their first entry (they hold plain pointers, owning none).
    ZOrderedArray* GetSubjects() const { return m_pSubjects; }
    ZOrderedArray* GetObservers() const { return m_pObservers; }

protected:
    ZOrderedArray* m_pSubjects = nullptr;
    ZOrderedArray* m_pObservers = nullptr;
};
