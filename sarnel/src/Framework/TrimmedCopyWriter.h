#pragma once

#include "AudioFileReader.h"
#include "DurableFileDevice.h"

#include <QVector>

// Writes a region of an audio file as a new 16-bit PCM WAV file, block by block, so memory stays
// bounded by one decoded block. A region that runs past the end of the file continues from its
// beginning, as a looping sound would, and never holds more than the whole file once.
class TrimmedCopyWriter : public AudioFileReader
{
public:
    TrimmedCopyWriter(const QString& sourcePath, const QString& outputPath);
    ~TrimmedCopyWriter() override;

    // In seconds of source audio; negative values count as 0.
    void setRegion(double startSeconds, double durationSeconds);
    // False for an empty or unreadable source and an output file that cannot be written whole (both
    // leave the output alone; the latter sets the error), and for a source that delivered fewer frames than
    // it announced: the file then holds what was read, under a header that says so.
    bool write();
    // The output file and the system's reason when it could not be written; empty else.
    QString errorString() const { return mError; }

protected:
    void processSample(int channel, float value) override;
    void blockFinished(int block) override;

private:
    DurableFileDevice mOutput;
    QString mError;
    double mStart = 0.0;
    double mDuration = 0.0;
    QVector<qint16> mBuffer;
    qint64 mSamplesWritten = 0;
};
