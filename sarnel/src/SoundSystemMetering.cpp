/*
 * Keeps one record for each metered id and refreshes them all in one pass for each accepted
 * metering record. The pass blanks the old levels, copies in those that were sent, ages the ids
 * and hands each record to the meter data that the installed hooks find for it. Notifications
 * follow once all deliveries are done, and ids idle for too long are dropped last.
 */
#include "SoundSystemMetering.h"

#include "ManagedObjectDataSet.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "SoundSystem.h"

#include "zevo_monitoring_records.h"

#include <QSet>

#include <chrono>
#include <cstring>

namespace {

// Longest step, in seconds, that one pass may count: after a gap of 5 s the ids age by 1 s and the
// listeners are told 1 s.
const double kMaximumStep = 1.0;
const double kExpirySeconds = 60.0;

// One set of hooks shared by all instances; as a function-local static it exists even if they are
// installed during static initialisation.
SoundSystemMetering::ModelHooks& hooks()
{
    static SoundSystemMetering::ModelHooks installed;
    return installed;
}

qint64 steadyMilliseconds()
{
    return qint64(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

void SoundSystemMetering::setModelHooks(const ModelHooks& installed)
{
    hooks() = installed;
}

SoundSystemMetering::SoundSystemMetering(SoundSystem* soundSystem)
    : QObject(soundSystem)
    , mSoundSystem(soundSystem)
    , mClock(&steadyMilliseconds)
{
    mLastProcessed = mClock();
}

void SoundSystemMetering::setClock(const std::function<qint64()>& clock)
{
    // An empty function brings the steady clock back. The last time is retaken so that the next
    // step is not a difference between two clocks.
    mClock = clock ? clock : std::function<qint64()>(&steadyMilliseconds);
    mLastProcessed = mClock();
}

MixerBusMeterData* SoundSystemMetering::meterDataForId(const QUuid& id) const
{
    auto* dataSet = qobject_cast<ManagedObjectDataSet*>(mSoundSystem->parent());
    return dataSet && hooks().meterDataForId ? hooks().meterDataForId(dataSet, id) : nullptr;
}

ZEVO_RESULT SoundSystemMetering::processMetering(const Zevo::MixerMonitoringData& data, bool local)
{
    // While linked to a game its records drive the meters, else the sound system's own.
    if (local == mSoundSystem->isConnected())
        return ZEVO_OK;
    const qint64 now = mClock();
    const double dt = qBound(0.0, double(now - mLastProcessed) / 1000.0, kMaximumStep);

    // Only the levels are blanked; kind and idle time stay, so an id that this record does not
    // name is delivered as silent.
    for (MeterRecord& record : mRecords) {
        std::memset(&record.first, 0, sizeof(record.first));
        std::memset(&record.second, 0, sizeof(record.second));
        std::memset(&record.loudness, 0, sizeof(record.loudness));
    }
    for (int i = 0; i < data.buses.count(); ++i) {
        MeterRecord& record = mRecords[ZevoGuid_toQUuid(data.buses[i].busId)];
        record.kind = BusKind;
        record.idleSeconds = 0.0;
        record.first = data.buses[i].inputLevels;
        record.second = data.buses[i].outputLevels;
    }
    for (int i = 0; i < data.effects.count(); ++i) {
        MeterRecord& record = mRecords[ZevoGuid_toQUuid(data.effects[i].effectId)];
        record.kind = EffectKind;
        record.idleSeconds = 0.0;
        record.second = data.effects[i].levels;
    }
    for (int i = 0; i < data.loudnessMeters.count(); ++i) {
        MeterRecord& record = mRecords[ZevoGuid_toQUuid(data.loudnessMeters[i].effectId)];
        record.kind = LoudnessKind;
        record.idleSeconds = 0.0;
        record.loudness = data.loudnessMeters[i].loudness;
    }

    QList<MixerBusMeterData*> notify;
    QSet<MixerBusMeterData*> seen;
    QList<QUuid> expired;
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
        // Ids named above were just reset to 0. With records 0.5 s apart, an id ends its last
        // named pass at 0.5 and reaches 60 after 119 more.
        it->idleSeconds += dt;
        if (it->idleSeconds >= kExpirySeconds)
            expired.append(it.key());
        MixerBusMeterData* meterData = meterDataForId(it.key());
        if (!meterData)
            continue;
        if (!seen.contains(meterData)) {
            seen.insert(meterData);
            notify.append(meterData);
        }
        // An id that expires in this pass is still delivered once more, with silent levels.
        if (hooks().deliver)
            hooks().deliver(meterData, it.key(), *it);
    }
    if (hooks().notifyMeterUpdated)
        for (MixerBusMeterData* meterData : qAsConst(notify))
            hooks().notifyMeterUpdated(meterData, float(dt));
    // Removed only now, since removing the current entry inside the loop would invalidate its
    // iterator.
    for (const QUuid& id : qAsConst(expired))
        mRecords.remove(id);
    mLastProcessed = now;
    return ZEVO_OK;
}
