#include "RuntimeObject.h"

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

RuntimeObject::~RuntimeObject() = default;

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
    mValid = mValidityValue.isValid() && mValidityValue.toBool();
}
