#pragma once

#include "AudioFileReader.h"

#include <QFile>
#include <QVector>

// Writes a region of an audio file as a new 16-bit PCM WAV file. A region that runs past the
// end of the file continues once from its beginning.
class TrimmedCopyWriter : public AudioFileReader
{
public:
    TrimmedCopyWriter(const QString& sourcePath, const QString& outputPath);

    void setRegion(double startSeconds, double durationSeconds);
    // False for an empty source or an output file that cannot be written.
    bool write();

protected:
    void processSample(int channel, float value) override;
    void blockFinished(int block) override;

private:
    QFile mOutput;
    double mStart = 0.0;
    double mDuration = 0.0;
    QVector<qint16> mBuffer;
};
