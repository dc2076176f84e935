#include "MixerBus.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>

namespace {

// The effects of a chain in order, the effects of nested chains in place.
void collectSends(const ManagedObject* chain, QList<ManagedObject*>& sends, int depth)
{
    if (!chain || depth > 64)
        return;
    for (ManagedObject* effect : chain->relationshipDestinations("effects")) {
        if (effect->relationship("mixerReturn"))
            sends.append(effect);
        else if (effect->relationship("effects"))
            collectSends(effect, sends, depth + 1);
    }
}

} // namespace

MixerGroup* MixerBus::output() const
{
    return relationshipDestinations<MixerGroup>("output").value(0);
}

QString MixerBus::routingCycleMessage(const QString& from, const QString& to)
{
    return QCoreApplication::translate(
        "MixerBus", "Cannot route \"%1\" into \"%2\": the signal would feed back into itself.")
        .arg(from, to);
}

bool MixerBus::setOutput(MixerGroup* group, QString* error)
{
    if (group && (group == this || group->feeds(this))) {
        if (error)
            *error = routingCycleMessage(name(), group->name());
        return false;
    }
    if (group)
        addRelationshipDestination("output", group);
    else
        removeRelationshipDestinations("output");
    return true;
}

QList<ManagedObject*> MixerBus::sends() const
{
    QList<ManagedObject*> result;
    collectSends(effectChain(), result, 0);
    return result;
}

bool MixerBus::feeds(const MixerBus* target) const
{
    QList<const MixerBus*> work { this };
    QSet<const MixerBus*> seen { this };
    while (!work.isEmpty()) {
        const MixerBus* bus = work.takeLast();
        QList<const MixerBus*> next;
        if (MixerGroup* out = bus->output())
            next.append(out);
        for (ManagedObject* send : bus->sends()) {
            if (auto* ret
                = qobject_cast<MixerReturn*>(send->relationshipDestinations("mixerReturn").value(0)))
                next.append(ret);
        }
        for (const MixerBus* n : next) {
            if (n == target)
                return true;
            if (!seen.contains(n)) {
                seen.insert(n);
                work.append(n);
            }
        }
    }
    return false;
}

QList<MixerGroup*> MixerBus::routingPath() const
{
    QList<MixerGroup*> result;
    QSet<const MixerBus*> seen { this };
    for (MixerGroup* group = output(); group && !qobject_cast<MixerMaster*>(group) && !seen.contains(group);
         group = group->output()) {
        seen.insert(group);
        result.append(group);
    }
    return result;
}

MixerBus* MixerBus::masterBus() const
{
    QSet<const MixerBus*> seen;
    const MixerBus* bus = this;
    while (bus && !seen.contains(bus)) {
        if (qobject_cast<const MixerMaster*>(bus))
            return const_cast<MixerBus*>(bus);
        seen.insert(bus);
        bus = bus->output();
    }
    return nullptr;
}

Mixer* MixerBus::mixer() const
{
    MixerBus* master = masterBus();
    return master && master != this ? master->mixer() : nullptr;
}

QHash<QString, QVariant> MixerBus::extraAttributes() const
{
    QHash<QString, QVariant> attributes = MixerStrip::extraAttributes();
    attributes.insert(QStringLiteral("isInEventMixer"), event() != nullptr);
    attributes.insert(QStringLiteral("routingPath"), fullPath());
    return attributes;
}

void MixerBus::updatePath()
{
    QString text;
    for (const MixerGroup* group : routingPath())
        text.prepend(group->name() + QLatin1Char('/'));
    mPath = text;
    updateCachedSearchPath();
}

void MixerBus::updateCachedSearchPath()
{
    mSearchPath = searchPath();
    emit searchPathChanged(mSearchPath);
}

void MixerBus::emitPathChanged()
{
    updatePath();
    emit pathChanged(mPath);
}

void MixerBus::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "name") {
        // The name is read back through the property, so the base hook runs first.
        MixerStrip::propertyChanged(event);
        updateCachedSearchPath();
        return;
    }
    MixerStrip::propertyChanged(event);
}

void MixerBus::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray& name = event->relationship()->description()->name;
    if (name == "output") {
        if (auto* group = qobject_cast<MixerGroup*>(event->destination())) {
            connect(group, &MixerStrip::nameChanged, this, &MixerBus::emitPathChanged, Qt::UniqueConnection);
            connect(group, &MixerBus::pathChanged, this, &MixerBus::emitPathChanged, Qt::UniqueConnection);
        }
        emitPathChanged();
    }
    MixerStrip::destinationAdded(event);
}

void MixerBus::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray& name = event->relationship()->description()->name;
    if (name == "output") {
        if (auto* group = qobject_cast<MixerGroup*>(event->destination())) {
            disconnect(group, &MixerStrip::nameChanged, this, &MixerBus::emitPathChanged);
            disconnect(group, &MixerBus::pathChanged, this, &MixerBus::emitPathChanged);
        }
    }
    MixerStrip::destinationRemoved(event);
}
