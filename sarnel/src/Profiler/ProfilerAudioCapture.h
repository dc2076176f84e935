#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>

class CaptureWriterThread;
class ProfilerSessionData;

// The lowest and highest sample of all channels over a run of frames.
struct ProfilerCapturePeak
{
    qint16 minimum = 0;
    qint16 maximum = 0;
};

// Peaks of interleaved 16-bit audio, one per `kFramesPerPeak` frames, the last one partial.
class ProfilerCapturePeaks
{
public:
    static constexpr int kFramesPerPeak = 256;

    void add(const qint16* samples, qint64 frames, int channelCount);
    QVector<ProfilerCapturePeak> peaks() const;

private:
    QVector<ProfilerCapturePeak> mDone;
    ProfilerCapturePeak mPartial;
    int mPartialFrames = 0;
};

// One run of the recorded output audio with one channel layout, written to a 16-bit WAV file
// "capture-NNNN.wav" by its own writer thread while it records, finished for good once stopped
// (or when read from a session stream).
class ProfilerAudioCapture
{
public:
    // A capture that records: starts its writer on the file at `path`.
    ProfilerAudioCapture(ProfilerSessionData* data, const QString& name, const QString& path, double startTime,
                         int sampleRate, int channelCount, quint64 startPosition);
    // A finished capture, as a session stream lists it.
    ProfilerAudioCapture(ProfilerSessionData* data, const QString& name, double startTime, int sampleRate,
                         int channelCount, int frameCount);
    ~ProfilerAudioCapture();
    ProfilerAudioCapture(const ProfilerAudioCapture&) = delete;
    ProfilerAudioCapture& operator=(const ProfilerAudioCapture&) = delete;

    QString name() const { return mName; }
    double startTime() const { return mStartTime; }
    int sampleRate() const { return mSampleRate; }
    int channelCount() const { return mChannelCount; }
    // Frames in the file: so far while writing.
    int frameCount() const;
    bool isWriting() const { return mWriter != nullptr; }
    // The file and the system's reason when the capture could not be written: it has no file then.
    QString errorString() const { return *mError; }
    // Empty while writing, else the resolved path of the file.
    QString filePath() const;
    static constexpr int kFramesPerPeak = ProfilerCapturePeaks::kFramesPerPeak;
    // The waveform's peaks: of the frames written so far while writing, else of the file (read
    // once; none when it cannot be read).
    QVector<ProfilerCapturePeak> peaks() const;

    // On the producer's thread: queues a copy of `frames` interleaved frames for the writer.
    void append(quint64 position, const qint16* samples, int frames, float scale);
    // Ends the file (what is queued is written first) and waits for the writer.
    void stop();

private:
    ProfilerSessionData* mData;
    QString mName;
    double mStartTime;
    int mSampleRate;
    int mChannelCount;
    int mFrameCount = 0;
    CaptureWriterThread* mWriter = nullptr;
    // Shared with the writer's queued report, which may arrive after the capture went.
    std::shared_ptr<QString> mError = std::make_shared<QString>();
    mutable QVector<ProfilerCapturePeak> mPeaks;
    mutable bool mPeaksKnown = false;
};
