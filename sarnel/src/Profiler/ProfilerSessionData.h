#pragma once

#include "ProfilerSeries.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUuid>
#include <QVector>

#include <functional>
#include <memory>

class ProfilerAudioCapture;
class ProfilerIntakeCache;
class ProfilerSessionFile;
class QDataStream;

namespace Zevo {
struct EventMonitoringData;
struct MixerMonitoringData;
struct SystemMonitoringData;
} // namespace Zevo

// One recorded event instance.
struct ProfilerInstanceData
{
    QUuid parentEventId;
    int parentIndex = 0;
    double startTime = 0.0;
    ProfilerSeries playing;
    ProfilerSeries waitingForSampleData;
    ProfilerSeries restarted;
    ProfilerSeries real;
    // A recording writes these for every packet: they lie together. (Not over-aligned: the
    // instances live in a QMap, whose nodes do not allow it.)
    double endTime = -1.0;
    ProfilerSeries timelinePosition;
    Profiler3DSeries position;
    ProfilerSeries snapshotIntensity;
    QHash<QUuid, ProfilerSeries> parameterValues;
};

// What was recorded of one event: its instances (indexed in order of appearance) and counts.
struct ProfilerEventData
{
    // Runtime instance key to instance index, for the instances still alive; never stored.
    QHash<int, int> instanceIndexByKey;
    QMap<int, ProfilerInstanceData> instances;
    ProfilerSeries realInstancesTotal;
    ProfilerSeries instancesTotal;
    ProfilerSeries totalInstancesTotal;
    ProfilerSeries realInstancesSelf;
    ProfilerSeries instancesSelf;
    ProfilerSeries totalInstancesSelf;
    ProfilerSeries realVoicesTotal;
    ProfilerSeries voicesTotal;
    ProfilerSeries realVoicesSelf;
    ProfilerSeries voicesSelf;
};

// What was recorded of one bus: CPU in percent of a mixer block, levels in dB (floor -80).
struct ProfilerBusData
{
    ProfilerSeries cpuSelf;
    ProfilerSeries cpuTotal;
    ProfilerSeries peakLevel;
    ProfilerSeries rmsLevel;
};

struct ProfilerGlobalData
{
    Profiler3DSeries listener;
    ProfilerSeries cpuDsp;
    ProfilerSeries cpuTotal;
    ProfilerSeries memory;
    ProfilerSeries realInstances;
    ProfilerSeries instances;
    ProfilerSeries totalInstances;
    ProfilerSeries realVoices;
    ProfilerSeries voices;
    ProfilerSeries fileTotal;
    ProfilerSeries fileSample;
    ProfilerSeries fileSampleStream;
};

// The recorded data of a profiler session: series of the system, its events and buses, and the
// audio captures and API-command files of its recordings. Recordings only append.
class ProfilerSessionData : public QObject
{
    Q_OBJECT
public:
    // The stream's version written, and the oldest one read.
    static const int kStreamVersion = 8;
    static const int kOldestStreamVersion = 3;

    explicit ProfilerSessionData(QObject* parent = nullptr);
    ~ProfilerSessionData() override;

    // The session's own event id: its packets (the session replaying its captures) are not recorded.
    void setOwnEventId(const QUuid& id) { mOwnEventId = id; }
    QUuid ownEventId() const { return mOwnEventId; }
    // Where the session's files lie: a file name to the path to read or create it at.
    void setFileResolver(std::function<QString(const QString&)> resolver) { mResolver = std::move(resolver); }
    QString resolveFilePath(const QString& name) const;

    double endTime() const { return mEndTime; }
    const QHash<QUuid, ProfilerEventData>& events() const { return mEvents; }
    const QHash<QUuid, ProfilerBusData>& buses() const { return mBuses; }
    const ProfilerGlobalData& global() const { return mGlobal; }
    const QVector<ProfilerAudioCapture*>& audioCaptures() const { return mAudioCaptures; }
    const QVector<ProfilerSessionFile*>& commandFiles() const { return mCommandFiles; }

    // The intake, one call per monitoring packet at its time on the session's timeline.
    void addFrameData(double time, const Zevo::SystemMonitoringData& frame);
    void addEventData(double time, const Zevo::EventMonitoringData& events);
    void addMeteringData(double time, const Zevo::MixerMonitoringData& metering, int mixerBlockMicros);
    // A sound-data packet, already checked: interleaved samples normalised to 32767 at `scale`.
    void addSoundData(double time, quint64 position, int sampleRate, int channelCount, const qint16* samples,
                      int frames, float scale);
    void addCommandData(double time, const char* text, qint64 length);
    void finishRecording(double time);

    // "session.graphdata": written at the current version, read from any version from 3 on.
    void write(QDataStream& stream) const;
    void read(QDataStream& stream);

    // The ids under which a session's data is stored: its recorded events and buses.
    QList<QUuid> modelIds() const { return recordedEventIds() + recordedBusIds(); }
    QList<QUuid> recordedEventIds() const;
    // The buses whose peak level was recorded more than once.
    QList<QUuid> recordedBusIds() const;

    static QString captureName(int index);
    static QString commandFileName(int index);

signals:
    void packetProcessed();
    // A capture or command file of the recording could not be written (the file and the system's reason):
    // what it would hold is lost, the rest of the recording goes on.
    void recordingFileFailed(const QString& error);
    void uiDataAdded(double start, double end);

private:
    void clearFiles();
    void forgetLiveInstances();

    QUuid mOwnEventId;
    std::function<QString(const QString&)> mResolver;
    // Where the live instances' data lie, so that event packets reach them without lookups; never stored.
    std::unique_ptr<ProfilerIntakeCache> mIntake;
    double mEndTime = 0.0;
    QHash<QUuid, ProfilerEventData> mEvents;
    QHash<QUuid, ProfilerBusData> mBuses;
    ProfilerGlobalData mGlobal;
    QVector<ProfilerAudioCapture*> mAudioCaptures;
    QVector<ProfilerSessionFile*> mCommandFiles;
};
