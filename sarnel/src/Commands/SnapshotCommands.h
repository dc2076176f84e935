#pragma once

#include "Model/AudioTrack.h"
#include "Model/Parameter.h"
#include "Model/Snapshot.h"
#include "SelectionCommand.h"

#include <QAction>
#include <QPointer>

// An entry of the "Add Snapshot" submenu: a snapshot, following its renames, or one of the two
// new-snapshot entries with the behaviour of the snapshot they make.
class AddSnapshotModuleAction : public QAction
{
    Q_OBJECT
public:
    AddSnapshotModuleAction(Snapshot* snapshot, QObject* parent);
    AddSnapshotModuleAction(const QString& text, int behavior, QObject* parent);

    Snapshot* snapshot() const { return mSnapshot; }
    int behavior() const { return mBehavior; }

public slots:
    void setName(const QString& name) { setText(name); }

private:
    QPointer<Snapshot> mSnapshot;
    int mBehavior = 0;
};

// "Add Snapshot": puts a snapshot instrument for an existing or a new snapshot on a group track,
// on the parameter's axis at the position where the menu was opened. One undo step.
class AddSnapshotModuleCommand : public Command
{
    Q_OBJECT
public:
    AddSnapshotModuleCommand(AudioTrack* track, Parameter* parameter, double position, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

public slots:
    void executeForSender();

protected:
    // The submenu's entries do the work.
    void doExecute() override { }

private:
    void addInstrument(Snapshot* snapshot);

    QPointer<AudioTrack> mTrack;
    QPointer<Parameter> mParameter;
    double mPosition;
};

// "Set Behavior": Override or Blend for the selected snapshots and every snapshot inside the
// selected folders. One undo step.
class SetSnapshotBehaviorCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

    // The selected snapshots in order, then those inside each selected folder.
    QList<Snapshot*> targets() const;

public slots:
    void executeForSender();

protected:
    // The submenu's entries do the work.
    void doExecute() override { }
};
