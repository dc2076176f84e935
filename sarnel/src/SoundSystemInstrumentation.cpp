/*
 * Turns each event record into a list of play positions per sound, as fractions of the length, and
 * signals the sounds whose list may have changed. A record replaces the whole table: the old
 * sounds are noted, the table is cleared and refilled from the project's model, and the signals go
 * out last, so a slot that reads instrumentMonitoring() gets the new values.
 */
#include "SoundSystemInstrumentation.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "SoundSystem.h"

#include "zevo_monitoring_records.h"

#include <QSet>

namespace {

const uint32_t kPausedFlag = 0x4;

} // namespace

SoundSystemInstrumentation::SoundSystemInstrumentation(SoundSystem* soundSystem)
    : QObject(soundSystem)
    , mSoundSystem(soundSystem)
{
    // Lets the signal's pointer argument travel through a queued connection.
    qRegisterMetaType<ManagedObject*>();
}

QList<double> SoundSystemInstrumentation::instrumentMonitoring(const ManagedObject* sound) const
{
    return mProgress.value(sound).values;
}

ZEVO_RESULT SoundSystemInstrumentation::processEventData(const Zevo::EventMonitoringData& data)
{
    // The previous record's sounds go in first, so one that has stopped is announced too, with its
    // list now empty.
    QList<QPointer<ManagedObject>> changed;
    for (const Progress& progress : qAsConst(mProgress))
        changed.append(progress.sound);
    mProgress.clear();

    auto* dataSet = qobject_cast<ManagedObjectDataSet*>(mSoundSystem->parent());
    const Model* model = dataSet ? dataSet->model() : nullptr;
    const Entity* sounds = model ? model->entity(QStringLiteral("Sound")) : nullptr;
    if (sounds) {
        for (int i = 0; i < data.eventInstances.count(); ++i) {
            const Zevo::EventInstanceData& instance = data.eventInstances[i];
            if ((instance.flags & kPausedFlag) || !(instance.flags & Zevo::EventInstanceMonitoring_HasInstruments))
                continue;
            // Clamped to the record's list: first 2 and count 3 with 4 instruments reads entries 2
            // and 3; a negative count reads none.
            const int first = qMax(0, int(instance.firstInstrument));
            const int end = qMin(int(data.instruments.count()), first + qMax(0, int(instance.instrumentCount)));
            for (int k = first; k < end; ++k) {
                const Zevo::InstrumentData& entry = data.instruments[k];
                ManagedObject* sound = sounds->instanceWithId(ZevoGuid_toQUuid(entry.instrumentId), true);
                if (!sound)
                    continue;
                // 500 of 2000 gives 0.25; a zero length divides by 1 instead.
                const double length = entry.secondValue == 0 ? 1.0 : double(entry.secondValue);
                Progress& progress = mProgress[sound];
                if (progress.values.isEmpty()) {
                    progress.sound = sound;
                    changed.append(sound);
                }
                progress.values.append(double(entry.firstValue) / length);
            }
        }
    }

    QSet<ManagedObject*> announced;
    for (const QPointer<ManagedObject>& sound : qAsConst(changed)) {
        // A slot called earlier in this loop may have deleted the sound; the set drops sounds
        // listed both as old and new.
        if (!sound || announced.contains(sound))
            continue;
        announced.insert(sound);
        emit instrumentMonitoringChanged(sound);
    }
    return ZEVO_OK;
}
