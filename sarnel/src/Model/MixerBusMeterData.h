#pragma once

#include "zevo_dsp.h"

#include <QHash>
#include <QObject>
#include <QUuid>

class MixerBus;
class MixerEffect;

// The levels the runtime measured for one bus, written by the sound system's metering pass
// and read by meters, control surfaces and scripts: the bus's input and output, the output
// of each reported effect, and the time between the two latest passes. The level entering
// an effect is derived, the fader's gain included, since the runtime does not report it.
// Never saved; a child of its bus.
class MixerBusMeterData : public QObject
{
    Q_OBJECT
public:
    using Record = Zevo::DspMeteringInfo;

    explicit MixerBusMeterData(MixerBus* bus);

    MixerBus* bus() const { return mBus; }
    // The output-side record when `outputSide`, else the input side.
    void meteringInfo(bool outputSide, Record& out) const;
    void setMeteringInfo(const Record& input, const Record& output);
    void setEffectMeteringInfo(const QUuid& effectId, const Record& record);
    // A zero record for an effect never reported, whichever side is asked for.
    void effectMeteringInfo(const MixerEffect* effect, bool outputSide, Record& out) const;
    // The record entering the effect: the bus input for the first effect, the fader's gain
    // applied right after the fader, else the previous effect's output.
    void effectInputMeteringInfo(const MixerEffect* effect, Record& out) const;
    // Hands the record to the loudness meter of that id in the bus's model; others are ignored.
    void setLoudnessInfo(const QUuid& effectId, const Zevo::ZEVO_DSP_LOUDNESS_INFO& record);
    // Stores the time since the previous pass, truncated to milliseconds, and announces the pass.
    void markUpdated(float elapsedSeconds);
    int elapsedMilliseconds() const { return mElapsedMilliseconds; }

    static Record zeroRecord();
    // Every peak and RMS level of the record's channels (at most 32) times the gain.
    static void scale(Record& record, float gain);

signals:
    void meterUpdated();

private:
    MixerBus* mBus;
    Record mInput;
    Record mOutput;
    QHash<QUuid, Record> mEffects;
    int mElapsedMilliseconds = 0;
};
