#pragma once

#include "SelectionCommand.h"

#include <QPointer>

class AudioTrack;
class CopyToAllDialog;
class Event;

// The track commands of the event editor's track heads. They respect bulk editing: what they do
// to the shown event they do to each equivalent event, in one undo step.

// "Copy Track to All": copies the selected group and return tracks into every equivalent event;
// where an event has a bus of the track's kind and name already, the overwrite dialog asks.
class CopyTrackToAllCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;
    // Follows the buses of the selected tracks in the bulk-edit model.
    void watchBuses();

protected:
    void doExecute() override;
};

// "Copy Track to All" for automation tracks: copies each to every equivalent automated object.
class CopyAutomationTrackToAllCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// "Add Audio Track": a new group track in the event, and one of its name in every equivalent
// event that has no such group bus yet.
class AddAudioTrackCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// "Add Return Track": the same with return tracks.
class AddReturnTrackCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// An "Output" entry: routes the selected tracks, and their equivalents, into the target group
// track (or master track) and its equivalents; refused where a track would feed itself.
class RerouteTrackCommand : public SelectionCommand
{
    Q_OBJECT
public:
    RerouteTrackCommand(const QList<ManagedObject*>& tracks, AudioTrack* target, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QHash<Event*, AudioTrack*> targetsByEvent() const;

    QPointer<AudioTrack> mTarget;
};

// The rows of the dialog that are ticked, by index: rows are told apart by position, as two
// targets may show the same name.
QList<int> checkedRows(const CopyToAllDialog& dialog);
