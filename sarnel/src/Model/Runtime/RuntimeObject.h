#pragma once

#include "RuntimeLink.h"

#include <QObject>
#include <QUuid>
#include <QVariant>

#include <map>
#include <memory>

// The runtime twin of an authoring object: it mirrors the object's properties and links
// into the runtime's editable model while it is valid. This base keeps the links and the
// validity; it creates no runtime counterpart yet.
class RuntimeObject : public QObject
{
    Q_OBJECT
public:
    RuntimeObject(const QUuid& id, QObject* owner);
    ~RuntimeObject() override;

    const QUuid& id() const { return mId; }
    QObject* owner() const { return mOwner; }

    // The named link, created on first use.
    RuntimeLink* link(const QByteArray& name);
    RuntimeObject* linkTarget(const QByteArray& name) const;

    QVariant validityValue() const { return mValidityValue; }
    // Overrides the cached validity value and re-evaluates the validity.
    void setValidity(const QVariant& value);
    bool isValid() const { return mValid; }
    void updateValidity();

private:
    QUuid mId;
    QObject* mOwner;
    std::map<QByteArray, std::unique_ptr<RuntimeLink>> mLinks;
    QVariant mValidityValue;
    bool mValid = false;
};
