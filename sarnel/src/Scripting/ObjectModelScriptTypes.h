#pragma once

#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "TrackedSmartPtr.h"

#include <QMetaType>
#include <QScriptValue>
#include <QStringList>

class ManagedObjectDataSet;
class QScriptContext;
class QScriptEngine;

Q_DECLARE_METATYPE(TrackedSmartPtr<ManagedObject>)
Q_DECLARE_METATYPE(TrackedSmartPtr<ManagedProperty>)
Q_DECLARE_METATYPE(TrackedSmartPtr<ManagedRelationship>)
Q_DECLARE_METATYPE(ManagedProperty*)
Q_DECLARE_METATYPE(ManagedRelationship*)

// The trackers of one wrapper kind, one per foreign data set; resetting a tracker releases the
// objects that the wrappers of that data set keep alive.
template <typename Member> class TrackerTable
{
public:
    using Pointer = TrackedSmartPtr<Member>;

    ~TrackerTable()
    {
        for (auto it = mTrackers.begin(); it != mTrackers.end(); ++it)
            resetAll(*it);
    }
    typename Pointer::Tracker* trackerFor(ManagedObjectDataSet* dataSet) { return &mTrackers[dataSet]; }
    void release(ManagedObjectDataSet* dataSet)
    {
        auto it = mTrackers.find(dataSet);
        if (it == mTrackers.end())
            return;
        resetAll(*it);
        mTrackers.erase(it);
    }

private:
    static void resetAll(typename Pointer::Tracker& tracker)
    {
        // Each reset may release the last reference of an object; the set is left alone meanwhile.
        const QList<const void*> members = tracker.values();
        for (const void* member : members)
            const_cast<Pointer*>(static_cast<const Pointer*>(member))->resetByTracker();
    }

    QHash<ManagedObjectDataSet*, typename Pointer::Tracker> mTrackers;
};

// The target of a wrapper of the kind; null for any other value and after a reset.
template <typename Member> Member* trackedTarget(const QScriptValue& wrapper)
{
    const QScriptValue data = wrapper.data();
    if (!data.isVariant())
        return nullptr;
    const QVariant variant = data.toVariant();
    if (variant.userType() != qMetaTypeId<TrackedSmartPtr<Member>>())
        return nullptr;
    return static_cast<const TrackedSmartPtr<Member>*>(variant.constData())->data();
}

// The argument check of the native methods of the wrappers: `this` must unwrap, and the number
// of arguments must match the names (those ending in "(optional)" may be left out).
bool checkScriptCall(QScriptContext* context, bool validThis, const char* method, const QStringList& argumentNames);
