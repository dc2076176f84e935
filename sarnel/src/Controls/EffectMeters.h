#pragma once

#include "Controls/MeterDelegate.h"

#include <vector>

// The gain reduction of an effect, without its make-up gain.
class EffectGainReductionMeterDelegate : public EffectMeterDelegate
{
    Q_OBJECT
public:
    using EffectMeterDelegate::EffectMeterDelegate;

    // The effect's make-up gain in dB; 80 dB or more makes the meter read -80.
    void setCompensationGain(float gainDb);
    float compensationFactor() const { return mCompensationFactor; }

private:
    float mCompensationFactor = 1.0f;
};

// One gain-reduction channel for all channels.
class CompactEffectGRM : public EffectGainReductionMeterDelegate
{
    Q_OBJECT
public:
    explicit CompactEffectGRM(QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    double meterWidth() const override { return 8.0; }
    void resetLevels() override;
    bool needsRepaint() const override;
    const GainReductionChannel& channel() const { return mChannel; }

protected:
    void updateLevels(int milliseconds) override;

private:
    GainReductionChannel mChannel;
};

// One gain-reduction channel per speaker channel.
class MultichannelEffectGRM : public EffectGainReductionMeterDelegate
{
    Q_OBJECT
public:
    explicit MultichannelEffectGRM(int speakerMode, QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    double meterWidth() const override { return mLayout.totalWidth; }
    void resetLevels() override;
    bool needsRepaint() const override;
    const std::vector<GainReductionChannel>& channels() const { return mChannels; }

protected:
    void updateLevels(int milliseconds) override;

private:
    MeterChannelLayout mLayout;
    std::vector<GainReductionChannel> mChannels;
};

// One standard channel per speaker channel of an effect's input (side 0) or output (side 1).
class MultichannelEffectMeter : public EffectMeterDelegate
{
    Q_OBJECT
public:
    MultichannelEffectMeter(int speakerMode, int side, QObject* parent = nullptr);

    void setScale(const CurveStrategyPointer& scale) override;
    void paint(QPainter& painter, const QRectF& rect) override;
    double meterWidth() const override { return mLayout.totalWidth; }
    void resetLevels() override;
    bool needsRepaint() const override;
    const std::vector<MeterChannel>& channels() const { return mChannels; }

protected:
    void updateLevels(int milliseconds) override;

private:
    MeterChannelLayout mLayout;
    int mSide;
    std::vector<MeterChannel> mChannels;
};
