#pragma once

#include "Deck/DeckUnitGraphicsWidget.h"

#include <QPointer>

class DeckPanel;
class Event;

// The unit beside the decks that shows the macros panel of what the user works on: the
// edited snapshot, else the selected event (through its master track or mixer master bus)
// or group bus. It rebuilds its panel only when that object changes. A deck unit like the
// decks' own, its panel is drawn on the unit's background under the panel's title.
class EventMacrosDeckUnitGraphicsWidget : public DeckUnitGraphicsWidget
{
    Q_OBJECT
public:
    static constexpr int kUnitKind = 20;

    explicit EventMacrosDeckUnitGraphicsWidget(QGraphicsItem* parent = nullptr);

    int unitKind() const { return kUnitKind; }
    // Follows the deck stack's current selection.
    void updateForSelection(QObject* object);
    void setCurrentObject(QObject* object) { updateForSelection(object); }
    QObject* shownObject() const { return mObject.data(); }
    // The shown object when it is an event or a snapshot.
    Event* shownEvent() const;
    QList<DeckPanel*> panels() const;

private:
    QPointer<QObject> mObject;
};
