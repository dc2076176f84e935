#include "CaptureWriterThread.h"

#include "Framework/FileOperator.h"
#include "Framework/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

const int kFramesPerStep = 100;

void putLE32(char* at, quint32 value) { qToLittleEndian(value, at); }
void putLE16(char* at, quint16 value) { qToLittleEndian(value, at); }

} // namespace

CaptureWriterThread::CaptureWriterThread(const QString& path, quint64 startPosition, int sampleRate, int channelCount)
    : mFile(path)
    , mStartPosition(startPosition)
    , mSampleRate(sampleRate)
    , mChannelCount(channelCount)
{
    // Made here, on the recording's thread, not by the writer when it starts: a save that comes first sees
    // the capture being written and keeps it in the unsaved folder, rather than clearing a folder the writer
    // is about to write into.
    // Unbuffered: each write goes to the descriptor, whose failure gives the system's reason.
    QDir().mkpath(QFileInfo(mFile.fileName()).absolutePath());
    mFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

CaptureWriterThread::~CaptureWriterThread()
{
    requestStop();
    wait();
}

QByteArray CaptureWriterThread::wavHeader(int channelCount, int sampleRate, quint32 frames)
{
    char h[44] = {};
    const quint32 dataBytes = frames * quint32(channelCount) * 2u;
    memcpy(h, "RIFF", 4);
    putLE32(h + 4, 36u + dataBytes);
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    putLE32(h + 16, 16);
    putLE16(h + 20, 1);
    putLE16(h + 22, quint16(channelCount));
    putLE32(h + 24, quint32(sampleRate));
    putLE32(h + 28, quint32(channelCount) * quint32(sampleRate) * 2u);
    putLE16(h + 32, quint16(channelCount * 2));
    putLE16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    putLE32(h + 40, dataBytes);
    return QByteArray(h, int(sizeof(h)));
}

void CaptureWriterThread::enqueue(Block block)
{
    {
        QMutexLocker lock(&mMutex);
        mQueue.append(std::move(block));
    }
    mWake.wakeAll();
}

QVector<ProfilerCapturePeak> CaptureWriterThread::peaks() const
{
    QMutexLocker lock(&mPeaksMutex);
    return mPeaks.peaks();
}

void CaptureWriterThread::requestStop()
{
    {
        QMutexLocker lock(&mMutex);
        mRunning = false;
    }
    mWake.wakeAll();
}

void CaptureWriterThread::run()
{
    // A file that could not be opened still has its frames counted; nothing is written.
    if (mFile.isOpen()) {
        writeChecked(wavHeader(mChannelCount, mSampleRate, 0));
    } else {
        fail(mFile.errorString());
        writeLog(LogCategoryGeneral, LogLevelError, mError);
    }
    for (;;) {
        QVector<Block> taken;
        bool running = true;
        {
            QMutexLocker lock(&mMutex);
            while (mQueue.isEmpty() && mRunning)
                mWake.wait(&mMutex);
            taken.swap(mQueue);
            running = mRunning;
        }
        for (const Block& block : taken)
            process(block);
        // The queue is drained before finishing: blocks handed over before the stop are kept.
        if (!running)
            break;
    }
    writePending(mPending.size() / mChannelCount);
    if (mFile.isOpen()) {
        writeChecked(wavHeader(mChannelCount, mSampleRate, quint32(mFramesWritten.load())), 0);
        // On the disk before the capture counts as written.
        if (mError.isEmpty() && ::fsync(mFile.handle()) != 0)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        mFile.close();
        if (mError.isEmpty() && mFile.error() != QFileDevice::NoError)
            fail(mFile.errorString());
        if (!mError.isEmpty()) {
            mFile.remove();
            writeLog(LogCategoryGeneral, LogLevelError, mError);
        }
    }
}

void CaptureWriterThread::fail(const QString& reason)
{
    if (!mError.isEmpty())
        return;
    mError = QCoreApplication::translate("DurableFile", "Failed to write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(mFile.fileName()).absoluteFilePath()), reason);
    emit failed(mError);
}

void CaptureWriterThread::writeChecked(const QByteArray& bytes, qint64 offset)
{
    QString reason;
    if (mError.isEmpty() && !writeAllBytes(mFile.handle(), bytes.constData(), bytes.size(), offset, reason))
        fail(reason);
}

void CaptureWriterThread::process(const Block& block)
{
    const qint64 frames = block.samples.size() / mChannelCount;
    qint64 offset = qint64(block.position - mStartPosition);
    qint64 skip = 0;
    if (offset > mFramesReceived) {
        const qint64 gap = offset - mFramesReceived;
        // A clock jump would otherwise write gigabytes of silence.
        if (gap > qint64(kMaxCaptureSeconds) * mSampleRate)
            return;
        mPending.insert(mPending.size(), int(gap * mChannelCount), qint16(0));
    } else if (offset < mFramesReceived) {
        // Audio that overlaps what has arrived already (the clock went back) is dropped.
        skip = std::min(frames, mFramesReceived - offset);
        offset += skip;
    }
    const double factor = double(block.scale) / 32767.0 * 32768.0;
    mPending.reserve(mPending.size() + int((frames - skip) * mChannelCount));
    for (qint64 i = skip * mChannelCount; i < frames * mChannelCount; ++i) {
        const double value = std::trunc(double(block.samples[int(i)]) * factor);
        mPending.append(qint16(qBound(-32768.0, value, 32767.0)));
    }
    if (frames > skip)
        mFramesReceived = offset + (frames - skip);
    const qint64 pendingFrames = mPending.size() / mChannelCount;
    writePending(pendingFrames - pendingFrames % kFramesPerStep);
}

void CaptureWriterThread::writePending(qint64 frames)
{
    if (frames <= 0)
        return;
    const int count = int(frames * mChannelCount);
    if (mFile.isOpen()) {
        QByteArray bytes(count * 2, Qt::Uninitialized);
        char* out = bytes.data();
        for (int i = 0; i < count; ++i)
            qToLittleEndian(quint16(mPending[i]), out + 2 * i);
        writeChecked(bytes);
    }
    {
        QMutexLocker lock(&mPeaksMutex);
        mPeaks.add(mPending.constData(), frames, mChannelCount);
    }
    mFramesWritten.fetch_add(int(frames));
    mPending.remove(0, count);
}
