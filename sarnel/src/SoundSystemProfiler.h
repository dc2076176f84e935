#pragma once

#include "zevo_common.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

class ProfilerSessionData;
class SoundSystem;

// The profiler's intake of a project's runtime: while a session records, every monitoring packet
// of the recorded origin (the tool's own runtime, or the linked game) becomes data of the
// session. Packet times are the runtime's 48 kHz mixer clock; a recording continues the
// session's timeline just after its previous end.
class SoundSystemProfiler : public QObject
{
    Q_OBJECT
public:
    // Two hours of the 48 kHz clock.
    static constexpr quint64 kRecordingLimit = 345600000ull;

    SoundSystemProfiler(SoundSystem* soundSystem, QObject* parent);

    bool isAvailable() const { return true; }
    bool isRecording() const;

    // A decoded record of sub type 1, 2 or 6, or the raw packet for sub types 4 and 5; `local`
    // for the tool's own runtime. Returns ZEVO_OK.
    ZEVO_RESULT processPacket(int subType, const void* record, bool local);

    void startRecording(ProfilerSessionData* data);
    void stopRecording();

signals:
    void recordingLimitReached();

private:
    void noteTimestamps(quint64 start, quint64 end);
    void notifyDataAdded();
    double timeOf(quint64 timestamp) const;
    void enableSubTypes(bool enabled);
    void processSoundPacket(const void* packet);
    void processCommandPacket(const void* packet);

    SoundSystem* mSoundSystem;
    QPointer<ProfilerSessionData> mSessionData;
    // Recursive: the handler of recordingLimitReached stops the recording inside processPacket.
    mutable QRecursiveMutex mMutex;
    // A clock that starts at 0 is a first timestamp too, so its presence is kept apart.
    bool mHaveFirstTimestamp = false;
    quint64 mFirstTimestamp = 0;
    quint64 mLastTimestamp = 0;
    double mLastNotifiedTime = 0.0;
    // The session data's recorded end when uiDataAdded was last emitted.
    double mNotifiedEndTime = 0.0;
    double mCurrentTime = -1.0;
    bool mRecordLocal = true;
    double mTimeOffset = 0.0;
    int mMixerBlockMicros = 0;
};
