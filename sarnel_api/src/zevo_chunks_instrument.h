// Instrument chunks (effect, event, multi, programmer, spawning and waveform instruments, each a list with its
// body, the playlist where it has one, the common "INST" and its properties) and the waveform resources
// "WAV " and "LWAV".
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class EffectInstrumentModel;
class EventInstrumentModel;
class MultiInstrumentModel;
class ProgrammerInstrumentModel;
class SpawningInstrumentModel;
class WaveformInstrumentModel;
class BankWaveformResourceModel;
class LooseWaveformResourceModel;
class RuntimeBankModel;

template <typename Stream> ZEVO_RESULT serializeEffectInstrument(Stream* stream, EffectInstrumentModel* instrument);
template <typename Stream> ZEVO_RESULT serializeEventInstrument(Stream* stream, EventInstrumentModel* instrument);
template <typename Stream> ZEVO_RESULT serializeMultiInstrument(Stream* stream, MultiInstrumentModel* instrument);
template <typename Stream> ZEVO_RESULT serializeProgrammerInstrument(Stream* stream, ProgrammerInstrumentModel* instrument);
template <typename Stream> ZEVO_RESULT serializeSpawningInstrument(Stream* stream, SpawningInstrumentModel* instrument);
template <typename Stream> ZEVO_RESULT serializeWaveformInstrument(Stream* stream, WaveformInstrumentModel* instrument);
/// Reading records `bank` as the resource's source before anything else.
template <typename Stream>
ZEVO_RESULT serializeWaveformResource(Stream* stream, BankWaveformResourceModel* resource, RuntimeBankModel* bank);
template <typename Stream> ZEVO_RESULT serializeLooseWaveformResource(Stream* stream, LooseWaveformResourceModel* resource);

} // namespace Zevo
