#pragma once

#include "WorkspaceCommand.h"

// Writes "GUIDs.txt" into the built-banks folder: the id and path of every event, bus, VCA,
// snapshot and bank of the project, one per CR LF line.
class ExportGUIDsCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    explicit ExportGUIDsCommand(Workspace* workspace, QObject* parent = nullptr);

    QString text() const override { return tr("Export GUIDs..."); }
    // Command line: "export-guids" was given; windowed: there is a workspace.
    bool canExecute() const override;

    // The file's lines, in section order, each without its line end.
    static QStringList guidLines(Workspace* workspace);
    // Writes the file; returns the error text, empty on success.
    static QString writeGuidsFile(Workspace* workspace, const QString& filePath);

protected:
    void doExecute() override;
};
