#include "ProfilerAudioCapture.h"

#include "CaptureWriterThread.h"
#include "ProfilerSessionData.h"

ProfilerAudioCapture::ProfilerAudioCapture(ProfilerSessionData* data, const QString& name, const QString& path,
                                           double startTime, int sampleRate, int channelCount, quint64 startPosition)
    : mData(data)
    , mName(name)
    , mStartTime(startTime)
    , mSampleRate(sampleRate)
    , mChannelCount(channelCount)
    , mWriter(new CaptureWriterThread(path, startPosition, sampleRate, channelCount))
{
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
    return mWriter ? mWriter->framesWritten() : mFrameCount;
}

QString ProfilerAudioCapture::filePath() const
{
    return mWriter || !mData ? QString() : mData->resolveFilePath(mName);
}

void ProfilerAudioCapture::append(quint64 position, const qint16* samples, int frames, float scale)
{
    if (!mWriter || frames <= 0)
        return;
    CaptureWriterThread::Block block;
    block.position = position;
    block.scale = scale;
    block.samples = QVector<qint16>(samples, samples + qsizetype(frames) * mChannelCount);
    mWriter->enqueue(std::move(block));
}

void ProfilerAudioCapture::stop()
{
    if (!mWriter)
        return;
    mWriter->requestStop();
    mWriter->wait();
    mFrameCount = mWriter->framesWritten();
    delete mWriter;
    mWriter = nullptr;
    if (mData)
        emit mData->uiDataAdded(mStartTime, mStartTime + double(mFrameCount) / mSampleRate);
}
