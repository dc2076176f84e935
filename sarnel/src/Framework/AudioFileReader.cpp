#include "AudioFileReader.h"

#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo.h"

#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <cstring>
#include <vector>

AudioFileReader::AudioFileReader(QObject* parent)
    : QObject(parent)
{
}

AudioFileReader::~AudioFileReader()
{
    closeSound();
}

void AudioFileReader::setRange(unsigned int startFrame, unsigned int endFrame)
{
    mStartFrame = startFrame;
    mEndFrame = endFrame;
}

void AudioFileReader::setFormat(int bits, int channels, float sampleRate, unsigned int length, int soundFormat)
{
    mBits = bits;
    mChannelCount = channels;
    mSampleRate = sampleRate;
    mLength = length;
    mSoundFormat = soundFormat;
}

void AudioFileReader::openSound()
{
    closeSound();
    SoundSystem* files = globalSoundSystem();
    Zevo::System* system = files ? files->system() : nullptr;
    if (!system)
        return;
    ZEVO_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = int(sizeof(exinfo));
    exinfo.decodebuffersize = 4096;
    const QByteArray path = soundFilePath().toUtf8();
    if (LOG_ZEVO_ERROR(system->createStream(path.constData(), ZEVO_OPENONLY | ZEVO_ACCURATETIME, &exinfo, &mSound))
        != ZEVO_OK) {
        mSound = nullptr;
        return;
    }
    LOG_ZEVO_ERROR(mSound->getLength(&mLength, ZEVO_TIMEUNIT_PCM));
    LOG_ZEVO_ERROR(mSound->getFormat(nullptr, &mSoundFormat, &mChannelCount, &mBits));
    LOG_ZEVO_ERROR(mSound->getDefaults(&mSampleRate, nullptr));
}

void AudioFileReader::closeSound()
{
    if (!mSound)
        return;
    LOG_ZEVO_ERROR(mSound->release());
    mSound = nullptr;
}

qint64 AudioFileReader::bytesToRead() const
{
    const unsigned int end = mEndFrame ? mEndFrame : mLength;
    // A start at or past the end reads nothing.
    if (end <= mStartFrame || mBits <= 0 || mChannelCount <= 0)
        return 0;
    return qint64(mBits / 8) * qint64(end - mStartFrame) * mChannelCount;
}

void AudioFileReader::convertBlock(const char* bytes, qint64 byteOffset, qint64 byteCount)
{
    const int bytesPerSample = mBits / 8;
    if (bytesPerSample <= 0 || mChannelCount <= 0)
        return;
    const qint64 frames = byteCount / (qint64(bytesPerSample) * mChannelCount);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes) + byteOffset;
    for (qint64 frame = 0; frame < frames; ++frame) {
        frameStarted(int(frame));
        for (int channel = 0; channel < mChannelCount; ++channel) {
            float value = 0.0f;
            if (mSoundFormat == ZEVO_SOUND_FORMAT_PCMFLOAT) {
                std::memcpy(&value, data, sizeof(float));
            } else {
                switch (mBits) {
                case 8: value = float(qint8(data[0])) / 127.0f; break;
                case 16: value = float(qFromLittleEndian<qint16>(data)) / 32767.0f; break;
                case 24: {
                    qint32 sample = qint32(data[0]) | (qint32(data[1]) << 8) | (qint32(data[2]) << 16);
                    if (sample & 0x800000)
                        sample |= ~0xFFFFFF;
                    value = float(sample) / 8388607.0f;
                    break;
                }
                case 32: value = float(double(qFromLittleEndian<qint32>(data)) * (1.0 / 2147483648.0)); break;
                default: break;
                }
            }
            processSample(channel, value);
            data += bytesPerSample;
        }
        frameFinished(int(frame));
    }
}

void AudioFileReader::readFile()
{
    openSound();
    readStarted();
    qint64 remaining = mSound ? bytesToRead() : 0;
    std::vector<char> buffer(size_t(qMax(mBlockSize, 0)));
    const int bytesPerSample = mBits / 8;
    unsigned int position = mStartFrame;
    int result = ZEVO_OK;
    for (int block = 0; remaining > 0 && !buffer.empty(); ++block) {
        if (isCancelled() || result != ZEVO_OK)
            break;
        LOG_ZEVO_ERROR(mSound->seekData(position));
        blockStarted(block);
        unsigned int read = 0;
        const unsigned int wanted = unsigned(qMin<qint64>(mBlockSize, remaining));
        result = mSound->readData(buffer.data(), wanted, &read);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            logZevoError(result, "mSound->readData(buffer, wanted, &read)", SARNEL_SOURCE_NAME, __LINE__);
        convertBlock(buffer.data(), 0, read);
        blockFinished(block);
        remaining -= read;
        position += unsigned((read / unsigned(bytesPerSample)) / unsigned(mChannelCount));
        if (read == 0 && result == ZEVO_OK)
            break; // nothing came: the stream is shorter than it said
    }
    readFinished();
    closeSound();
    // A cancel asked for before the read began still stops it; the next read starts afresh.
    mCancelled.store(false, std::memory_order_relaxed);
}

void AudioFileReader::readMemory(const QList<qint16>& samples)
{
    readStarted();
    const int bytesPerSample = mBits / 8;
    if (bytesPerSample != 2 || mBlockSize < bytesPerSample) {
        readFinished();
        mCancelled.store(false, std::memory_order_relaxed);
        return;
    }
    QVector<qint16> buffer(mBlockSize / bytesPerSample);
    const qint64 first = qint64(mStartFrame) * mChannelCount;
    // Never past the samples given.
    qint64 remaining = qMin(bytesToRead(), qMax<qint64>(0, (qint64(samples.size()) - first) * bytesPerSample));
    for (int block = 0; remaining > 0; ++block) {
        if (isCancelled())
            break;
        blockStarted(block);
        const qint64 count = qMin<qint64>(mBlockSize, remaining);
        const qint64 from = first + qint64(block) * mBlockSize / bytesPerSample;
        for (qint64 i = 0; i < count / bytesPerSample; ++i)
            buffer[int(i)] = qToLittleEndian(samples.at(int(from + i)));
        convertBlock(reinterpret_cast<const char*>(buffer.constData()), 0, count);
        blockFinished(block);
        remaining -= count;
    }
    readFinished();
    mCancelled.store(false, std::memory_order_relaxed);
}

void AudioFileReader::readMemory(const char* data, qint64 byteCount)
{
    readStarted();
    const int bytesPerSample = mBits / 8;
    const qint64 offset = qint64(bytesPerSample) * mStartFrame * mChannelCount;
    qint64 remaining = data && mBlockSize > 0 ? qMin(bytesToRead(), qMax<qint64>(0, byteCount - offset)) : 0;
    for (int block = 0; remaining > 0; ++block) {
        if (isCancelled())
            break;
        blockStarted(block);
        const qint64 count = qMin<qint64>(mBlockSize, remaining);
        convertBlock(data, qint64(block) * mBlockSize + offset, count);
        blockFinished(block);
        remaining -= count;
    }
    readFinished();
    mCancelled.store(false, std::memory_order_relaxed);
}

void writeWaveHeader(QIODevice* device, quint16 channels, int sampleRate, int frames)
{
    if (!device || !device->isOpen())
        return;
    const quint32 dataBytes = quint32(frames) * channels * 2u;
    unsigned char header[44];
    auto put32 = [&header](int at, quint32 value) { qToLittleEndian<quint32>(value, header + at); };
    auto put16 = [&header](int at, quint16 value) { qToLittleEndian<quint16>(value, header + at); };
    std::memcpy(header, "RIFF", 4);
    put32(4, dataBytes + 36);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, quint32(sampleRate));
    put32(28, quint32(sampleRate) * channels * 2u);
    put16(32, quint16(channels * 2));
    put16(34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
    device->seek(0);
    device->write(reinterpret_cast<const char*>(header), sizeof(header));
}

void writePcmSamples(QIODevice* device, const QVector<qint16>& samples, int count)
{
    if (!device || !device->isOpen())
        return;
    count = qBound(0, count, samples.size());
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(samples.at(i), bytes.data() + i * 2);
    device->write(bytes);
}
