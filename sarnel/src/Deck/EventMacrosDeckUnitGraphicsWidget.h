#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QPointer>

class Event;

// The unit beside the decks that shows the macro panels of the event being edited. It follows
// the event of the current object; its panels are not built yet, so it shows none.
class EventMacrosDeckUnitGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit EventMacrosDeckUnitGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setCurrentObject(QObject* object);
    Event* shownEvent() const;

private:
    QPointer<QObject> mEvent;
};
