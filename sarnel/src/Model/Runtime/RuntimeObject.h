#pragma once

#include "RuntimeLink.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <QVariant>

#include <map>
#include <memory>

// The runtime twin of an authoring object: it mirrors the object's properties and links
// into the runtime's editable model while it is valid. This base keeps the links and the
// validity; it creates no runtime counterpart yet.
class RuntimeLinkSet;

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
    // Re-evaluates the validity; a change reaches the owners of the link sets that hold this
    // twin and the targets of this twin's own link sets.
    void updateValidity();

    // Kept by RuntimeLinkSet: the sets this twin owns and the sets that hold it.
    void addOwnLinkSet(RuntimeLinkSet* set) { mOwnLinkSets.insert(set); }
    void removeOwnLinkSet(RuntimeLinkSet* set) { mOwnLinkSets.remove(set); }
    void addBackReference(RuntimeLinkSet* set) { mBackReferences.insert(set); }
    void removeBackReference(RuntimeLinkSet* set) { mBackReferences.remove(set); }
    const QSet<RuntimeLinkSet*>& backReferences() const { return mBackReferences; }

private:
    QUuid mId;
    QObject* mOwner;
    std::map<QByteArray, std::unique_ptr<RuntimeLink>> mLinks;
    QVariant mValidityValue;
    bool mValid = false;
    QSet<RuntimeLinkSet*> mOwnLinkSets;
    QSet<RuntimeLinkSet*> mBackReferences;
};
