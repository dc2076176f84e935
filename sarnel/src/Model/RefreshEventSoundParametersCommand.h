#pragma once

#include <QList>
#include <QString>

class ManagedObject;

// "Refresh Referenced Parameters" over the selected instruments: each event instrument's
// parameter properties are brought in line with its nested event, all in one undo step.
// Stands in for the workspace command until the command framework takes it over.
class RefreshEventSoundParametersCommand
{
public:
    explicit RefreshEventSoundParametersCommand(QList<ManagedObject*> selection);

    static QString text();
    // A non-empty selection of event instruments only.
    bool canExecute() const;
    // False, changing nothing, when it cannot execute.
    bool execute();

private:
    QList<ManagedObject*> mSelection;
};
