#pragma once

#include "RuntimeEvent.h"

#include <QString>
#include <QVector>

class RuntimeInputBus;

namespace Zevo {
namespace Sarnel {
class CommandReplay;
class System;
} // namespace Sarnel
} // namespace Zevo

// The twin of a profiler session: an event twin whose timeline plays the session's recorded
// audio through a private input bus sized to the recording's channel count. With API playback
// on, while the audition plays and the session does not record, it replays the session's
// captured API command files in a second runtime system, kept in step with the audition's
// position, so that the game's sound is rebuilt from the built banks; the recorded audio is
// muted meanwhile (and while the session records).
class RuntimeProfilerSession : public RuntimeEvent
{
    Q_OBJECT
public:
    // A command file of the session: its path and where it starts on the session's timeline.
    struct CommandFile
    {
        QString path;
        double startTime = 0.0;
    };

    RuntimeProfilerSession(const QUuid& id, RuntimeEventHost* host, QObject* owner);
    ~RuntimeProfilerSession() override;

    RuntimeInputBus* inputBus() const { return mInputBus; }
    int channelCount() const { return mChannelCount; }
    // Stored; while valid the private input bus and the event master bus take the speaker
    // format of that many channels, as input and output format.
    void setChannelCount(int count);
    bool isApiPlaybackEnabled() const { return mApiPlayback; }

    // The replay state: the second system, one replay per command file (null where the load
    // failed) and the index of the one that plays (-1 for none).
    Zevo::Sarnel::System* replaySystem() const { return mReplaySystem; }
    const QVector<Zevo::Sarnel::CommandReplay*>& commandReplays() const { return mCommandReplays; }
    const QVector<CommandFile>& replayedFiles() const { return mReplayedFiles; }
    int activeReplay() const { return mActiveReplay; }
    // The master track of the audition instance is muted (false without an instance).
    bool isMasterTrackMuted() const;

    // Seeks the replays (when a replay system exists), then the audition.
    void setTimelinePosition(double seconds) override;

    // Role of the private input bus's id, derived from the session's own.
    static const QUuid inputBusRole;

public slots:
    void setApiPlaybackEnabled(bool enabled);
    // Mutes or unmutes the recorded audio, then starts, follows or releases the replay as the
    // audition's play state, API playback and recording say.
    void updateCommandPlayback();

protected:
    void createRuntime(Zevo::Manager* manager) override;
    bool canLoop() const override { return false; }
    void timerEvent(QTimerEvent* event) override;

private:
    void startReplaySystem();
    void releaseReplaySystem();
    // Watches the playing audition while it does not record, and stops it at the recording's end.
    void updateEndWatch(bool playing);
    double recordedEnd() const;
    // Starts the last replay whose file starts at or before the position, at the local time.
    void seekReplays(double seconds);
    void startReplay(int index, double localTime);
    double timelinePosition() const;
    // The session's command files in ascending order of start time.
    QVector<CommandFile> sessionCommandFiles() const;

    RuntimeInputBus* mInputBus;
    Zevo::Sarnel::System* mReplaySystem = nullptr;
    QVector<Zevo::Sarnel::CommandReplay*> mCommandReplays;
    QVector<CommandFile> mReplayedFiles;
    int mReplayTimer = 0;
    int mEndWatchTimer = 0;
    int mChannelCount = 1;
    int mActiveReplay = -1;
    bool mApiPlayback = false;
    double mLastSeekPosition = 0.0;
    double mLastPolledPosition = 0.0;
};
