#pragma once

#include "ProfilerAudioCapture.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

// The writer of one audio capture: takes the blocks the producer queues, turns them into
// 16-bit PCM, fills gaps with silence and writes a canonical WAV file in steps of 100 frames.
class CaptureWriterThread : public QThread
{
    Q_OBJECT
public:
    struct Block
    {
        quint64 position = 0; // first frame, on the runtime's clock at the capture's rate
        float scale = 0.0f;   // the block's absolute peak; its samples are normalised to 32767
        QVector<qint16> samples;
    };

    // Gaps of silence are filled up to this length; a larger one (a clock jump) drops the block.
    static constexpr int kMaxCaptureSeconds = 300;

    CaptureWriterThread(const QString& path, quint64 startPosition, int sampleRate, int channelCount);
    ~CaptureWriterThread() override;

    void enqueue(Block block);
    // Asks the thread to finish: it writes what is queued, completes the header and ends.
    void requestStop();
    int framesWritten() const { return mFramesWritten.load(); }
    // The peaks of the frames written so far (a copy: the writer goes on adding).
    QVector<ProfilerCapturePeak> peaks() const;

    static QByteArray wavHeader(int channelCount, int sampleRate, quint32 frames);
    // The file and the system's reason when the capture could not be written; empty else. Read once the
    // thread finished.
    QString errorString() const { return mError; }

signals:
    // On the writer's thread, at the first failure: the file and the system's reason. Nothing more of the
    // capture is written, and the file is removed when the writer ends.
    void failed(const QString& error);

protected:
    void run() override;

private:
    void process(const Block& block);
    void writePending(qint64 frames);
    // Writes to the capture at its end (or at an offset), or notes why it could not; after a failure nothing
    // more is written.
    void writeChecked(const QByteArray& bytes, qint64 offset = -1);
    void fail(const QString& reason);

    QMutex mMutex;
    QWaitCondition mWake;
    QVector<Block> mQueue;
    bool mRunning = true;

    // Written in place: the session moves a capture still being written into a saved session's folder, and
    // the writer goes on writing it there. A capture that could not be written whole is removed.
    QFile mFile;
    QString mError;
    const quint64 mStartPosition;
    const int mSampleRate;
    const int mChannelCount;
    qint64 mFramesReceived = 0;
    std::atomic<int> mFramesWritten { 0 };
    QVector<qint16> mPending;
    mutable QMutex mPeaksMutex;
    ProfilerCapturePeaks mPeaks;
};
