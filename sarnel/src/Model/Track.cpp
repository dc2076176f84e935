/*
 * Turns a change of the stored uiTrackHeight property into a signal with the new height.
 */
#include "Track.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

void Track::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "uiTrackHeight")
        emit uiTrackHeightChanged(event->value().toInt());
}
