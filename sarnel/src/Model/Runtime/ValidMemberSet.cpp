/*
 * Links one owner twin to many targets and turns their validity into calls on two of the owner's
 * slots, looked up once by signature and then invoked by index. The constructor registers the set
 * with the owner and each added target gets a back reference, except the owner itself; the
 * destructor undoes both.
 */
#include "ValidMemberSet.h"

#include "RuntimeObject.h"

#include <QMetaMethod>

ValidMemberSet::ValidMemberSet(RuntimeObject* owner, const QMetaObject& slotClass, const char* addSlot,
    const char* removeSlot, const char* targetClass)
    : mOwner(owner)
    , mAddSlot(slotClass.indexOfMethod(QMetaObject::normalizedSignature(addSlot).constData()))
    , mRemoveSlot(slotClass.indexOfMethod(QMetaObject::normalizedSignature(removeSlot).constData()))
    , mArgumentType(QByteArray(targetClass) + '*')
{
    if (!hasSlots())
        qWarning("ValidMemberSet: %s has no slot %s or %s", slotClass.className(), addSlot, removeSlot);
    mOwner->addOwnLinkSet(this);
}

ValidMemberSet::~ValidMemberSet()
{
    mOwner->removeOwnLinkSet(this);
    for (RuntimeObject* target : qAsConst(mTargets)) {
        if (target != mOwner)
            target->removeBackReference(this);
    }
}

void ValidMemberSet::add(RuntimeObject* target)
{
    if (!target)
        return;
    mTargets.insert(target);
    if (target != mOwner)
        target->addBackReference(this);
    if (mOwner->isValid() && target->isValid())
        notifyOwner(target, false);
}

void ValidMemberSet::remove(RuntimeObject* target)
{
    if (!target)
        return;
    if (target != mOwner)
        target->removeBackReference(this);
    // The target leaves the set before the owner is told, so a slot that reads targets() no longer
    // finds it.
    mTargets.remove(target);
    if (mOwner->isValid() && target->isValid())
        notifyOwner(target, true);
}

void ValidMemberSet::notifyOwner(RuntimeObject* target, bool removed)
{
    const bool adding = !removed && target->isValid() && mOwner->isValid();
    const int index = adding ? mAddSlot : mRemoveSlot;
    if (index < 0)
        return;
    // The meta-call takes the address of the pointer, not the pointer itself.
    void* pointer = target;
    mOwner->metaObject()->method(index).invoke(
        mOwner, Qt::DirectConnection, QGenericArgument(mArgumentType.constData(), &pointer));
}
