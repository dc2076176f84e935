/*
 * Converts selected events, and events played by selected sounds, into copies nested in a parent
 * event. The constructor settles what is to be converted; doExecute copies the events first and
 * then points the sounds at the copies.
 */
#include "CreatePrivateEventCommand.h"

#include "Model/Event.h"
#include "Model/EventCopy.h"
#include "Model/EventSound.h"
#include "Model/MixerInput.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"

#include <QHash>

namespace {

// Exactly the class: snapshots, sessions and snapshot modules are no candidates.
bool isExactly(const ManagedObject* object, const char* className)
{
    // The class name is compared because qobject_cast would accept subclasses too.
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

CreatePrivateEventCommand::CreatePrivateEventCommand(
    Event* parentEvent, const QList<ManagedObject*>& selection, QObject* parent)
    : Command(nullptr, parent)
    , mParentEvent(parentEvent)
{
    // Events already nested in the parent are left out, and so are duplicates. If an event and two
    // sounds playing it are selected, mEvents gets one entry and mSounds two, so both sounds end
    // up sharing one copy.
    for (ManagedObject* object : selection) {
        if (isExactly(object, "Event")) {
            auto* event = static_cast<Event*>(object);
            if (event->folder() != parentEvent && !mEvents.contains(event))
                mEvents.append(event);
        }
    }
    for (ManagedObject* object : selection) {
        if (!isExactly(object, "EventSound"))
            continue;
        auto* sound = static_cast<EventSound*>(object);
        Event* played = sound->nestedEvent();
        if (!played || played->folder() == parentEvent)
            continue;
        if (!mEvents.contains(played))
            mEvents.append(played);
        mSounds.append(sound);
    }
}

QString CreatePrivateEventCommand::text() const
{
    return pluralize(QStringLiteral("Convert to Nested Event"), mEvents.size());
}

bool CreatePrivateEventCommand::canExecute() const
{
    return mParentEvent && !mEvents.isEmpty();
}

void CreatePrivateEventCommand::doExecute()
{
    if (!mParentEvent)
        return;
    UndoMacroScope macro(text());
    // Maps an original to its copy. An event that could not be copied has no entry, so its sounds
    // keep playing the original.
    QHash<Event*, Event*> copies;
    for (Event* event : qAsConst(mEvents)) {
        const ManagedObjectPtr made = copyEventInto(event);
        auto* copy = qobject_cast<Event*>(made.data());
        if (!copy)
            continue;
        mParentEvent->addItem(copy);
        copy->setName(mParentEvent->uniqueName(copy));
        copies.insert(event, copy);
        if (MixerInput* input = copy->mixerInput())
            input->setOutput(nullptr);
    }
    for (EventSound* sound : qAsConst(mSounds)) {
        if (Event* copy = copies.value(sound->nestedEvent()))
            sound->setEvent(copy);
    }
    setSucceeded(!copies.isEmpty());
}
