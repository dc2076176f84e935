#include "TrimmedCopyWriter.h"

#include <cmath>

TrimmedCopyWriter::TrimmedCopyWriter(const QString& sourcePath, const QString& outputPath)
    : mOutput(outputPath)
{
    setSoundFilePath(sourcePath);
}

void TrimmedCopyWriter::setRegion(double startSeconds, double durationSeconds)
{
    mStart = startSeconds;
    mDuration = durationSeconds;
}

bool TrimmedCopyWriter::write()
{
    openSound();
    closeSound();
    const unsigned int total = length();
    if (total == 0)
        return false;
    const double rate = sampleRate();
    const unsigned int start = unsigned((quint64(qMax(0.0, rate * mStart))) % total);
    const unsigned int count = unsigned(qMin<quint64>(quint64(qMax(0.0, rate * mDuration)), total));
    const quint64 end = quint64(start) + count;
    if (!mOutput.open(QIODevice::WriteOnly))
        return false;
    writePcm16WavHeader(&mOutput, quint16(channelCount()), int(rate), int(count));
    if (end > total) {
        setRange(start, total);
        readFile();
        setRange(0, unsigned(end - total));
    } else {
        setRange(start, unsigned(end));
    }
    readFile();
    mOutput.close();
    return true;
}

void TrimmedCopyWriter::processSample(int channel, float value)
{
    // Values beyond full scale are clamped rather than wrapped.
    const float scaled = std::trunc(qBound(-1.0f, value, 1.0f) * 32767.0f);
    mBuffer.append(qint16(scaled));
}

void TrimmedCopyWriter::blockFinished(int block)
{
    writePcmSamples(&mOutput, mBuffer, mBuffer.size());
    mBuffer.clear();
}
