#pragma once

#include "ManagedObject.h"

#include <QByteArray>

class MixerStrip;
class ProfilerTrack;

// A recorded profiler session. Its recorded graph data lies in a data file beside the
// session's object file and is written when the session's file is saved.
class ProfilerSession : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerSession();
    ~ProfilerSession() override;

    static QString graphDataFileName() { return QStringLiteral("session.graphdata"); }

    // The folder of the session's object file; empty while the session has no file.
    QString dataFolder() const;
    QString graphDataPath() const;

    // The data given to the session, else what its data file holds.
    QByteArray graphData() const;
    // Held in memory and written with every save of the session's file from then on, so
    // that a save that is rolled back loses nothing.
    void setGraphData(const QByteArray& data);

    // The session's tracks, one per recorded strip. These are defined with the profiler's model
    // classes, which live above this library.
    QList<ProfilerTrack*> profilerTracks() const;
    ProfilerTrack* trackForStrip(const ManagedObject* strip) const;
    // A new track for the strip unless one shows it already (undoable).
    void addTrackForStrip(MixerStrip* strip);
    // Deletes the strip's track, if any (undoable).
    void removeTrackForStrip(MixerStrip* strip);
    // Tracks for the input buses of the events the recording holds, and for the recorded buses,
    // in one undo step "Add Tracks for Recording"; nothing while the undo manager is busy.
    void addTracksForRecordedEvents();
    void addTracksForRecordedBuses();
    // The events that have recorded data, and the buses whose level was recorded more than once.
    // The capture format is the profiler's; until it reads it, no recorded ids are known.
    QList<QUuid> recordedEventIds() const;
    QList<QUuid> recordedBusIds() const;

    // The data file: backed up with the session's file and removed with it.
    QStringList ownedFilePaths() const override;
    bool writeData(QString* errorMessage) override;

private:
    QByteArray mGraphData;
    bool mHoldsGraphData = false;
};
