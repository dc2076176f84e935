/*
 * Turns an effect's metering records into bars. The gain-reduction meters divide the output level
 * by the input level and multiply by a factor that takes the make-up gain out; the level meter
 * shows one of the two records as it is. An update reads the records, feeds the channels and then
 * runs the base class's own update, while painting, resetting and the repaint test are handed on
 * to the channels. The layout is worked out once, in the constructor, and fixes the number of bars
 * and their offsets.
 */
#include "Controls/EffectMeters.h"

#include <algorithm>
#include <cmath>

namespace {

double effectBarWidth(int channels)
{
    // Narrower bars hold the wide layouts in check: six bars of 8 and eight bars of 6 both add up
    // to 48.
    return channels >= 7 ? 6.0 : 8.0;
}

MeterChannelLayout effectLayout(int speakerMode)
{
    // The bar width depends on the channel count, which comes from the layout itself, so a first
    // layout with width 0 is made for its count alone.
    const int channels = MeterChannelLayout::forSpeakerMode(speakerMode, 0).channelCount;
    return MeterChannelLayout::forSpeakerMode(speakerMode, effectBarWidth(channels));
}

} // namespace

void EffectGainReductionMeterDelegate::setCompensationGain(float gainDb)
{
    // The inverse of the gain as an amplitude factor: 6 dB gives about 0.5, -6 dB about 2. From 80
    // dB on it is 0, which pulls the ratio to 0 for an input that sounds.
    mCompensationFactor = gainDb >= 80.0f ? 0.0f : std::pow(10.0f, -gainDb / 20.0f);
}

CompactEffectGRM::CompactEffectGRM(QObject* parent)
    : EffectGainReductionMeterDelegate(parent)
    , mChannel(8.0)
{
}

void CompactEffectGRM::setScale(const CurveStrategyPointer& scale)
{
    mChannel.scale = scale;
}

void CompactEffectGRM::paint(QPainter& painter, const QRectF& rect)
{
    mChannel.paint(painter, rect);
}

void CompactEffectGRM::resetLevels()
{
    mChannel.reset();
}

bool CompactEffectGRM::needsRepaint() const
{
    return mChannel.needsRepaint();
}

void CompactEffectGRM::updateLevels(int milliseconds)
{
    const Zevo::DspMeteringInfo input = readRecord(false);
    const Zevo::DspMeteringInfo output = readRecord(true);
    float inputSum = 0.0f;
    float outputSum = 0.0f;
    // Summed squares compare the power of the channels together. Two channels falling from 0.5 to
    // 0.25 give sums of 0.5 and 0.125, and the root of their quotient 0.25 is a ratio of 0.5.
    for (int i = 0; i < recordChannelCount(input); ++i) {
        inputSum += input.rmslevel[i] * input.rmslevel[i];
        outputSum += output.rmslevel[i] * output.rmslevel[i];
    }
    // A silent input counts as no reduction: the 1 avoids a division by zero, and the compensation
    // is not applied to it.
    const float ratio = inputSum == 0.0f ? 1.0f : std::sqrt(outputSum / inputSum) * compensationFactor();
    mChannel.update(ratio, milliseconds);
    MeterDelegate::updateLevels();
}

MultichannelEffectGRM::MultichannelEffectGRM(int speakerMode, QObject* parent)
    : EffectGainReductionMeterDelegate(parent)
    , mLayout(effectLayout(speakerMode))
{
    mChannels.assign(static_cast<size_t>(mLayout.channelCount), GainReductionChannel(mLayout.barWidth));
}

void MultichannelEffectGRM::setScale(const CurveStrategyPointer& scale)
{
    for (GainReductionChannel& channel : mChannels)
        channel.scale = scale;
}

void MultichannelEffectGRM::paint(QPainter& painter, const QRectF& rect)
{
    for (size_t i = 0; i < mChannels.size(); ++i) {
        mChannels[i].paint(painter, QRectF(rect.left() + mLayout.offsets.value(static_cast<int>(i)), rect.top(),
                                        mChannels[i].barWidth, rect.height()));
    }
}

void MultichannelEffectGRM::resetLevels()
{
    for (GainReductionChannel& channel : mChannels)
        channel.reset();
}

bool MultichannelEffectGRM::needsRepaint() const
{
    return std::any_of(
        mChannels.begin(), mChannels.end(), [](const GainReductionChannel& c) { return c.needsRepaint(); });
}

void MultichannelEffectGRM::updateLevels(int milliseconds)
{
    const Zevo::DspMeteringInfo input = readRecord(false);
    const Zevo::DspMeteringInfo output = readRecord(true);
    // Channels past the 32nd are not updated. As above, a silent channel reads as no reduction,
    // but here each channel is judged by itself.
    for (size_t i = 0; i < mChannels.size() && i < 32; ++i) {
        const float in = input.rmslevel[i];
        mChannels[i].update(in == 0.0f ? 1.0f : output.rmslevel[i] / in * compensationFactor(), milliseconds);
    }
    MeterDelegate::updateLevels();
}

MultichannelEffectMeter::MultichannelEffectMeter(int speakerMode, int side, QObject* parent)
    : EffectMeterDelegate(parent)
    , mLayout(effectLayout(speakerMode))
    , mSide(side)
{
    mChannels.assign(static_cast<size_t>(mLayout.channelCount), MeterChannel(mLayout.barWidth));
}

void MultichannelEffectMeter::setScale(const CurveStrategyPointer& scale)
{
    for (MeterChannel& channel : mChannels)
        channel.scale = scale;
}

void MultichannelEffectMeter::paint(QPainter& painter, const QRectF& rect)
{
    for (size_t i = 0; i < mChannels.size(); ++i) {
        mChannels[i].paint(painter, QRectF(rect.left() + mLayout.offsets.value(static_cast<int>(i)), rect.top(),
                                        mLayout.barWidth, rect.height()));
    }
}

void MultichannelEffectMeter::resetLevels()
{
    for (MeterChannel& channel : mChannels)
        channel.reset();
}

bool MultichannelEffectMeter::needsRepaint() const
{
    return std::any_of(mChannels.begin(), mChannels.end(), [](const MeterChannel& c) { return c.needsRepaint(); });
}

void MultichannelEffectMeter::updateLevels(int milliseconds)
{
    // Side 1 reads the output record; any other value reads the input.
    const Zevo::DspMeteringInfo record = readRecord(mSide == 1);
    for (size_t i = 0; i < mChannels.size() && i < 32; ++i) {
        mChannels[i].updateRms(record.rmslevel[i], milliseconds);
        mChannels[i].updatePeak(record.peaklevel[i], milliseconds);
    }
    MeterDelegate::updateLevels();
}
