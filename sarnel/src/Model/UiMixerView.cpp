/*
 * Stores a view's name and strips as managed data and turns the resulting change events into Qt
 * signals. Adding or removing a strip only edits the relationship; stripAdded and stripRemoved
 * follow from the event handlers, so they report changes made by other routes too.
 */
#include "UiMixerView.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Mixer.h"
#include "Model/MixerStrip.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>

namespace {

bool isAssignedStrips(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "assignedStrips";
}

} // namespace

QString UiMixerView::displayName() const
{
    const QString own = name();
    // The user's own name is shown as it is; only the fallback goes through translation.
    return own.isEmpty() ? QCoreApplication::translate("UiMixerView", "Mixer View") : own;
}

QSet<MixerStrip*> UiMixerView::assignedStrips() const
{
    QSet<MixerStrip*> strips;
    // Loads the related objects before they are cast. Destinations that are no MixerStrip are left
    // out.
    for (ManagedObject* object : ensureAllLoaded(relationshipDestinations("assignedStrips"))) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            strips.insert(strip);
    }
    return strips;
}

void UiMixerView::addAssignedStrip(MixerStrip* strip)
{
    addRelationshipDestination("assignedStrips", strip);
}

void UiMixerView::removeAssignedStrip(MixerStrip* strip)
{
    removeRelationshipDestination("assignedStrips", strip);
}

Mixer* UiMixerView::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}

void UiMixerView::initialized()
{
    // The shown name depends on the name alone, so this one connection is enough to keep it
    // current.
    connect(this, &UiMixerView::nameChanged, this, &UiMixerView::emitDisplayNameChanged, Qt::UniqueConnection);
}

void UiMixerView::emitDisplayNameChanged()
{
    // Works the text out again, so clearing the name sends the fallback and not an empty string.
    emit displayNameChanged(displayName());
}

void UiMixerView::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "name")
        emit nameChanged(event->value().toString());
}

void UiMixerView::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isAssignedStrips(event)) {
        if (auto* strip = qobject_cast<MixerStrip*>(event->destination()))
            emit stripAdded(strip);
    }
}

void UiMixerView::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isAssignedStrips(event)) {
        if (auto* strip = qobject_cast<MixerStrip*>(event->destination()))
            emit stripRemoved(strip);
    }
}
