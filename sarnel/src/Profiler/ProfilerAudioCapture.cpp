/*
 * Represents one recorded audio track, either while it is being written or as a finished file.
 * During recording, append() hands copies of the samples to a writer thread, and frame count and
 * peaks are asked from that thread. stop() waits for the writer, takes over its results and
 * deletes it; from then on the stored values answer. A capture made without a writer reads its
 * peaks from the WAV file when they are first wanted.
 */
#include "ProfilerAudioCapture.h"

#include "CaptureWriterThread.h"
#include "ProfilerSessionData.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

// Reduces interleaved samples to one minimum and maximum per kFramesPerPeak frames, over all
// channels together. An unfinished group carries over to the next call, so the block sizes don't
// affect the result. In stereo, frame 3 of channel 1 is sample 7.
void ProfilerCapturePeaks::add(const qint16* samples, qint64 frames, int channelCount)
{
    for (qint64 frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channelCount; ++channel) {
            const qint16 value = samples[frame * channelCount + channel];
            mPartial.minimum = std::min(mPartial.minimum, value);
            mPartial.maximum = std::max(mPartial.maximum, value);
        }
        if (++mPartialFrames == kFramesPerPeak) {
            mDone.append(mPartial);
            mPartial = ProfilerCapturePeak();
            mPartialFrames = 0;
        }
    }
}

QVector<ProfilerCapturePeak> ProfilerCapturePeaks::peaks() const
{
    // Works on a copy: the unfinished group is shown as a last peak, yet can still grow with later
    // calls to add().
    QVector<ProfilerCapturePeak> all = mDone;
    if (mPartialFrames > 0)
        all.append(mPartial);
    return all;
}

namespace {

// The peaks of a 16-bit PCM WAV file's data chunk; none when it is not one.
QVector<ProfilerCapturePeak> readPeaks(const QString& path, int channelCount)
{
    QFile file(path);
    if (channelCount <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return {};
    qint64 dataBytes = -1;
    while (dataBytes < 0) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return {};
        // Chunks before the data are skipped by their size, padded to an even number: one of 5
        // bytes takes 6.
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("data"))
            dataBytes = qint64(size);
        else if (!file.seek(file.pos() + size + (size & 1u)))
            return {};
    }
    ProfilerCapturePeaks peaks;
    const qint64 frameBytes = 2 * qint64(channelCount);
    const qint64 blockFrames = 65536;
    // The header may promise more than the file holds, so the smaller size counts, in whole
    // frames. In stereo, 10 bytes make 2 frames and the last 2 bytes are left out.
    qint64 left = std::min(dataBytes, file.size() - file.pos()) / frameBytes;
    QVector<qint16> samples;
    while (left > 0) {
        const qint64 frames = std::min(left, blockFrames);
        const QByteArray bytes = file.read(frames * frameBytes);
        const qint64 read = bytes.size() / frameBytes;
        // A failed or too short read ends the loop, and the peaks gathered so far are still
        // returned.
        if (read <= 0)
            break;
        samples.resize(int(read * channelCount));
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
        peaks.add(samples.constData(), read, channelCount);
        left -= read;
    }
    return peaks.peaks();
}

} // namespace

ProfilerAudioCapture::ProfilerAudioCapture(ProfilerSessionData* data, const QString& name, const QString& path,
                                           double startTime, int sampleRate, int channelCount, quint64 startPosition)
    : mData(data)
    , mName(name)
    , mStartTime(startTime)
    , mSampleRate(sampleRate)
    , mChannelCount(channelCount)
    , mWriter(new CaptureWriterThread(path, startPosition, sampleRate, channelCount))
{
    // Said while the recording goes on, on the session data's thread.
    if (data) {
        // The handler may run after this capture is gone, so it holds the error text weakly and
        // does nothing once that has expired.
        const std::weak_ptr<QString> told = mError;
        QObject::connect(mWriter, &CaptureWriterThread::failed, data, [told, data](const QString& error) {
            const std::shared_ptr<QString> kept = told.lock();
            if (!kept || !kept->isEmpty())
                return;
            *kept = error;
            emit data->recordingFileFailed(error);
        });
    }
    // Started after the connection is made, as the writer can fail right at its start.
    mWriter->start();
}

ProfilerAudioCapture::ProfilerAudioCapture(ProfilerSessionData* data, const QString& name, double startTime,
                                           int sampleRate, int channelCount, int frameCount)
    : mData(data)
    , mName(name)
    , mStartTime(startTime)
    , mSampleRate(sampleRate)
    , mChannelCount(channelCount)
    , mFrameCount(frameCount)
{
}

ProfilerAudioCapture::~ProfilerAudioCapture()
{
    stop();
}

int ProfilerAudioCapture::frameCount() const
{
    // While recording, this counts the frames the writer has processed, not those still queued.
    return mWriter ? mWriter->framesWritten() : mFrameCount;
}

QString ProfilerAudioCapture::filePath() const
{
    return mWriter || !mData ? QString() : mData->resolveFilePath(mName);
}

QVector<ProfilerCapturePeak> ProfilerAudioCapture::peaks() const
{
    if (mWriter)
        return mWriter->peaks();
    // The flag, not an empty list, marks the peaks as read, so a file that gives none isn't opened
    // again on each call.
    if (!mPeaksKnown) {
        mPeaks = readPeaks(filePath(), mChannelCount);
        mPeaksKnown = true;
    }
    return mPeaks;
}

void ProfilerAudioCapture::append(quint64 position, const qint16* samples, int frames, float scale)
{
    if (!mWriter || frames <= 0)
        return;
    CaptureWriterThread::Block block;
    block.position = position;
    block.scale = scale;
    // The samples are copied, so the caller may reuse its buffer as soon as this returns.
    block.samples = QVector<qint16>(samples, samples + qsizetype(frames) * mChannelCount);
    mWriter->enqueue(std::move(block));
}

// Ends the recording and blocks until the writer has worked off its queue. Further calls, such as
// the destructor's, return at once.
void ProfilerAudioCapture::stop()
{
    if (!mWriter)
        return;
    mWriter->requestStop();
    // Count, peaks and error text are final only after this wait, and they must be fetched before
    // the writer is deleted.
    mWriter->wait();
    mFrameCount = mWriter->framesWritten();
    mPeaks = mWriter->peaks();
    // The writer's failure signal may still be waiting in the event queue. Reporting it here fills
    // mError, and the handler then finds it set and stays silent, so the failure is told once.
    if (mError->isEmpty() && !mWriter->errorString().isEmpty()) {
        *mError = mWriter->errorString();
        if (mData)
            emit mData->recordingFileFailed(*mError);
    }
    mPeaksKnown = true;
    delete mWriter;
    mWriter = nullptr;
    // Sent after mWriter is cleared, so a listener can already get the file path. 96000 frames at
    // 48000 Hz announce a span of 2 seconds.
    if (mData)
        emit mData->uiDataAdded(mStartTime, mStartTime + double(mFrameCount) / mSampleRate);
}
