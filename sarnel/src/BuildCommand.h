#pragma once

#include "WorkspaceCommand.h"

#include <QStringList>

// Builds the project's banks for its platforms: resolves the named platforms and banks (empty
// lists mean all), then runs the command-line builder or the build dialog.
class BuildCommand : public WorkspaceCommand
{
    Q_OBJECT
public:
    // The window's form: only the active platform ("Build...") or all ("Build All Platforms...").
    BuildCommand(Workspace* workspace, bool activePlatformOnly, QObject* parent = nullptr);
    // The command line's and scripts' form.
    BuildCommand(Workspace* workspace, const QStringList& banks, const QStringList& platforms,
        QObject* parent = nullptr);

    QString text() const override;
    const QStringList& bankNames() const { return mBanks; }
    const QStringList& platformNames() const { return mPlatforms; }
    // Command line: "build" was given; windowed: there is a workspace.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    void reportUnresolved(const QString& message) const;

    QStringList mBanks;
    QStringList mPlatforms;
    bool mActivePlatformOnly = false;
};
