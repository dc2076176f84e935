/*
 * Collects minima and maxima through the reader's hooks; setResolution chooses the block length
 * and whether results leave as signals or stay in the arrays for the accessors.
 */
#pragma once

#include "Framework/AudioFileReader.h"
#include "PeakData.h"

// Computes the peaks of a file while the reader walks it, and hands them out in batches.
class PeakDataGenerator : public AudioFileReader
{
    Q_OBJECT
public:
    explicit PeakDataGenerator(QObject* parent = nullptr);

    void setResolution(double framesPerPeak, bool emitPeaks);
    // Filled after a read with emitting off; a read that emits clears both arrays when it
    // completes.
    const FloatVector& minima() const { return mMin; }
    const FloatVector& maxima() const { return mMax; }

signals:
    void newPeakDataGenerated(FloatVector min, FloatVector max, unsigned int frames);
    void completed();

protected:
    void readStarted() override;
    void processSample(int channel, float value) override;
    void frameFinished(int frame) override;
    void blockFinished(int block) override;
    void readFinished() override;

private:
    void emitPeaks(bool final);

    // One value per block and channel, the channels of a block side by side.
    FloatVector mMin;
    FloatVector mMax;
    unsigned int mFramesProcessed = 0;
    unsigned int mFramesEmitted = 0;
    double mFramesPerPeak = 100.0;
    bool mEmit = true;
    int mCurrentBlock = 0;
};
