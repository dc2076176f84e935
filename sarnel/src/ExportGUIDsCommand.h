#pragma once

#include "Command.h"

// Writes the ids of the project's objects to "GUIDs.txt" in the built-banks folder.
//
// Stand-in until GUID export exists: its work says that it is not available, writes nothing
// and leaves the success flag unset.
class ExportGUIDsCommand : public Command
{
    Q_OBJECT
public:
    explicit ExportGUIDsCommand(Workspace* workspace, QObject* parent = nullptr);

    QString text() const { return tr("Export GUIDs..."); }
    // Command line: "export-guids" was given; windowed: there is a workspace.
    bool canExecute() const override;

protected:
    void doExecute() override;
};
