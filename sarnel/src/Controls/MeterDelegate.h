#pragma once

#include "Controls/MeterChannels.h"
#include "ManagedObjectPtr.h"

#include "zevo_dsp.h"

#include <QList>
#include <QObject>

class MixerBus;
class MixerBusMeterData;
class MixerEffect;
class QPainter;

// The non-visual half of a level meter: binds to the metering data of a bus or an effect, turns
// each metering update into displayed levels and announces movements worth a repaint. Its owner
// places it and asks it to paint itself into a rectangle; all meters are vertical.
class MeterDelegate : public QObject
{
    Q_OBJECT
public:
    explicit MeterDelegate(QObject* parent = nullptr);

    virtual void setScale(const CurveStrategyPointer& scale) = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) = 0;
    virtual double meterWidth() const { return 0.0; }
    virtual double meterHeight() const { return 0.0; }
    virtual void resetLevels() = 0;
    // True when a channel moved by more than half a pixel since it was last painted.
    virtual bool needsRepaint() const = 0;

    bool isVisible() const { return mVisible; }
    void setVisible(bool visible);

    // The channels a metering record is read for: its own count, at most the 32 it holds.
    static int recordChannelCount(const Zevo::DspMeteringInfo& record);

signals:
    void levelsChanged();
    void visibleChanged(bool visible);

protected slots:
    // Announces the levels when they moved visibly.
    void updateLevels();

private:
    bool mVisible = true;
};

// A meter of one side of a bus: 0 the bus's input, 1 its output.
class BusMeterDelegate : public MeterDelegate
{
    Q_OBJECT
public:
    explicit BusMeterDelegate(int side, QObject* parent = nullptr);
    ~BusMeterDelegate() override;

    // Retains the bus and raises its metering client count; the previous bus is released.
    void setMixerBus(MixerBus* bus);
    MixerBus* mixerBus() const;
    int side() const { return mSide; }

protected slots:
    // Reads the bus's levels of the side and applies the ballistics over that interval.
    virtual void updateLevels(int milliseconds);

protected:
    // The bus's record of the side; zero without a bus.
    Zevo::DspMeteringInfo readRecord() const;

private slots:
    void update();

private:
    void releaseBus();

    ManagedObjectPtr mBus;
    int mSide;
};

// A meter of one effect: its input or output levels, or its gain reduction.
class EffectMeterDelegate : public MeterDelegate
{
    Q_OBJECT
public:
    explicit EffectMeterDelegate(QObject* parent = nullptr);
    ~EffectMeterDelegate() override;

    // Retains the effect and the bus whose chain holds it; the previous ones are released.
    void setEffect(MixerEffect* effect);
    MixerEffect* effect() const;

protected slots:
    virtual void updateLevels(int milliseconds);
    // Any bypass change drops the meter to rest; the next metering update refills it.
    void setMeterBypass(bool bypass);

protected:
    // The effect's input (false) or output (true) record; zero when unbound or unknown.
    Zevo::DspMeteringInfo readRecord(bool outputSide) const;

private slots:
    void update();

private:
    void release();

    ManagedObjectPtr mEffect;
    ManagedObjectPtr mBus;
};

// Where the bars of a multichannel meter go: the metering settings' layout for the speaker mode,
// or, for a mode without one, the channels side by side.
struct MeterChannelLayout
{
    int channelCount = 0;
    QList<double> offsets;
    double totalWidth = 0.0;
    double barWidth = 0.0;
    double gap = 2.0;
    double groupGap = 6.0;

    static MeterChannelLayout forSpeakerMode(int speakerMode, double barWidth);
};
