#include "PropertyDescriptorSet.h"

#include "Model/PropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "SchemaNameMatch.h"

#include <QPair>
#include <QVector>

#include <mutex>

namespace {

void addTo(QList<QByteArray>& names, QHash<QByteArray, PropertyDescriptor*>& descriptors,
    const QByteArray& name, PropertyDescriptor* descriptor)
{
    // The list holds every name of the table but "name", so a name new to the table is new
    // to the list too; one hash insert tells, instead of a scan of the list.
    const int before = descriptors.size();
    descriptors.insert(name, descriptor);
    if (descriptors.size() != before && !sameName(name, "name"))
        names.append(name);
}

// Guards the shared states' steps; never destroyed, as sets may be built during exit.
struct SharedSteps
{
    std::mutex mutex;
    int count = 0;
};

SharedSteps& sharedSteps()
{
    static auto* steps = new SharedSteps;
    return *steps;
}

} // namespace

// Every object of a class adds the same class-wide descriptors (those without a QObject
// parent, which live as long as the program) in the same order. The lists each step leads to
// are kept, once for all sets, and a set taking the same step shares them instead of building
// its own; its first change of another kind gives it lists of its own. The states are never
// changed after they are made, nor freed.
struct PropertyDescriptorSet::SharedState
{
    QList<QByteArray> names;
    QHash<QByteArray, PropertyDescriptor*> descriptors;
    // By descriptor (cheaper to hash than a name), then by the name it is added under.
    mutable QHash<const PropertyDescriptor*, QVector<QPair<QByteArray, const SharedState*>>> next;

    static const SharedState* empty()
    {
        static const auto* state = new SharedState;
        return state;
    }

    // The state after adding the descriptor under the name; null when no more states are kept.
    static const SharedState* after(
        const SharedState* from, const QByteArray& name, PropertyDescriptor* descriptor)
    {
        // Bounds what the states hold should class-wide descriptors be made and freed over and over.
        constexpr int kMaxStates = 8192;
        SharedSteps& steps = sharedSteps();
        std::lock_guard<std::mutex> lock(steps.mutex);
        const auto known = from->next.constFind(descriptor);
        if (known != from->next.cend()) {
            for (const auto& step : *known) {
                if (step.first == name)
                    return step.second;
            }
        }
        if (steps.count >= kMaxStates)
            return nullptr;
        auto* state = new SharedState;
        state->names = from->names;
        state->descriptors = from->descriptors;
        addTo(state->names, state->descriptors, name, descriptor);
        from->next[descriptor].append(qMakePair(name, static_cast<const SharedState*>(state)));
        ++steps.count;
        return state;
    }
};

PropertyDescriptorSet::PropertyDescriptorSet(QObject* owner)
    : mOwner(owner)
    , mShared(SharedState::empty())
{
}

void PropertyDescriptorSet::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    if (mShared && descriptor && !descriptor->parent()) {
        if (const SharedState* state = SharedState::after(mShared, name, descriptor)) {
            mShared = state;
            mNames = state->names;
            mDescriptors = state->descriptors;
            return;
        }
    }
    mShared = nullptr;
    addTo(mNames, mDescriptors, name, descriptor);
}

QByteArray PropertyDescriptorSet::nameOf(const PropertyDescriptor* descriptor) const
{
    for (auto it = mDescriptors.cbegin(); it != mDescriptors.cend(); ++it) {
        if (it.value() == descriptor)
            return it.key();
    }
    return QByteArray();
}

PropertyAccessor* PropertyDescriptorSet::createPropertyAccessor(const QByteArray& name, QObject* parent) const
{
    return new PropertyAccessor(mOwner, name, parent);
}

void PropertyDescriptorSet::addAll(const DescriptorTable& table)
{
    // The owner is cast once for the whole table, not for each of its entries.
    PropertyAccessorInterface* interface = ownerInterface();
    for (const auto& entry : table)
        addThrough(interface, entry.first, entry.second);
}

void PropertyDescriptorSet::replace(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mShared = nullptr;
    mNames.removeAll(name);
    delete mDescriptors.take(name);
    addThroughOwner(name, descriptor);
}

PropertyDescriptor* PropertyDescriptorSet::take(const QByteArray& name)
{
    mShared = nullptr;
    mNames.removeAll(name);
    return mDescriptors.take(name);
}

PropertyAccessorInterface* PropertyDescriptorSet::ownerInterface() const
{
    return qobject_cast<PropertyAccessorInterface*>(mOwner);
}

void PropertyDescriptorSet::addThrough(
    PropertyAccessorInterface* interface, const QByteArray& name, PropertyDescriptor* descriptor)
{
    if (interface)
        interface->addDescriptor(name, descriptor);
    else
        addDescriptor(name, descriptor);
}

void PropertyDescriptorSet::addThroughOwner(const QByteArray& name, PropertyDescriptor* descriptor)
{
    addThrough(ownerInterface(), name, descriptor);
}

PropertyDescriptorSet::SharedTable::~SharedTable()
{
    for (const auto& entry : mTable)
        delete entry.second;
}
