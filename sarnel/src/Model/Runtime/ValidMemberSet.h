#pragma once

#include <QByteArray>
#include <QSet>

class RuntimeObject;
struct QMetaObject;

// A runtime twin's to-many link to other twins. The owner hears of a target through one of
// two of its slots, each taking a pointer to the target class: the add slot while both are
// valid, the remove slot otherwise. Targets keep the sets that point at them, so that their
// later validity changes (and their end) reach the owner.
class ValidMemberSet
{
public:
    // The slots are found by signature, e.g. "addValidStrip(RuntimeStrip*)", in the class
    // that declares them; the target class names the argument's type.
    ValidMemberSet(RuntimeObject* owner, const QMetaObject& slotClass, const char* addSlot,
        const char* removeSlot, const char* targetClass);
    ~ValidMemberSet();
    ValidMemberSet(const ValidMemberSet&) = delete;
    ValidMemberSet& operator=(const ValidMemberSet&) = delete;

    RuntimeObject* owner() const { return mOwner; }
    const QSet<RuntimeObject*>& targets() const { return mTargets; }
    bool contains(RuntimeObject* target) const { return mTargets.contains(target); }
    bool hasSlots() const { return mAddSlot >= 0 && mRemoveSlot >= 0; }

    void add(RuntimeObject* target);
    void remove(RuntimeObject* target);
    // Calls the remove slot when the target or the owner is not valid or `removed` is set,
    // the add slot otherwise.
    void notifyOwner(RuntimeObject* target, bool removed);

private:
    RuntimeObject* mOwner;
    QSet<RuntimeObject*> mTargets;
    int mAddSlot = -1;
    int mRemoveSlot = -1;
    QByteArray mArgumentType;
};
