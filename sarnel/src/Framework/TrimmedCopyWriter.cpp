#include "TrimmedCopyWriter.h"

#include <cmath>

TrimmedCopyWriter::TrimmedCopyWriter(const QString& sourcePath, const QString& outputPath)
    : mOutput(outputPath)
{
    setSoundFilePath(sourcePath);
}

TrimmedCopyWriter::~TrimmedCopyWriter() = default;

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
    const unsigned int start = unsigned(quint32(quint64(qMax(0.0, rate * mStart))) % total);
    const unsigned int count = unsigned(qMin<quint64>(quint32(quint64(qMax(0.0, rate * mDuration))), total));
    const quint64 end = quint64(start) + count;
    mError.clear();
    if (!mOutput.open(QIODevice::WriteOnly)) {
        mError = mOutput.errorString();
        return false;
    }
    const auto channels = quint16(channelCount());
    writeWaveHeader(&mOutput, channels, int(rate), int(count));
    mSamplesWritten = 0;
    if (end > total) {
        AudioFileReader::setRange(start, total);
        readFile();
        AudioFileReader::setRange(0, unsigned(end - total));
        readFile();
    } else if (count > 0) {
        // An end frame of 0 would read to the end of the source, hence only a non-empty range.
        AudioFileReader::setRange(start, unsigned(end));
        readFile();
    }
    // A source that ended early: the header says what the file holds, and the caller is told.
    const qint64 frames = channels > 0 ? mSamplesWritten / channels : 0;
    const bool complete = frames >= qint64(count);
    if (!complete)
        writeWaveHeader(&mOutput, channels, int(rate), int(frames));
    if (!mOutput.commit()) {
        mError = mOutput.errorString();
        return false;
    }
    return complete;
}

void TrimmedCopyWriter::processSample(int, float value)
{
    // Values beyond full scale are clamped rather than wrapped; a value that is not a number is silence.
    const float scaled = std::isnan(value) ? 0.0f : std::trunc(qBound(-1.0f, value, 1.0f) * 32767.0f);
    mBuffer.append(qint16(scaled));
}

void TrimmedCopyWriter::blockFinished(int)
{
    if (mOutput.isOpen()) {
        writePcmSamples(&mOutput, mBuffer, mBuffer.size());
        mSamplesWritten += mBuffer.size();
    }
    // Released, not only emptied: a long region must not keep the largest block's memory.
    mBuffer = QVector<qint16>();
}
