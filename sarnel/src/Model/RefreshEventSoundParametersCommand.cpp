#include "RefreshEventSoundParametersCommand.h"

#include "Model/EventSound.h"
#include "UndoMacroScope.h"

#include <QCoreApplication>

#include <algorithm>

RefreshEventSoundParametersCommand::RefreshEventSoundParametersCommand(QList<ManagedObject*> selection)
    : mSelection(std::move(selection))
{
}

QString RefreshEventSoundParametersCommand::text()
{
    return QCoreApplication::translate("RefreshEventSoundParametersCommand", "Refresh Referenced Parameters");
}

bool RefreshEventSoundParametersCommand::canExecute() const
{
    return !mSelection.isEmpty() && std::all_of(mSelection.begin(), mSelection.end(), [](ManagedObject* object) {
        return qobject_cast<EventSound*>(object) != nullptr;
    });
}

bool RefreshEventSoundParametersCommand::execute()
{
    if (!canExecute())
        return false;
    UndoMacroScope macro(text());
    for (ManagedObject* object : mSelection)
        static_cast<EventSound*>(object)->refreshParameters();
    return true;
}
