// Test banks with sample data: PCM waveforms in one sample-bank container built by the sample-bank
// library's container writer, embedded in a bank file behind its project list.
#pragma once

#include "test_ids.h"
#include "zevo_common.h"
#include "zevo_mappingmodel.h"

#include <stdint.h>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Zevo {
class EventModel;
class Manager;
class PropertyHandle;
class RuntimeBankModel;
}

namespace SampleBankTest {

struct SampleBankSpec
{
    uint32_t bankId = 1000;
    /// Waveform w has id 100 + w and is sub-sound w of sample bank 0.
    int waveforms = 3;
    uint32_t frames = 4800;
    int channels = 1;
    uint32_t loadingMode = 0;
    uint32_t exportFlags = 3;
    /// The container's encoding: VQZBANK_FORMAT_PCM or VQZBANK_FORMAT_ZADPCM.
    int format = 0;
    /// Waveforms that the bank lists without sample data (indices -1).
    std::vector<int> missing;
    /// An event with id 2000 + 4w, its timeline and a waveform instrument per waveform.
    bool events = false;
    /// Waveform instruments per event: the first is placed on the timeline, the others (`extraInstrumentId`)
    /// play the same waveform and are left for tests to place.
    int instrumentsPerEvent = 1;
    /// Each event also has a parameter sheet (`sheetLayoutId`) over a game parameter (`sheetParameterId`,
    /// range 0 to 10), holding instrument 1 of the event over [2, 4] (needs two instruments per event).
    bool parameterSheet = false;
    /// A flat curve of this value (`leadCurveId`) for transitions of the event's timeline (negative: none).
    float leadCurveValue = -1.0f;
    /// Tracks of each event (`trackId`): track 0 plays into the master track, track k into track k - 1, and
    /// the event's first instrument into the last track.
    int tracks = 0;
    /// Each event also has a multi instrument (`multiId`) and a scatterer (`scattererId`), neither placed,
    /// whose entries are the extra instruments 1 and up (weight 1, sequential).
    bool playlists = false;
    /// Each event's placed instrument also has a modulator of this kind (0 ADSR, 1 random, 2 envelope;
    /// negative: none, `modulatorId`) on its property `modulatedProperty` (1: pitch, 0: volume).
    int modulatorKind = -1;
    uint32_t modulatedProperty = 1;
    /// The modulator sits on the event's master track (its volume 0 or pitch 1) instead of the instrument.
    bool modulateMasterTrack = false;
    /// The modulated property maps its input through these points (`mappingId`; none when empty).
    std::vector<Zevo::MappingPoint> mapping;
    /// Each event w also has an event instrument (`nestedInstrumentId`, not placed) that plays event
    /// (w + 1) % waveforms; its generic property 1000 is bound to that event's sheet parameter.
    bool nested = false;
    /// Called with each event w once its models are listed, to list more of them (the bank lists and frees what
    /// it adds).
    std::function<void(Zevo::RuntimeBankModel* bank, Zevo::EventModel* event, int w)> extend;
};
inline ZEVO_GUID nestedInstrumentId(int w) { return RuntimeTest::guid(970000u + 4u * (uint32_t)w); }
inline ZEVO_GUID mappingId(int w) { return RuntimeTest::guid(930002u + 4u * (uint32_t)w); }
inline ZEVO_GUID modulatorId(int w) { return RuntimeTest::guid(930000u + 4u * (uint32_t)w); }
inline ZEVO_GUID multiId(int w) { return RuntimeTest::guid(940000u + 4u * (uint32_t)w); }
inline ZEVO_GUID scattererId(int w) { return RuntimeTest::guid(940001u + 4u * (uint32_t)w); }
inline ZEVO_GUID trackId(int w, int k) { return RuntimeTest::guid(960000u + 16u * (uint32_t)w + (uint32_t)k); }
inline ZEVO_GUID sheetParameterId(int w) { return RuntimeTest::guid(950000u + 4u * (uint32_t)w); }
inline ZEVO_GUID leadCurveId(int w) { return RuntimeTest::guid(950002u + 4u * (uint32_t)w); }
inline ZEVO_GUID sheetLayoutId(int w) { return RuntimeTest::guid(950001u + 4u * (uint32_t)w); }

/// One waveform with its event of `instrumentsPerEvent` instruments, with or without the parameter sheet.
inline SampleBankSpec eventSpec(int instrumentsPerEvent, bool parameterSheet)
{
    SampleBankSpec spec;
    spec.waveforms = 1;
    spec.events = true;
    spec.instrumentsPerEvent = instrumentsPerEvent;
    spec.parameterSheet = parameterSheet;
    return spec;
}

/// The id of instrument `k` (1 and up) of waveform `w`'s event beyond the placed one.
inline ZEVO_GUID extraInstrumentId(int w, int k) { return RuntimeTest::guid(900000u + 64u * (uint32_t)w + (uint32_t)k); }

/// The bank file; `dataStart` receives the file offset of the first sub-sound's data, `subsoundBytes` the size
/// of each sub-sound's data.
std::vector<uint8_t> sampleBankFile(const SampleBankSpec& spec, uint32_t* dataStart = nullptr,
                                    uint32_t* subsoundBytes = nullptr);

/// A controller `id` on `property`, fed by the parameter sheet of waveform 0's event (`parameterSheet`), over the
/// points (value, output).
bool automateFromSheet(Zevo::Manager* manager, uint32_t id, Zevo::PropertyHandle property,
                       std::initializer_list<std::pair<float, float>> points);

} // namespace SampleBankTest
