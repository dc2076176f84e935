#pragma once

#include <QByteArray>

class RuntimeObject;

// A named link from one runtime twin to another (or to none).
class RuntimeLink
{
public:
    RuntimeLink(RuntimeObject* owner, const QByteArray& name)
        : mOwner(owner)
        , mName(name)
    {
    }

    const QByteArray& name() const { return mName; }
    RuntimeObject* owner() const { return mOwner; }
    RuntimeObject* target() const { return mTarget; }
    // Points the link at another twin and re-evaluates the owner's validity.
    void setTarget(RuntimeObject* target);

private:
    RuntimeObject* mOwner;
    QByteArray mName;
    RuntimeObject* mTarget = nullptr;
};
