#pragma once

#include "Command.h"

#include <QList>
#include <QPointer>

class Event;
class EventSound;

// "Convert to Nested Event": nests private copies of the selected events, and of the events the
// selected nested-event instruments play, in a parent event, and points those instruments at the
// copies. The originals stay where they are; the copies no longer feed the project mixer.
class CreatePrivateEventCommand : public Command
{
    Q_OBJECT
public:
    CreatePrivateEventCommand(
        Event* parentEvent, const QList<ManagedObject*>& selection, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;

    const QList<Event*>& eventsToConvert() const { return mEvents; }
    const QList<EventSound*>& soundsToRepoint() const { return mSounds; }

protected:
    void doExecute() override;

private:
    QPointer<Event> mParentEvent;
    QList<Event*> mEvents;
    QList<EventSound*> mSounds;
};
