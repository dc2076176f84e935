#pragma once

#include "SelectionCommand.h"

// "Refresh Referenced Parameters" over the selected instruments that play events: each event
// instrument's parameter properties are brought in line with its nested event, in one undo step.
// Snapshot instruments enable the command but are left as they are.
class RefreshEventSoundParametersCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    // A non-empty selection of event instruments (snapshot instruments among them) only.
    bool canExecute() const override;

protected:
    void doExecute() override;
};
