#pragma once

#include "SelectionCommand.h"

#include <QPointer>

class Parameter;
class ProfilerSession;
class ProfilerTrack;
class QMenu;

// "Add Track": tracks in the session for the selected strips and for the input buses of the
// selected events (of the class Event itself). One undo step "Add Strip(s) to Session".
class AddToProfilerSessionCommand : public SelectionCommand
{
    Q_OBJECT
public:
    AddToProfilerSessionCommand(
        const QList<ManagedObject*>& objects, ProfilerSession* session, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<ProfilerSession> mSession;
};

// Shows or hides one data graph of a profiler track: a strip graph of the track, or the value
// graph of a parameter of one recorded event instance. Checked while the graph exists.
class ToggleProfilerGraphCommand : public CheckableCommand
{
    Q_OBJECT
public:
    ToggleProfilerGraphCommand(ProfilerTrack* track, int graphType, QObject* parent = nullptr);
    ToggleProfilerGraphCommand(
        ProfilerSession* session, Parameter* parameter, int instanceId, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;
    bool isChecked() const override;
    bool isCheckEnabled() const override { return true; }

protected:
    void doExecute() override;

private:
    ProfilerTrack* targetTrack() const;
    ManagedObject* target() const;
    ManagedObject* existingGraph() const;

    QPointer<ProfilerTrack> mTrack;
    QPointer<ProfilerSession> mSession;
    QPointer<Parameter> mParameter;
    int mGraphType;
    int mInstanceId;
};

// The track types of "Show Data Graphs", in menu order.
QList<int> profilerTrackGraphTypes();

// "Show Data Graphs": a submenu of the graphs the track offers, checked while shown.
void addProfilerGraphEntries(QMenu* menu, ProfilerTrack* track);

// The track-head menu entries of a profiler track: "Show Data Graphs" with the graphs the track
// offers, a separator, then the session's entries.
void addProfilerTrackEntries(QMenu* menu, ProfilerTrack* track);

// The session's entries: "Add Tracks..." ("Recorded Events", "Recorded Buses", "From Mixer View")
// and "Remove All Tracks", which keeps the master bus track.
void addProfilerSessionEntries(QMenu* menu, ProfilerSession* session);
