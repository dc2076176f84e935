#pragma once

#include "Command.h"

#include <QStringList>

// Builds the banks of a project for its platforms; empty lists mean every bank and platform.
//
// Stand-in until bank building exists: its work checks the bank and platform names, then says
// that building is not available and leaves the success flag unset.
class BuildCommand : public Command
{
    Q_OBJECT
public:
    BuildCommand(Workspace* workspace, const QStringList& banks, const QStringList& platforms,
        bool buildSelected = false, QObject* parent = nullptr);

    // "Build..." for a chosen set, "Build All Platforms..." otherwise.
    QString text() const;
    const QStringList& bankNames() const { return mBanks; }
    const QStringList& platformNames() const { return mPlatforms; }
    // Command line: "build" was given; windowed: there is a workspace.
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    // The first unknown bank or platform name, reported; false when there is one.
    bool checkNames() const;

    QStringList mBanks;
    QStringList mPlatforms;
    bool mBuildSelected;
};
