/*
 * Narrows the change events that reach the node to those of one property of its target, compared
 * by name, and answers each match with targetChanged.
 */
#include "PropertyObserverNode.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

PropertyObserverNode::PropertyObserverNode(ManagedObject* target, const QByteArray& propertyName)
    : ObserverNode(target)
    , mPropertyName(propertyName)
{
}

void PropertyObserverNode::handleChangeEvent(ManagedObject* object, QEvent* event)
{
    // The type must be checked before the static_cast below, which itself checks nothing.
    if (object != target() || event->type() != ManagedPropertyChangeEvent::eventType())
        return;
    const ManagedProperty* property = static_cast<ManagedPropertyChangeEvent*>(event)->property();
    if (property && property->description() && property->description()->name == mPropertyName)
        emit targetChanged();
}
