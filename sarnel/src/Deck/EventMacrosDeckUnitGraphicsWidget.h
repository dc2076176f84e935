#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QPointer>

class DeckPanel;
class Event;
class QGraphicsLinearLayout;

// The unit beside the decks that shows the macros panel of what the user works on: the
// edited snapshot, else the selected event (through its master track or mixer master bus)
// or group bus. It rebuilds its panel only when that object changes.
class EventMacrosDeckUnitGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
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
    void removePanels();

    QPointer<QObject> mObject;
    QGraphicsLinearLayout* mLayout;
};
