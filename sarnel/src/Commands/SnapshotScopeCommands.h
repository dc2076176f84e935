#pragma once

#include "SelectionCommand.h"

#include <QPointer>

class MixerStrip;
class Snapshot;

// The commands that put mixer strips and properties into one snapshot's scope and take them out
// again. Each is one undo step; without a snapshot none can run.

// The shared strip rule: a snapshot, a selection, only mixer strips and no event input bus.
class SnapshotStripCommand : public SelectionCommand
{
    Q_OBJECT
public:
    SnapshotStripCommand(const QList<ManagedObject*>& strips, Snapshot* snapshot, QObject* parent = nullptr);
    bool canExecute() const override;
    Snapshot* snapshot() const;

protected:
    QList<MixerStrip*> strips() const;
    // "Strip", or "Strips" from two selected strips on.
    QString stripWord() const;

private:
    QPointer<Snapshot> mSnapshot;
};

// "Add to Scope": a snapshot track, with every scopable property, for each strip not yet in scope.
class AddToSnapshotScopeCommand : public SnapshotStripCommand
{
    Q_OBJECT
public:
    using SnapshotStripCommand::SnapshotStripCommand;
    QString text() const override;

protected:
    void doExecute() override;
};

// "Remove from Scope": each strip in scope loses its properties and its track.
class RemoveFromSnapshotScopeCommand : public SnapshotStripCommand
{
    Q_OBJECT
public:
    using SnapshotStripCommand::SnapshotStripCommand;
    QString text() const override;

protected:
    void doExecute() override;
};

// "Scope In" as a check: checked when every strip is in scope; running it scopes them all out
// when checked, else all in.
class ToggleScopeInSnapshotCommand : public SnapshotStripCommand
{
    Q_OBJECT
public:
    using SnapshotStripCommand::SnapshotStripCommand;
    QString text() const override;
    QAction* createAction(QObject* parent) override;
    bool isChecked() const;

protected:
    void doExecute() override;
};

// "Scope In" for the properties of automatable objects (a bus fader stands for its bus): checked
// when every scopable property of them is scoped.
class TogglePropertyScopeInSnapshotCommand : public SelectionCommand
{
    Q_OBJECT
public:
    TogglePropertyScopeInSnapshotCommand(
        const QList<ManagedObject*>& objects, Snapshot* snapshot, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;
    bool isChecked() const;

protected:
    void doExecute() override;

private:
    QPointer<Snapshot> mSnapshot;
};

// "Remove Track": deletes a profiler session's track of each selected strip. The master bus
// alone keeps its track.
class RemoveFromProfilerSessionCommand : public SelectionCommand
{
    Q_OBJECT
public:
    RemoveFromProfilerSessionCommand(
        const QList<ManagedObject*>& strips, ManagedObject* session, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    // The session's track standing for the strip, or null.
    static ManagedObject* trackForStrip(const ManagedObject* session, const ManagedObject* strip);

protected:
    void doExecute() override;

private:
    QPointer<ManagedObject> mSession;
};
