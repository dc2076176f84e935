/*
 * Chooses the one object whose macros are shown and swaps the unit's panel when that choice
 * changes. An edited snapshot wins over the selection; otherwise the selected object is mapped to
 * an event or a bus. A choice that yields no panel hides the unit.
 */
#include "Deck/EventMacrosDeckUnitGraphicsWidget.h"

#include "Deck/DeckPanelsLayout.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/GroupTrack.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/Snapshot.h"
#include "Panels/MacrosPanels.h"


namespace {

// The class registered for the object, not a subclass of it: a snapshot is no event here.
bool isExactly(const QObject* object, const QMetaObject& kind)
{
    return object && object->metaObject() == &kind;
}

} // namespace

EventMacrosDeckUnitGraphicsWidget::EventMacrosDeckUnitGraphicsWidget(QGraphicsItem* parent)
    : DeckUnitGraphicsWidget(0, parent)
{
    setContentsMargins(0, 0, 0, 7);
}

Event* EventMacrosDeckUnitGraphicsWidget::shownEvent() const
{
    return qobject_cast<Event*>(mObject.data());
}

QList<DeckPanel*> EventMacrosDeckUnitGraphicsWidget::panels() const
{
    return panelsLayout()->panels();
}

void EventMacrosDeckUnitGraphicsWidget::updateForSelection(QObject* object)
{
    QObject* candidate = nullptr;
    Event* edited = ControlContext::event();
    if (isExactly(edited, Snapshot::staticMetaObject))
        candidate = edited;
    else if (auto* master = qobject_cast<MasterTrack*>(object))
        candidate = master->event();
    else if (auto* mixerMaster = qobject_cast<EventMixerMaster*>(object))
        candidate = mixerMaster->event();
    else if (isExactly(object, MixerGroup::staticMetaObject) || isExactly(object, MixerMaster::staticMetaObject))
        candidate = object;
    // An unchanged choice keeps the existing panel, so repeated selection calls do not rebuild its
    // controls.
    if (candidate == mObject.data())
        return;
    mObject = candidate;
    panelsLayout()->removeAllPanels();
    // An earlier choice without a panel may have hidden the unit, so it is shown again before the
    // new panel is chosen.
    show();
    DeckPanel* panel = nullptr;
    // The exact class tests make the static casts valid. An event of another subclass, reached
    // through its master track, matches neither of them.
    if (isExactly(candidate, Event::staticMetaObject))
        panel = new EventMacrosPanel(static_cast<Event*>(candidate)->automatableProperties());
    else if (isExactly(candidate, Snapshot::staticMetaObject))
        panel = new SnapshotMacrosPanel(static_cast<Snapshot*>(candidate)->automatableProperties());
    else if (auto* group = qobject_cast<MixerGroup*>(candidate))
        panel = new MixerGroupMacrosPanel(group);
    // This also handles a null candidate, for which every test above fails.
    if (!panel) {
        hide();
        return;
    }
    panelsLayout()->addPanel(panel);
}
