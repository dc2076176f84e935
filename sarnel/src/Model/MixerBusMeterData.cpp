/*
 * Holds the latest measured levels of a bus and derives those the runtime leaves out. The setters
 * overwrite the stored records and markUpdated then announces the pass, so the records have to be
 * written first. Effect outputs are looked up by id, while effect inputs are worked out from the
 * order of the chain.
 */
#include "MixerBusMeterData.h"

#include "Entity.h"
#include "Model.h"
#include "Model/EffectChain.h"
#include "Model/LoudnessMeter.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"

#include <QtMath>

#include <algorithm>
#include <iterator>

namespace {

// At -80 dB and below the fader is closed.
float faderGain(float decibels)
{
    // 0 dB gives 1 and -20 dB gives 0.1.
    return decibels <= -80.0f ? 0.0f : float(qPow(10.0, double(decibels) / 20.0));
}

} // namespace

MixerBusMeterData::MixerBusMeterData(MixerBus* bus)
    : QObject(bus)
    , mBus(bus)
    , mInput(zeroRecord())
    , mOutput(zeroRecord())
{
}

MixerBusMeterData::Record MixerBusMeterData::zeroRecord()
{
    Record record;
    record.numsamples = 0;
    std::fill(std::begin(record.peaklevel), std::end(record.peaklevel), 0.0f);
    std::fill(std::begin(record.rmslevel), std::end(record.rmslevel), 0.0f);
    record.numchannels = 0;
    return record;
}

void MixerBusMeterData::scale(Record& record, float gain)
{
    // The count comes from the record itself, so it is clamped to the array before it serves as a
    // loop bound.
    const int channels = qBound(0, int(record.numchannels), int(std::size(record.peaklevel)));
    for (int i = 0; i < channels; ++i) {
        record.peaklevel[i] *= gain;
        record.rmslevel[i] *= gain;
    }
}

void MixerBusMeterData::meteringInfo(bool outputSide, Record& out) const
{
    out = outputSide ? mOutput : mInput;
}

void MixerBusMeterData::setMeteringInfo(const Record& input, const Record& output)
{
    mInput = input;
    mOutput = output;
}

void MixerBusMeterData::setEffectMeteringInfo(const QUuid& effectId, const Record& record)
{
    mEffects.insert(effectId, record);
}

void MixerBusMeterData::effectMeteringInfo(const MixerEffect* effect, bool outputSide, Record& out) const
{
    // A null effect takes the same way out as an unreported one.
    const auto found = effect ? mEffects.constFind(effect->id()) : mEffects.constEnd();
    if (found == mEffects.constEnd())
        out = zeroRecord();
    else if (outputSide)
        out = found.value();
    else
        effectInputMeteringInfo(effect, out);
}

void MixerBusMeterData::effectInputMeteringInfo(const MixerEffect* effect, Record& out) const
{
    const EffectChain* chain = effect ? effect->chain() : nullptr;
    const int index = chain ? chain->indexOfEffect(effect) : -1;
    if (index < 0) {
        out = zeroRecord();
        return;
    }
    if (index == 0) {
        out = mInput;
        return;
    }
    const QList<MixerEffect*> effects = chain->effects();
    const MixerBusEffectChain* busChain = mBus ? mBus->effectChain() : nullptr;
    // Without a fader in this chain the index is -2, so fader + 1 is -1 and cannot equal the
    // index, which is at least 1 here.
    const int fader = busChain == chain && busChain->fader() ? chain->indexOfEffect(busChain->fader()) : -2;
    if (index != fader + 1) {
        effectMeteringInfo(effects.value(index - 1), true, out);
        return;
    }
    // The fader reports nothing: what enters it, times its gain, leaves it.
    if (index == 1)
        out = mInput;
    else
        effectMeteringInfo(effects.value(index - 2), true, out);
    // mBus is not null here: a fader index is found only through it. With the fader at 2, the
    // effect at 3 gets the output of effect 1 times the gain.
    scale(out, faderGain(mBus->volume()));
}

void MixerBusMeterData::setLoudnessInfo(const QUuid& effectId, const Zevo::ZEVO_DSP_LOUDNESS_INFO& record)
{
    const Model* own = mBus ? mBus->model() : nullptr;
    const Entity* entity = own ? own->entity(QStringLiteral("LoudnessMeter")) : nullptr;
    if (!entity)
        return;
    if (auto* meter = qobject_cast<LoudnessMeter*>(entity->instanceWithId(effectId, false)))
        meter->updateLevels(record);
}

void MixerBusMeterData::markUpdated(float elapsedSeconds)
{
    // Stored before the signal, so slots read the time of this pass.
    mElapsedMilliseconds = int(elapsedSeconds * 1000.0f);
    emit meterUpdated();
}
