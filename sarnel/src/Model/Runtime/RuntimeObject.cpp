#include "RuntimeObject.h"

#include "RuntimeLinkSet.h"

void RuntimeLink::setTarget(RuntimeObject* target)
{
    mTarget = target;
    if (mOwner)
        mOwner->updateValidity();
}

RuntimeObject::RuntimeObject(const QUuid& id, QObject* owner)
    : mId(id)
    , mOwner(owner)
{
}

RuntimeObject::~RuntimeObject()
{
    // Owners still holding this twin drop it now rather than keep a dangling target.
    const QSet<RuntimeLinkSet*> holders = mBackReferences;
    for (RuntimeLinkSet* set : holders)
        set->remove(this);
}

RuntimeLink* RuntimeObject::link(const QByteArray& name)
{
    std::unique_ptr<RuntimeLink>& entry = mLinks[name];
    if (!entry)
        entry = std::make_unique<RuntimeLink>(this, name);
    return entry.get();
}

RuntimeObject* RuntimeObject::linkTarget(const QByteArray& name) const
{
    auto it = mLinks.find(name);
    return it == mLinks.end() ? nullptr : it->second->target();
}

void RuntimeObject::setValidity(const QVariant& value)
{
    mValidityValue = value;
    updateValidity();
}

// Without a runtime behind it a twin counts as valid once its validity value says so.
void RuntimeObject::updateValidity()
{
    const bool valid = mValidityValue.isValid() && mValidityValue.toBool();
    if (valid == mValid)
        return;
    mValid = valid;
    const QSet<RuntimeLinkSet*> holders = mBackReferences;
    for (RuntimeLinkSet* set : holders)
        set->notifyOwner(this, false);
    const QSet<RuntimeLinkSet*> own = mOwnLinkSets;
    for (RuntimeLinkSet* set : own) {
        const QSet<RuntimeObject*> targets = set->targets();
        for (RuntimeObject* target : targets) {
            if (target->isValid())
                set->notifyOwner(target, false);
        }
    }
}
