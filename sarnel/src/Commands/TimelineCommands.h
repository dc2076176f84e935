#pragma once

#include "Command.h"
#include "SelectionCommand.h"

#include <QList>

class AutomationCurve;
class AutomationPoint;
class NamedMarker;
class Timeline;
class TransitionTimeline;

// Opens the move-to dialog of one instrument or of the first of selected regions, or the marker
// dialog for markers; the dialog makes the undo step.
class MoveToCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Moves the selected instruments and markers together so that the earliest starts at the axis
// cursor, or, where that would run past the axis end, so that the latest start meets the end.
class MoveToCursorCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Opens the position and value dialog of automation points.
class MovePointToCommand : public Command
{
    Q_OBJECT
public:
    MovePointToCommand(
        const QList<AutomationPoint*>& points, AutomationCurve* curve, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    const QList<AutomationPoint*> mPoints;
    AutomationCurve* mCurve;
};

// A loop region over the selected instruments of one event timeline, on the event's first
// marker track (an event without marker track gets none).
class NewLoopRegionCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;
    // The one plain timeline all selected instruments lie on; null otherwise.
    Timeline* commonTimeline() const;

protected:
    void doExecute() override;
};

// Gives each selected sound on a timeline the length of its content at its pitch.
class ResizeSoundToContentsLengthCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// Writes the audio each time-locked single sound plays as a new WAV file next to its source
// ("Name - Trimmed.wav", numbered when taken), imports it and plays it from its start. The file
// written stays on disk when the step is undone.
class ReplaceWithTrimmedAudioCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};

// A menu of the timeline's named markers, by name; the one chosen becomes the destination of
// every selected transition marker and region.
class SetTransitionDestinationCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit SetTransitionDestinationCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;
    const QList<NamedMarker*>& candidates() const { return mCandidates; }

public slots:
    // Run by one of the menu's actions, whose data holds the marker.
    void executeForSender();

protected:
    void doExecute() override { }

private:
    QList<NamedMarker*> mCandidates;
};

// Deletes the transition timelines of the selected transition markers and regions.
class RemoveTransitionTimelineCommand : public SelectionCommand
{
public:
    explicit RemoveTransitionTimelineCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QList<TransitionTimeline*> mTimelines;
};
