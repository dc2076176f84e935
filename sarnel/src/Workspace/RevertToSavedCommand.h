#pragma once

#include "WorkspaceCommand.h"

// "Revert to Saved...": drops the unsaved changes by closing the project (with the save
// prompt, which may be cancelled) and opening its file again.
class RevertToSavedCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    explicit RevertToSavedCommand(Workspace* workspace, QObject* parent = nullptr);

    QString text() const override;
    // The project was saved before: it has a file to go back to.
    bool canExecute() const override;

protected:
    void doExecute() override;
};
