/*
 * Writes monitoring records into the session being recorded, with their clock values turned into
 * seconds on the session's time axis. startRecording() fixes the session, the record source and
 * the time offset before it enables the extra packet kinds; stopRecording() disables them before
 * it closes the session. In between, processPacket() notes each packet's time, then stores its
 * data, and the views are told of new data in steps. One recursive mutex guards this state,
 * because packets and queries may come from different threads.
 */
#include "SoundSystemProfiler.h"

#include "Profiler/ProfilerSessionData.h"
#include "SoundSystem.h"

#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_runtime_manager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Ticks per second of the packets' timestamps, whatever the output's sample rate is.
const double kClockRate = 48000.0;
// Seconds of recorded time, not of real time, between two announcements to the views.
const double kNotifyStep = 0.2;
const int kMaxChannels = 32;

// Copies the bytes because a field may be unaligned; the caller must have checked that the offset
// lies within the packet.
template <typename T> T readAt(const uint8_t* bytes, size_t offset)
{
    T value {};
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// Sound packets: version, clock, frames, channels, peak, rate (version 2), then the samples.
const size_t kSoundVersionAt = 12;
const size_t kSoundPositionAt = 32;
const size_t kSoundFramesAt = 40;
const size_t kSoundChannelsAt = 44;
const size_t kSoundScaleAt = 48;
const size_t kSoundRateAt = 52;
const size_t kSoundSamplesAt = 56;
// Command packets: the clock, then NUL-terminated text.
const size_t kCommandTimeAt = 16;
const size_t kCommandTextAt = 24;

} // namespace

SoundSystemProfiler::SoundSystemProfiler(SoundSystem* soundSystem, QObject* parent)
    : QObject(parent)
    , mSoundSystem(soundSystem)
{
}

bool SoundSystemProfiler::isRecording() const
{
    QMutexLocker lock(&mMutex);
    return mSessionData != nullptr;
}

double SoundSystemProfiler::timeOf(quint64 timestamp) const
{
    // With a first timestamp of 96000 and an offset of 2.0 s, timestamp 144000 gives 3.0 s.
    return double(timestamp - mFirstTimestamp) / kClockRate + mTimeOffset;
}

void SoundSystemProfiler::enableSubTypes(bool enabled)
{
    Zevo::Manager* runtime = mSoundSystem ? mSoundSystem->runtime() : nullptr;
    Zevo::Monitoring::Module* monitoring = runtime ? runtime->monitoring() : nullptr;
    if (!monitoring)
        return;
    // Only these three kinds are switched with the recording; event and bus records are left as
    // they are.
    for (int subType : { Zevo::Monitoring::SystemStatistics, Zevo::Monitoring::OutputCapture,
                         Zevo::Monitoring::CommandCapture })
        monitoring->setDataSubTypeEnabled(subType, enabled);
}

void SoundSystemProfiler::startRecording(ProfilerSessionData* data)
{
    QMutexLocker lock(&mMutex);
    mHaveFirstTimestamp = false;
    mFirstTimestamp = 0;
    mLastTimestamp = 0;
    mLastNotifiedTime = 0.0;
    // Being below the last notified time, -1 makes the first packet move that time to the offset
    // in noteTimestamps().
    mCurrentTime = -1.0;
    // Chosen once for the whole recording: processPacket() drops records from the other source
    // even if the link to a game changes meanwhile.
    mRecordLocal = !(mSoundSystem && mSoundSystem->isConnected());
    const int rate = mSoundSystem && mSoundSystem->outputSampleRate() > 0 ? mSoundSystem->outputSampleRate() : 48000;
    // A session that already holds data is continued one sample after its end: 10 s at 48000 Hz
    // resumes at about 10.00002 s. An empty one starts at 0.
    mTimeOffset = data && data->endTime() != 0.0 ? data->endTime() + 1.0 / rate : 0.0;
    mMixerBlockMicros = 0;
    mNotifiedEndTime = data ? data->endTime() : 0.0;
    mSessionData = data;
    lock.unlock();
    // Outside the lock: the monitoring module holds its own lock while it hands the mixer thread's
    // records to processPacket, so taking the two in the other order here could wait for ever.
    enableSubTypes(true);
}

void SoundSystemProfiler::stopRecording()
{
    // Called before the lock is taken, for the lock order explained in startRecording(); packets
    // that arrive until then are still recorded.
    enableSubTypes(false);
    QMutexLocker lock(&mMutex);
    // Without a single timestamp there is no end time to give, so the session is not told to
    // finish.
    if (mSessionData && mHaveFirstTimestamp) {
        mSessionData->finishRecording(timeOf(mLastTimestamp));
        // Announces the remainder that was too short for a step of its own.
        notifyDataAdded();
    }
    mHaveFirstTimestamp = false;
    mFirstTimestamp = 0;
    mLastTimestamp = 0;
    mLastNotifiedTime = 0.0;
    mTimeOffset = 0.0;
    mMixerBlockMicros = 0;
    mCurrentTime = -1.0;
    mSessionData = nullptr;
}

void SoundSystemProfiler::noteTimestamps(quint64 start, quint64 end)
{
    // The first packet sets the zero point that timeOf() subtracts, so this must run before a
    // packet's time is computed.
    if (!mHaveFirstTimestamp) {
        mHaveFirstTimestamp = true;
        mFirstTimestamp = start;
    }
    mLastTimestamp = end;
    if (mCurrentTime < mLastNotifiedTime)
        mLastNotifiedTime = mTimeOffset;
    mCurrentTime = timeOf(end);
    // With the last notice at 4.0 s, a packet at 4.15 s stays quiet and one at 4.25 s announces.
    if (mCurrentTime - mLastNotifiedTime > kNotifyStep) {
        notifyDataAdded();
        mLastNotifiedTime = mCurrentTime;
    }
}

// Needs the mutex held and a session set. Slots connected directly run under the lock.
void SoundSystemProfiler::notifyDataAdded()
{
    // A series holds its last value up to the recorded end (the last event packet's time): when
    // that end moved, the stretch it moved over changed too, however far back it starts.
    const double recordedEnd = mSessionData->endTime();
    // If the recorded end moved from 3.0 to 5.0 s and the last notice was at 4.8 s, the range
    // starts at 3.0 s.
    const double from
        = recordedEnd != mNotifiedEndTime ? std::min(mLastNotifiedTime, mNotifiedEndTime) : mLastNotifiedTime;
    mNotifiedEndTime = recordedEnd;
    emit mSessionData->uiDataAdded(from, mCurrentTime);
}

ZEVO_RESULT SoundSystemProfiler::processPacket(int subType, const void* record, bool local)
{
    QMutexLocker lock(&mMutex);
    if (!mSessionData || !record || local != mRecordLocal)
        return ZEVO_OK;
    switch (subType) {
    case Zevo::Monitoring::SystemStatistics: {
        const auto& frame = *static_cast<const Zevo::SystemMonitoringData*>(record);
        noteTimestamps(frame.time, frame.time);
        // Remembered for the bus records that follow, which are stored together with the latest
        // value; it is 0 until the first statistics record.
        mMixerBlockMicros = frame.mixerBufferMicroseconds;
        mSessionData->addFrameData(timeOf(frame.time), frame);
        break;
    }
    case Zevo::Monitoring::EventInstances: {
        const auto& events = *static_cast<const Zevo::EventMonitoringData*>(record);
        noteTimestamps(events.time, events.time);
        mSessionData->addEventData(timeOf(events.time), events);
        break;
    }
    case Zevo::Monitoring::OutputCapture:
        // This kind and the command capture arrive as raw packets, header included, while the
        // other kinds arrive as parsed structs.
        processSoundPacket(record);
        break;
    case Zevo::Monitoring::CommandCapture:
        processCommandPacket(record);
        break;
    case Zevo::Monitoring::Buses: {
        const auto& metering = *static_cast<const Zevo::MixerMonitoringData*>(record);
        noteTimestamps(metering.time, metering.time);
        mSessionData->addMeteringData(timeOf(metering.time), metering, mMixerBlockMicros);
        break;
    }
    default:
        break;
    }
    // The limit's handler may stop the recording from here (the mutex is recursive).
    if (mSessionData && mLastTimestamp - mFirstTimestamp > kRecordingLimit)
        emit recordingLimitReached();
    return ZEVO_OK;
}

void SoundSystemProfiler::processSoundPacket(const void* record)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The first word is the size of the whole packet, header included, and bounds all later reads.
    const uint32_t size = readAt<uint32_t>(bytes, 0);
    if (size < kSoundSamplesAt)
        return;
    const uint32_t version = readAt<uint32_t>(bytes, kSoundVersionAt);
    const quint64 position = readAt<uint64_t>(bytes, kSoundPositionAt);
    const uint32_t frames = readAt<uint32_t>(bytes, kSoundFramesAt);
    const int32_t channels = readAt<int32_t>(bytes, kSoundChannelsAt);
    const float scale = readAt<float>(bytes, kSoundScaleAt);
    // Packets before version 2 carry no rate and are taken to run at the output's rate; if that is
    // unknown, the 0 gets them dropped below.
    int32_t rate = version >= 2 ? readAt<int32_t>(bytes, kSoundRateAt) : 0;
    if (version < 2)
        rate = mSoundSystem ? mSoundSystem->outputSampleRate() : 0;
    // A game's packet is outside input: what does not fit the packet or make sense is dropped.
    if (rate <= 0 || channels < 1 || channels > kMaxChannels || !std::isfinite(scale)
        || quint64(frames) * quint64(channels) * 2u > quint64(size) - kSoundSamplesAt) {
        qWarning() << "Profiler: dropped a sound packet with rate" << rate << "and" << channels << "channels";
        return;
    }
    // At 44100 Hz, position 44100 becomes tick 48000. The end is converted from its own position
    // rather than from a rounded length, so consecutive packets meet without a gap.
    const quint64 start = position * 48000u / quint64(rate);
    const quint64 end = (position + frames) * 48000u / quint64(rate);
    noteTimestamps(start, end);
    // The samples may sit unaligned in the packet.
    QVector<qint16> samples(int(frames * uint32_t(channels)));
    std::memcpy(samples.data(), bytes + kSoundSamplesAt, size_t(samples.size()) * 2u);
    // The sample buffer ends with this call, so the session must not keep the pointer.
    mSessionData->addSoundData(timeOf(start), position, rate, channels, samples.constData(), int(frames), scale);
}

void SoundSystemProfiler::processCommandPacket(const void* record)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint32_t size = readAt<uint32_t>(bytes, 0);
    // A packet of exactly 24 bytes passes and yields an empty text.
    if (size < kCommandTextAt)
        return;
    const quint64 time = readAt<uint64_t>(bytes, kCommandTimeAt);
    noteTimestamps(time, time);
    // Text without its NUL is read to the packet's end.
    const char* text = reinterpret_cast<const char*>(bytes + kCommandTextAt);
    // A 40-byte packet leaves room for 16 characters: a NUL at index 5 gives length 5, none gives
    // 16.
    const size_t room = size - kCommandTextAt;
    const void* nul = std::memchr(text, '\0', room);
    const qint64 length = nul ? static_cast<const char*>(nul) - text : qint64(room);
    mSessionData->addCommandData(timeOf(time), text, length);
}
