/*
 * Refreshes the parameters of the selected event instruments inside one undo macro.
 */
#include "RefreshEventSoundParametersCommand.h"

#include "Model/EventSound.h"
#include "UndoMacroScope.h"

#include <algorithm>

QString RefreshEventSoundParametersCommand::text() const
{
    return QStringLiteral("Refresh Referenced Parameters");
}

bool RefreshEventSoundParametersCommand::canExecute() const
{
    // all_of is true for an empty list, hence the separate test.
    return !objects().isEmpty() && std::all_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
        return qobject_cast<EventSound*>(object) != nullptr;
    });
}

void RefreshEventSoundParametersCommand::doExecute()
{
    UndoMacroScope macro(text());
    for (ManagedObject* object : objects()) {
        // The exact class name is compared because qobject_cast, as used in canExecute, also
        // accepts derived classes.
        if (qstrcmp(object->metaObject()->className(), "EventSound") == 0)
            static_cast<EventSound*>(object)->refreshParameters();
    }
}
