#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class QIODevice;

namespace Zevo {
class Sound;
}

// Walks through the samples of an audio file (opened through the file-reading sound system) or
// of a PCM block in memory, block by block, and hands every sample as a float between -1 and 1
// to the hooks, frame by frame. Subclasses do something with them.
class AudioFileReader : public QObject
{
    Q_OBJECT
public:
    explicit AudioFileReader(QObject* parent = nullptr);
    ~AudioFileReader() override;

    QString soundFilePath() const { return mSoundFilePath; }
    void setSoundFilePath(const QString& path) { mSoundFilePath = path; }
    int channelCount() const { return mChannelCount; }
    float sampleRate() const { return mSampleRate; }
    unsigned int length() const { return mLength; }
    int bits() const { return mBits; }
    int soundFormat() const { return mSoundFormat; }
    // Frames [start, end) are read; an end of 0 reads to the end.
    void setRange(unsigned int startFrame, unsigned int endFrame);
    unsigned int startFrame() const { return mStartFrame; }
    unsigned int endFrame() const { return mEndFrame; }
    int blockSize() const { return mBlockSize; }
    void setBlockSize(int bytes) { mBlockSize = bytes; }
    // Stops the current or next read before its next block; safe from any thread.
    void cancel() { mCancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return mCancelled.load(std::memory_order_relaxed); }
    // The format of memory to read.
    void setFormat(int bits, int channels, float sampleRate, unsigned int length, int soundFormat);

    void openSound();
    void closeSound();

public slots:
    void readFile();
    // Raw bytes in the reader's format, `byteCount` of them from `data`.
    void readMemory(const char* data, qint64 byteCount);
    void readMemory(const QList<qint16>& samples);

protected:
    virtual void readStarted() { }
    virtual void blockStarted(int block) { }
    virtual void frameStarted(int frame) { }
    virtual void processSample(int channel, float value) { }
    virtual void frameFinished(int frame) { }
    virtual void blockFinished(int block) { }
    virtual void readFinished() { }

    // Converts the whole frames of `byteCount` bytes starting at `byteOffset` of `bytes`.
    void convertBlock(const char* bytes, qint64 byteOffset, qint64 byteCount);
    // Bytes of the frames left to read from the start frame; 0 when the range is empty.
    qint64 bytesToRead() const;

private:
    int mChannelCount = 0;
    float mSampleRate = 0.0f;
    unsigned int mLength = 0;
    QString mSoundFilePath;
    int mBits = 0;
    int mSoundFormat = 0;
    Zevo::Sound* mSound = nullptr;
    unsigned int mStartFrame = 0;
    unsigned int mEndFrame = 0;
    int mBlockSize = 0x10000;
    std::atomic<bool> mCancelled { false };
};

// Writes the 44-byte header of a 16-bit PCM WAV file at the start of an open device.
void writeWaveHeader(QIODevice* device, quint16 channels, int sampleRate, int frames);
// Writes the first `count` samples, little-endian, to an open device.
void writePcmSamples(QIODevice* device, const QVector<qint16>& samples, int count);
