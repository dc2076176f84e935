/*
 * Reads and writes the project list with one set of templates, so that both directions share one
 * layout: the order of the calls in `serializeProjectList` is the order of the chunks in the file.
 * The stream type selects the direction; where the two must differ, there are overloads for each
 * stream or a test of `Stream::IsReading`. The stream's file version decides which fields and
 * lists exist. The two `serializeProject` functions at the end are the entry points and differ
 * only in the stream and the optional sample bank writer.
 */
#include "zevo_bankfile.h"

#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_chunks_control.h"
#include "zevo_chunks_effect.h"
#include "zevo_chunks_event.h"
#include "zevo_chunks_instrument.h"
#include "zevo_chunks_mixer.h"
#include "zevo_chunks_modulator.h"
#include "zevo_chunks_parameter.h"
#include "zevo_chunks_strings.h"
#include "zevo_chunks_timeline.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modellist.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_soundbankwriter.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

namespace Zevo {

namespace {

// File versions at which the layout changes. Each is the first version that has its field or list,
// except `SUBS_BELOW`, the first that no longer has it. Changing one makes files on the wrong side
// of it read at shifted positions.
const int BANK_HASH_VERSION = 55;
const int TOP_LEVEL_EVENTS_VERSION = 65;
const int EXPORT_FLAGS_VERSION = 77;
const int SUBS_BELOW = 60;
const int LOOSE_WAVEFORMS_VERSION = 81;

ZEVO_RESULT skipObsoleteList(RIFF::ReadStream* stream) { return ZEVO_TRACE(stream->skipListChunk(RIFF::fourCC("SUBS"))); }
// Writes the list empty, so that a file of an old version still has a chunk where the reader skips
// one.
ZEVO_RESULT skipObsoleteList(RIFF::WriteStream* stream)
{
    return ZEVO_TRACE(stream->writeEmptyListChunk(RIFF::fourCC("SUBS")));
}

// Fields are tested in file order, and one that the version lacks keeps the value it had in the
// bank. Version 70, for example, has the hash (from 55) and the event count (from 65) but no
// export flags (from 77).
template <typename Stream> ZEVO_RESULT serializeBankInfo(Stream* stream, RuntimeBankModel* bank)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("BNKI")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&bank->mID));
    if (stream->fileVersion() >= BANK_HASH_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeU64(&bank->mHash));
    // When reading, the bank learns the version of its file here; when writing, its old value is
    // replaced by the version being written.
    bank->mFileVersion = stream->fileVersion();
    if (stream->fileVersion() >= TOP_LEVEL_EVENTS_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeInt(&bank->mTopLevelEventCount));
    if (stream->fileVersion() >= EXPORT_FLAGS_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeU32(&bank->mExportFlags));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Modulators come in several kinds, so `serializeModulator` creates the model itself and hands it
// back. The list can end up shorter than the stored count, because unknown kinds are passed over.
ZEVO_RESULT serializeModulatorList(RIFF::ReadStream* stream, DynamicArray<ModelBase*>* list)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, ID_MODS));
    int32_t count = 0;
    ZEVO_CHECK_RESULT(stream->readModelCount(&count));
    for (int32_t i = 0; i < count; i++) {
        ModulatorModel* modulator = nullptr;
        ZEVO_CHECK_RESULT(serializeModulator(stream, &modulator));
        if (!modulator)
            continue; // an unknown kind
        ZEVO_RESULT result = list->add(modulator);
        if (result != ZEVO_OK) {
            // The model is not in the list yet, so nothing else would destroy it.
            destroyModel(modulator);
            return ZEVO_TRACE(result);
        }
    }
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

ZEVO_RESULT serializeModulatorList(RIFF::WriteStream* stream, DynamicArray<ModelBase*>* list)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, ID_MODS));
    // An empty list becomes a chunk without even a count in it.
    if (list->count() > 0) {
        ZEVO_CHECK_RESULT(stream->writeListCount(list->count()));
        for (int i = 0; i < list->count(); i++) {
            // The cast relies on this list holding nothing but modulators. The local pointer is
            // there because `serializeModulator` takes the address of one, which reading needs to
            // return a new model.
            ModulatorModel* modulator = static_cast<ModulatorModel*>((*list)[i]);
            ZEVO_CHECK_RESULT(serializeModulator(stream, &modulator));
        }
    }
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

template <typename Stream> ZEVO_RESULT serializeSampleDataLocation(Stream* stream, SampleDataLocation* location)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&location->offset));
    return ZEVO_TRACE(stream->serializeU32(&location->size));
}

/// The sample data header: written from the writer's sample banks when there is a writer (one zero entry per
/// sample bank, filled in later), else from the bank's own offsets.
template <typename Stream>
ZEVO_RESULT serializeSoundDataHeader(Stream* stream, RuntimeBankModel* bank, SoundBankWriter* soundBanks)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("SNDH")));
    // Compiled for writing only. A writer without sample banks leaves the chunk empty, and the
    // bank's own offsets are not looked at once there is a writer.
    if constexpr (!Stream::IsReading) {
        if (soundBanks) {
            if (soundBanks->count() > 0)
                ZEVO_CHECK_RESULT(soundBanks->writeOffsetTable(stream));
            return ZEVO_TRACE(stream->endChunk(&chunk));
        }
    }
    // An absent table is a chunk of size zero, not a count of zero: writing skips the array when
    // there are no offsets, and reading recognises that by the size.
    bool present = Stream::IsReading ? chunk.mSize != 0 : bank->mSoundBankOffsets.count() > 0;
    if (present)
        ZEVO_CHECK_RESULT(stream->serializeArray(&bank->mSoundBankOffsets, serializeSampleDataLocation<Stream>, true));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Relies on `stream`, `m` and `Stream` in the function that uses it. Building both the model type
// and the list index from `Kind` keeps a list from being read into the wrong array.
#define ZEVO_LIST(Kind, id, fn) \
    ZEVO_CHECK_RESULT(serializeModelList<Kind##Model>(stream, &m[ModelType_##Kind], RIFF::fourCC(id), fn<Stream>))

template <typename Stream>
ZEVO_RESULT serializeProjectList(Stream* stream, RuntimeBankModel* bank, SoundBankWriter* soundBanks)
{
    DynamicArray<ModelBase*>* m = bank->mModels;
    // These two serializers also need the bank, so the lambdas capture it and offer the same
    // stream and model arguments as the others.
    auto masterBus = [bank](Stream* s, MasterBusModel* bus) { return serializeMasterBus(s, bus, bank); };
    auto waveform = [bank](Stream* s, BankWaveformResourceModel* r) { return serializeWaveformResource(s, r, bank); };
    RIFF::Chunk project;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&project, RIFF::fourCC("PROJ")));
    ZEVO_CHECK_RESULT(serializeBankInfo(stream, bank));
    ZEVO_LIST(InputBus, "IBSS", serializeInputBus);
    ZEVO_LIST(GroupBus, "GBSS", serializeGroupBus);
    ZEVO_LIST(ReturnBus, "RBSS", serializeReturnBus);
    ZEVO_CHECK_RESULT(serializeModelList<MasterBusModel>(stream, &m[ModelType_MasterBus], RIFF::fourCC("MBSS"), masterBus));
    ZEVO_LIST(BuiltInEffect, "BEFX", serializeBuiltInEffect);
    ZEVO_LIST(PluginEffect, "PEFX", serializePluginEffect);
    ZEVO_LIST(SendEffect, "SEFX", serializeSendEffect);
    ZEVO_LIST(SideChainEffect, "SCFX", serializeSideChainEffect);
    ZEVO_LIST(VCA, "VCAS", serializeVCA);
    ZEVO_LIST(Event, "EVTS", serializeEvent);
    ZEVO_LIST(Timeline, "TLNS", serializeTimeline);
    ZEVO_LIST(ParameterLayout, "PMLS", serializeParameterLayout);
    ZEVO_LIST(Parameter, "PRMS", serializeParameter);
    ZEVO_LIST(Controller, "CTRS", serializeController);
    ZEVO_LIST(Curve, "CRVS", serializeCurve);
    ZEVO_LIST(Mapping, "MPGS", serializeMapping);
    ZEVO_LIST(MultiInstrument, "MUIS", serializeMultiInstrument);
    ZEVO_LIST(SpawningInstrument, "SPIS", serializeSpawningInstrument);
    ZEVO_LIST(ProgrammerInstrument, "PRIS", serializeProgrammerInstrument);
    ZEVO_LIST(EventInstrument, "EVIS", serializeEventInstrument);
    ZEVO_LIST(WaveformInstrument, "WAIS", serializeWaveformInstrument);
    ZEVO_LIST(EffectInstrument, "EFIS", serializeEffectInstrument);
    // The two conditional lists never occur together: version 59 has `SUBS` here, version 70 has
    // neither, and version 81 has `LWVS`.
    if (stream->fileVersion() < SUBS_BELOW)
        ZEVO_CHECK_RESULT(skipObsoleteList(stream));
    if (stream->fileVersion() >= LOOSE_WAVEFORMS_VERSION)
        ZEVO_LIST(LooseWaveformResource, "LWVS", serializeLooseWaveformResource);
    ZEVO_CHECK_RESULT(serializeModelList<BankWaveformResourceModel>(stream, &m[ModelType_BankWaveformResource],
                                                                    RIFF::fourCC("WAVS"), waveform));
    ZEVO_LIST(Snapshot, "SNAS", serializeSnapshot);
    ZEVO_CHECK_RESULT(serializeModulatorList(stream, &m[ModelType_Modulator]));
    ZEVO_CHECK_RESULT(serializeSoundDataHeader(stream, bank, soundBanks));
    ZEVO_CHECK_RESULT(serializeStringData(stream, bank));
    ZEVO_CHECK_RESULT(serializeSoundTable(stream, bank));
    return ZEVO_TRACE(stream->endChunk(&project));
}

#undef ZEVO_LIST

} // namespace

ZEVO_RESULT serializeProject(RIFF::ReadStream* stream, RuntimeBankModel* bank)
{
    // No sample bank writer: the offsets read go into the bank itself.
    return serializeProjectList(stream, bank, nullptr);
}

ZEVO_RESULT serializeProject(RIFF::WriteStream* stream, RuntimeBankModel* bank, SoundBankWriter* soundBanks)
{
    return serializeProjectList(stream, bank, soundBanks);
}

} // namespace Zevo
