/*
 * Connects the sound system's metering to the model through three callbacks that hold no state of
 * their own. One resolves an id to a bus's meter data, one writes a record into that data
 * according to its kind, and one marks the data as updated after a number of elapsed seconds.
 */
#include "Model/MeteringModelHooks.h"

#include "Entity.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerEffect.h"
#include "SoundSystemMetering.h"

namespace {

// The bus of that id, else the bus whose chain holds the effect of that id; its meter data
// exists only while a meter view watches it.
MixerBusMeterData* meterDataForId(ManagedObjectDataSet* dataSet, const QUuid& id)
{
    const Model* model = dataSet ? dataSet->model() : nullptr;
    if (!model)
        return nullptr;
    MixerBus* bus = nullptr;
    if (const Entity* buses = model->entity(QStringLiteral("MixerBus")))
        bus = qobject_cast<MixerBus*>(buses->instanceWithId(id, true));
    if (!bus) {
        const Entity* effects = model->entity(QStringLiteral("MixerEffect"));
        auto* effect = effects ? qobject_cast<MixerEffect*>(effects->instanceWithId(id, true)) : nullptr;
        bus = effect ? effect->mixerBus() : nullptr;
    }
    return bus ? bus->meterData() : nullptr;
}

// The meter data is used unchecked, so a null from meterDataForId must not be passed on. The id
// matters for effect and loudness records, which are stored per id; a bus record ignores it, and a
// kind not listed changes nothing.
void deliver(MixerBusMeterData* meterData, const QUuid& id, const SoundSystemMetering::MeterRecord& record)
{
    switch (record.kind) {
    case SoundSystemMetering::BusKind:
        meterData->setMeteringInfo(record.first, record.second);
        break;
    case SoundSystemMetering::EffectKind:
        meterData->setEffectMeteringInfo(id, record.second);
        break;
    case SoundSystemMetering::LoudnessKind:
        meterData->setLoudnessInfo(id, record.loudness);
        break;
    default:
        break;
    }
}

} // namespace

void installMeteringModelHooks()
{
    SoundSystemMetering::ModelHooks hooks;
    hooks.meterDataForId = &meterDataForId;
    hooks.deliver = &deliver;
    hooks.notifyMeterUpdated = [](MixerBusMeterData* meterData, float elapsedSeconds) {
        meterData->markUpdated(elapsedSeconds);
    };
    SoundSystemMetering::setModelHooks(hooks);
}
