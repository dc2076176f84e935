#pragma once

#include "Model/Event.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

class FileSystem;
class MixerStrip;
class ProfilerSessionData;
class ProfilerTrack;
class RuntimeParameter;
class RuntimeProfilerSession;
class RuntimeSingleSound;

// A recorded profiler session: an event whose tracks show recorded mixer strips. Its recorded
// graph data lies in a data file beside the session's object file and is written when the
// session's file is saved.
class ProfilerSession : public Event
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

    // The session's recorded data; on first use it reads the data file (or the data given).
    ProfilerSessionData* sessionData() const;
    // Paths of a session file in the session folder, in the unsaved session folder (where a
    // recording writes), and the first of the two where the file exists, else the second.
    QString sessionFilePath(const QString& name) const;
    QString unsavedFilePath(const QString& name) const;
    QString resolveFilePath(const QString& name) const;
    // The data file, then every audio capture and command file, in the session folder.
    QStringList files() const;
    // Writes the data file and copies the finished capture and command files that are not yet in
    // the session folder. Those still being written stay in the unsaved session folder, which the save keeps,
    // as it keeps every recorded file there when it fails; a capture or command file whose writing failed
    // (said while recording) is left out.
    bool saveSessionData();

    // A new session's parts: its mixer, automatable properties, the timeline "Timeline", a marker
    // track, the master track "Capture" on the mixer's master bus, the name "New Session" and a
    // track for the project's master bus with its six graphs.
    void setUpNewSession(ManagedObject* workspace);

    // The session's tracks, one per recorded strip. These are defined with the profiler's model
    // classes, which live above this library.
    QList<ProfilerTrack*> profilerTracks() const;
    ProfilerTrack* trackForStrip(const ManagedObject* strip) const;
    // The track of the project's master bus, or null.
    ProfilerTrack* masterBusTrack() const;
    // A new track for the strip unless one shows it already (undoable).
    void addTrackForStrip(MixerStrip* strip);
    // Deletes the strip's track, if any (undoable).
    void removeTrackForStrip(MixerStrip* strip);
    // Tracks for the input buses of the events the recording holds, and for the recorded buses,
    // in one undo step "Add Tracks for Recording"; nothing while the undo manager is busy.
    void addTracksForRecordedEvents();
    void addTracksForRecordedBuses();
    // The events that have recorded data, and the buses whose level was recorded more than once.
    QList<QUuid> recordedEventIds() const;
    QList<QUuid> recordedBusIds() const;

    // Recording: into the session's data, from the project's runtime or, while linked, the game's.
    // The session records exactly while its twin does (the transport's Record toggles the twin's
    // recording, which also plays the session). A recording continues the session's timeline just
    // after its end and starts with a recording marker; it ends when asked, when the game link
    // changes or at the profiler's two-hour limit. Nothing starts without the project's sound
    // system, or while another session records.
    bool isRecording() const { return mRecording; }
    // Asks the twin to start or stop recording; nothing without an audition instance (the session
    // shown in an editor).
    void setRecording(bool on);
    RuntimeProfilerSession* runtimeProfilerSession() const;
    // A marker named with the local time ("hh:mm:ss AP") at the recorded end (undoable).
    void addRecordingMarker();
    double recordedLength() const;
    // After each packet recorded: with automatic scope-in mode 0 tracks for events heard for the
    // first time; then the timeline's playhead moves to the recorded end.
    void seekToRecordPosition();

    // Capture playback: a waveform instrument twin per audio capture plays it on the session's
    // timeline through its master track. Rebuilt after each recording and as the session enters
    // the project; a capture still written plays nothing until then.
    void rebuildCapturePlayback();
    void destroyCapturePlayback();
    // The twin that plays the capture with the index, or null.
    RuntimeSingleSound* capturePlayback(int index) const;
    // The recorded end while recording, else the timeline's playhead.
    double recordPosition() const;

    // The data file: backed up with the session's file and removed with it.
    QStringList ownedFilePaths() const override;
    bool writeData(QString* errorMessage) override;

    // The session's tracks in the order of the project mixer's strips (tracks of strips not
    // there left out), then the event's own tracks.
    QList<AudioTrack*> audioTracks() const override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void enteredGraph() override;
    void leftGraph() override;
    // Once the session's file was read: the track of the project's master bus, the recorded data
    // (from the unsaved session folder when the session folder has none), the capture playback.
    void didLoad() override;

public slots:
    // Follows the twin's recording state: starts or stops recording into the session's data.
    void updateRecordingState();

signals:
    void profilerTrackAdded(ProfilerTrack* track);
    void profilerTrackRemoved(ProfilerTrack* track);
    void recordingChanged(bool recording);
    // After each recording.
    void segmentRecorded();

protected:
    // The session's replay twin, following the editor setting for API playback.
    RuntimeEvent* createRuntimeObject() override;

private:
    QString unsavedFolder() const;
    // Tracks for the input buses of the events with these ids; false while the undo manager is busy.
    bool addTracksForEventIds(const QList<QUuid>& ids);

    QByteArray mGraphData;
    bool mHoldsGraphData = false;
    mutable ProfilerSessionData* mSessionData = nullptr;
    // Set once a recording added data: saves then write the data itself.
    bool mRecorded = false;
    bool mDueForSave = false;
    bool mRecording = false;
    QList<QMetaObject::Connection> mRecordingConnections;
    QSet<QUuid> mScopedEvents;
    // The timeline twin whose poll the recording holds.
    QPointer<RuntimeParameter> mPollHeldTimeline;
    QMap<int, QPointer<RuntimeSingleSound>> mCapturePlayback;
    // The file and the system's reason of the last data file that could not be written.
    QString mWriteError;
    // The file system whose save keeps this session's recorded files in the staging folder.
    mutable QPointer<FileSystem> mKeptBy;
    // Asks the project's file system to keep the recorded files in the staging folder until saved.
    void keepRecordingsOnSave() const;
    // The recorded files in the unsaved session folder that a save keeps there: all of them while the save
    // can still fail (`saved` false), else those not copied into the session folder.
    QStringList unsavedRecordings(bool saved) const;
    // Tells the designer, once, that a recording lost one of its files.
    void tellRecordingFailure(const QString& error);
};
