#pragma once

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "TrackedSmartPtr.h"

#include <QMetaType>
#include <QScriptEngine>
#include <QScriptValue>
#include <QStringList>

class ManagedObjectDataSet;
class QScriptContext;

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

// What the three wrapper kinds share: the prototype of each engine, the engine's conversions of
// the pointer type, and making and reading a wrapper.
template <typename Member, typename Prototype> struct WrapperKind
{
    static QHash<QScriptEngine*, Prototype*>& prototypes()
    {
        static QHash<QScriptEngine*, Prototype*> table;
        return table;
    }
    static QScriptValue toScript(QScriptEngine* engine, Member* const& member)
    {
        Prototype* prototype = prototypes().value(engine);
        return prototype ? prototype->wrap(member) : QScriptValue(QScriptValue::NullValue);
    }
    static void fromScript(const QScriptValue& value, Member*& member) { member = unwrap(value); }
    static void install(QScriptEngine* engine, Prototype* prototype)
    {
        qScriptRegisterMetaType<Member*>(engine, toScript, fromScript);
        prototypes().insert(engine, prototype);
    }
    static Member* unwrap(const QScriptValue& value)
    {
        return dynamic_cast<Prototype*>(value.scriptClass()) ? trackedTarget<Member>(value) : nullptr;
    }
    // A new wrapper of the member; tracked unless its object belongs to the environment's own data set.
    static QScriptValue wrap(Prototype* prototype, Member* member, ManagedObjectDataSet* ownDataSet, TrackerTable<Member>& trackers)
    {
        if (!member)
            return QScriptValue(QScriptValue::NullValue);
        ManagedObject* owner = trackedOwner(member);
        ManagedObjectDataSet* dataSet = owner ? owner->dataSet() : nullptr;
        auto* tracker = dataSet == ownDataSet ? nullptr : trackers.trackerFor(dataSet);
        QScriptEngine* engine = prototype->engine();
        return engine->newObject(prototype, engine->newVariant(QVariant::fromValue(TrackedSmartPtr<Member>(member, tracker))));
    }
};

// The argument check of the native methods of the wrappers: `this` must unwrap, and the number
// of arguments must match the names (those ending in "(optional)" may be left out).
bool checkScriptCall(QScriptContext* context, bool validThis, const char* method, const QStringList& argumentNames);
