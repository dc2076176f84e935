#pragma once

#include "CurveStrategy.h"

#include <QGraphicsWidget>
#include <QPointer>

class EffectMeterDelegate;
class MixerEffect;

// The curve of gain-reduction scales, shared by every such meter: 0 dB at the top, then 12,
// 24 and 48 dB of reduction, and -80 (shown as infinity) at the bottom.
CurveStrategyPointer gainReductionCurve();

// A level meter of one effect beside its controls: a dark plate with the bars and a white
// scale. Its meter follows the effect's output format and the metering settings.
class EffectMeterGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    EffectMeterGraphicsWidget(const CurveStrategyPointer& scale, QGraphicsItem* parent = nullptr);
    ~EffectMeterGraphicsWidget() override;

    EffectMeterDelegate* meter() const { return mMeter; }
    MixerEffect* effect() const { return mEffect; }
    int channelFormat() const { return mChannelFormat; }
    const CurveStrategyPointer& scaleCurve() const { return mScale; }
    // The scale labels from top to bottom.
    QStringList scaleLabels() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void redrawMeters();
    void setEffectOnMeter();
    void updateMetersForFormatChange(int format);
    void updateMetersForOrderingChanged();
    void updateMetersForSoundSystemChange();

protected:
    virtual EffectMeterDelegate* createMeterDelegate(int speakerMode) = 0;
    // Subclasses call it once their own members are set.
    void attachEffect(MixerEffect* effect);
    virtual void meterCreated(EffectMeterDelegate* meter) { Q_UNUSED(meter); }

private:
    QRectF scaleArea() const;

    MixerEffect* mEffect = nullptr;
    CurveStrategyPointer mScale;
    EffectMeterDelegate* mMeter = nullptr;
    int mChannelFormat = 0;
};

class EffectInputMeterGraphicsWidget : public EffectMeterGraphicsWidget
{
    Q_OBJECT
public:
    explicit EffectInputMeterGraphicsWidget(MixerEffect* effect, QGraphicsItem* parent = nullptr);

protected:
    EffectMeterDelegate* createMeterDelegate(int speakerMode) override;
};

class EffectOutputMeterGraphicsWidget : public EffectMeterGraphicsWidget
{
    Q_OBJECT
public:
    explicit EffectOutputMeterGraphicsWidget(MixerEffect* effect, QGraphicsItem* parent = nullptr);

protected:
    EffectMeterDelegate* createMeterDelegate(int speakerMode) override;
};

// The gain reduction of a dynamics effect, read against its make-up gain.
class GRMGraphicsWidget : public EffectMeterGraphicsWidget
{
    Q_OBJECT
public:
    GRMGraphicsWidget(MixerEffect* effect, bool multichannel, QGraphicsItem* parent = nullptr);

    float compensationGain() const { return mCompensationGain; }

public slots:
    void setGainForCompensation(float gain);

protected:
    EffectMeterDelegate* createMeterDelegate(int speakerMode) override;
    void meterCreated(EffectMeterDelegate* meter) override;

private:
    bool mMultichannel;
    float mCompensationGain = 1.0f;
};
