#include "Deck/EventMacrosDeckUnitGraphicsWidget.h"

#include "Model/AudioTrack.h"
#include "Model/AutomatableObject.h"
#include "Model/Event.h"
#include "Model/Snapshot.h"

EventMacrosDeckUnitGraphicsWidget::EventMacrosDeckUnitGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setContentsMargins(0, 0, 0, 7);
}

Event* EventMacrosDeckUnitGraphicsWidget::shownEvent() const
{
    return qobject_cast<Event*>(mEvent.data());
}

void EventMacrosDeckUnitGraphicsWidget::setCurrentObject(QObject* object)
{
    Event* event = nullptr;
    if (auto* snapshot = qobject_cast<Snapshot*>(ControlContext::event()))
        event = snapshot;
    else if (auto* own = qobject_cast<Event*>(object))
        event = own;
    else if (auto* track = qobject_cast<AudioTrack*>(object))
        event = track->event();
    else if (auto* automatable = qobject_cast<AutomatableObject*>(object))
        event = automatable->event();
    mEvent = event;
}
