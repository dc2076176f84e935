#pragma once

#include <QDateTime>
#include <QLineF>
#include <QMap>
#include <QMetaType>
#include <QVector>

class QDataStream;

using FloatVector = QVector<float>;

// Waveform peaks: for every block of frames and every channel the lowest and highest sample,
// normalised to 0..1 (0.5 is silence), with coarser levels for zoomed-out drawing.
class PeakData
{
public:
    static constexpr float kEmptyMin = 3.4028235e38f;

    PeakData(unsigned int totalFrames, int channels, double framesPerPeak, const QDateTime& timeStamp);
    // The view of a record's level `factor`; shares its values.
    PeakData(const PeakData& record, int factor);

    const FloatVector& values() const { return mValues; }
    const QMap<int, FloatVector>& levels() const { return mLevels; }
    unsigned int framesWritten() const { return mFramesWritten; }
    unsigned int totalFrames() const { return mTotalFrames; }
    int channels() const { return mChannels; }
    double framesPerPeak() const { return mFramesPerPeak; }
    QDateTime timeStamp() const { return mTimeStamp; }
    int costInKB() const;

    void append(const FloatVector& min, const FloatVector& max, unsigned int frames);
    void buildLevels();
    int levelFor(double framesPerPixel) const;
    void appendLines(double x0, double height, double framesPerPixel, double startFrame, double endFrame,
                     QVector<QLineF>& lines) const;

    // The record part of a peak file; readFrom gives null for a damaged record.
    void writeTo(QDataStream& stream) const;
    static PeakData* readFrom(QDataStream& stream, unsigned int totalFrames, int channels, const QDateTime& timeStamp);

private:
    FloatVector mValues;
    QMap<int, FloatVector> mLevels;
    unsigned int mFramesWritten = 0;
    unsigned int mTotalFrames = 0;
    int mChannels = 0;
    double mFramesPerPeak = 100.0;
    QDateTime mTimeStamp;
};

Q_DECLARE_METATYPE(FloatVector)
