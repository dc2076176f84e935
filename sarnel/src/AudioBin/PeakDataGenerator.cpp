/*
 * Folds the samples delivered by the base reader into lowest and highest values per block and
 * channel. readStarted sizes the arrays, processSample updates the block that frameFinished
 * selects, and emitPeaks sends out what was gathered at the end of a read block. With emitting
 * off, the arrays stay filled for the caller to read after the run.
 */
#include "PeakDataGenerator.h"

#include <cmath>

PeakDataGenerator::PeakDataGenerator(QObject* parent)
    : AudioFileReader(parent)
{
    setBlockSize(0x100000);
    // Queued connections can only carry a FloatVector once its type is registered.
    qRegisterMetaType<FloatVector>("FloatVector");
}

void PeakDataGenerator::setResolution(double framesPerPeak, bool emitPeaks)
{
    mFramesPerPeak = framesPerPeak;
    mEmit = emitPeaks;
}

void PeakDataGenerator::readStarted()
{
    mFramesProcessed = 0;
    mFramesEmitted = 0;
    mCurrentBlock = 0;
    // An end frame of 0 means the end of the file. 250 frames at 100 per peak need 3 blocks, the
    // last one partly filled.
    const unsigned int end = endFrame() ? endFrame() : length();
    const double frames = end > startFrame() ? double(end - startFrame()) : 0.0;
    const int blocks = mFramesPerPeak > 0.0 ? int(std::ceil(frames / mFramesPerPeak)) : 0;
    mMin.fill(PeakData::kEmptyMin, blocks * channelCount());
    mMax.fill(-PeakData::kEmptyMin, blocks * channelCount());
}

void PeakDataGenerator::processSample(int channel, float value)
{
    // Channels are interleaved: with 2 channels, block 3 of channel 1 sits at index 7.
    const int index = channel + mCurrentBlock * channelCount();
    if (index >= mMin.size())
        return;
    // Maps -1..1 to 0..1, so silence at 0 becomes 0.5.
    const float v = (value + 1.0f) * 0.5f;
    if (v < mMin[index])
        mMin[index] = v;
    if (!(v < mMax[index]))
        mMax[index] = v;
}

void PeakDataGenerator::frameFinished(int)
{
    ++mFramesProcessed;
    mCurrentBlock = int(std::floor(mFramesProcessed / mFramesPerPeak));
}

void PeakDataGenerator::blockFinished(int)
{
    emitPeaks(false);
}

void PeakDataGenerator::readFinished()
{
    emitPeaks(true);
}

void PeakDataGenerator::emitPeaks(bool final)
{
    if (!mEmit)
        return;
    const int channels = channelCount();
    const int first = int(mFramesEmitted / mFramesPerPeak);
    const unsigned int newFrames = mFramesProcessed - mFramesEmitted;
    const int blocks = int(newFrames / mFramesPerPeak);
    const int count = qMax(0, qMin(blocks * channels, mMin.size() - first * channels));
    const FloatVector min = mMin.mid(first * channels, count);
    const FloatVector max = mMax.mid(first * channels, count);
    mFramesEmitted = mFramesProcessed;
    if (blocks > 0)
        emit newPeakDataGenerated(min, max, newFrames);
    if (final) {
        emit completed();
        mMin = FloatVector();
        mMax = FloatVector();
    }
}
