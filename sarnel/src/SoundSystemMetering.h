#pragma once

#include "zevo_dsp.h"

#include <QMap>
#include <QObject>
#include <QUuid>

#include <functional>

class ManagedObjectDataSet;
class MixerBusMeterData;
class SoundSystem;

namespace Zevo {
struct MixerMonitoringData;
}

// The levels of the project's buses, effects and loudness meters from the runtime's metering
// records: the sound system's own runtime while it is not linked to a game, the game's while it
// is. Every id a record names is kept until it has gone 60 s without one; ids that a record no
// longer names read as silent. The buses' meter data hear of each record.
class SoundSystemMetering : public QObject
{
    Q_OBJECT
public:
    enum Kind { BusKind = 0, EffectKind = 1, LoudnessKind = 2 };

    struct MeterRecord
    {
        int kind = BusKind;
        double idleSeconds = 0.0;
        Zevo::DspMeteringInfo first = {};  // a bus's input
        Zevo::DspMeteringInfo second = {}; // a bus's output, or an effect's meter
        Zevo::ZEVO_DSP_LOUDNESS_INFO loudness = {};
    };

    // What the project model does with the records; installed by the model classes.
    struct ModelHooks
    {
        // The watched meter data of the bus with that id, or of the bus whose chain holds the
        // effect with that id; null when there is none or nobody watches.
        std::function<MixerBusMeterData*(ManagedObjectDataSet*, const QUuid&)> meterDataForId;
        // Hands the record of that id to the meter data by its kind.
        std::function<void(MixerBusMeterData*, const QUuid&, const MeterRecord&)> deliver;
        // Announces a pass with the seconds since the previous one.
        std::function<void(MixerBusMeterData*, float)> notifyMeterUpdated;
    };
    static void setModelHooks(const ModelHooks& hooks);

    explicit SoundSystemMetering(SoundSystem* soundSystem);

    ZEVO_RESULT processMetering(const Zevo::MixerMonitoringData& data, bool local);
    MixerBusMeterData* meterDataForId(const QUuid& id) const;

    const QMap<QUuid, MeterRecord>& records() const { return mRecords; }
    // Milliseconds of a steady clock; replaceable so that tests control the passing of time.
    void setClock(const std::function<qint64()>& clock);

private:
    SoundSystem* mSoundSystem;
    QMap<QUuid, MeterRecord> mRecords;
    std::function<qint64()> mClock;
    qint64 mLastProcessed = 0;
};
