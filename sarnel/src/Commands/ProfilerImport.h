#pragma once

#include "SelectionCommand.h"

// "Import...": reads profiler sessions from a package recorded for this project into the selected
// profiler folder, as one undo step. The session files are extracted into the project's staging
// folder ".unsaved"; a refused or cancelled import leaves none of them behind.
class ImportProfilerSessionsCommand : public SelectionCommand
{
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

    // The import of the package at the path, without asking for it; false when it was refused
    // or cancelled.
    bool importPackage(const QString& packagePath);

protected:
    void doExecute() override;
};
