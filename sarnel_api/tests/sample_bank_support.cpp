/*
 * Builds a complete bank file in memory from a spec, and automates a property from such a bank's
 * parameter sheet once it is loaded. The builder first encodes the waveforms into one container,
 * then lists linked models in a temporary bank, and last serializes that bank and appends the
 * container. Models refer to each other by ids computed from the waveform number, so tests can
 * find them again with the header's id functions. The file's size has to be known before the
 * container's offset can be written, which is why the project is serialized twice.
 */
#include "sample_bank_support.h"

#include "bank_build_support.h"
#include "bank_encoder_zadpcm.h"
#include "bank_writer_vqz5.h"
#include "test_ids.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_serialization.h"
#include "zevo_timelinemodel.h"

#include <atomic>
#include <string.h>
#include <string>

using namespace Zevo;
using RuntimeTest::guid;

namespace SampleBankTest {

namespace {

// Returns a copy of the serialized bytes, so the result outlives the stream and can be patched and
// extended.
std::vector<uint8_t> project(RuntimeBankModel* bank)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    stream.open(FORMID_QRX, RIFF::CURRENT_FILEVERSION);
    serializeProject(&stream, bank);
    stream.close();
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

// Overwrites four bytes in little-endian order, as RIFF sizes need; b must already hold at + 4
// bytes.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> sampleBankFile(const SampleBankSpec& spec, uint32_t* dataStart, uint32_t* subsoundBytes)
{
    // The container: each waveform a tone of its own so that the sounds differ.
    std::vector<VqzBank::BankEncoded> subs;
    // Size of one waveform as 16-bit PCM: 4800 mono frames give 9600 bytes.
    const uint32_t bytes = spec.frames * (uint32_t)spec.channels * 2;
    for (int w = 0; w < spec.waveforms; w++) {
        VqzBank::BankEncoded s;
        // Bit 1 of the export flags keeps names and paths in the container; bit 0, tested further
        // down, embeds the container in the file.
        s.flags = (spec.exportFlags & 2u) ? 0 : VQZBANK_BUILD_VQZ5_DONTWRITENAMES;
        s.channels = spec.channels;
        s.rate = 48000;
        s.frames = spec.frames;
        s.loopEnd = spec.frames - 1;
        s.data.resize(bytes);
        std::vector<int16_t> pcm(bytes / 2);
        for (uint32_t i = 0; i < bytes / 2; i++) {
            // A sawtooth from -1000 to 999 that climbs 37 per sample for waveform 0 and 74 for
            // waveform 1, so each repeats at its own rate.
            pcm[i] = (int16_t)((int)((i * (w + 1) * 37) % 2000) - 1000);
            memcpy(&s.data[i * 2], &pcm[i], 2);
        }
        if (spec.format == VQZBANK_FORMAT_ZADPCM)
            s.data = VqzBank::encodeZadpcm(pcm, spec.channels, spec.frames);
        s.name = "w" + std::to_string(w);
        s.hasPaths = (spec.exportFlags & 2u) != 0;
        subs.push_back(std::move(s));
    }
    std::atomic<bool> cancel { false };
    std::vector<uint8_t> container;
    std::string message;
    VqzBank::BankWriterVQZ5().write(subs, spec.format, nullptr, cancel, &container, &message);

    // The bank has no manager: it exists only to be serialized and is destroyed before the
    // function returns.
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, (ManagerModels*)nullptr);
    bank->mID = guid(spec.bankId);
    bank->mExportFlags = spec.exportFlags;
    BankTest::listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(1), true);
    BankTest::listModel<InputBusModel>(bank, ModelType_InputBus, guid(2))->mOutput = guid(1);
    for (int w = 0; w < spec.waveforms; w++) {
        BankWaveformResourceModel* wav = BankTest::listModel<BankWaveformResourceModel>(bank, ModelType_BankWaveformResource);
        wav->mID = guid(100 + w);
        wav->mLoadingMode = spec.loadingMode;
        bool missing = false;
        for (int m : spec.missing)
            missing = missing || m == w;
        // A missing waveform still has its sub-sound in the container, so the indices of the
        // others do not shift.
        wav->mSource = WaveformSource { bank, missing ? 0xFFFFFFFFu : 0u, missing ? 0xFFFFFFFFu : (uint32_t)w };
        // Without events nothing below runs for this waveform, the extend callback included.
        if (!spec.events)
            continue;
        // Each event takes four ids: e for itself, then its timeline, its placed instrument and
        // its master track. Waveform 2 gets 2008 to 2011.
        const uint32_t e = 2000 + 4 * (uint32_t)w;
        EventModel* event = BankTest::listModel<EventModel>(bank, ModelType_Event);
        event->mID = guid(e);
        event->mTimeline = guid(e + 1);
        event->mInputBus = guid(2);
        event->mMasterTrack = guid(e + 3);
        MasterBusModel* masterTrack = BankTest::listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(e + 3), false);
        TimelineModel* timeline = BankTest::listModel<TimelineModel>(bank, ModelType_Timeline);
        timeline->mID = guid(e + 1);
        timeline->mTimeLockedInstruments.add(TimelineEntry { guid(e + 2), 0, spec.frames });
        WaveformInstrumentModel* instrument = BankTest::listModel<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
        instrument->mID = guid(e + 2);
        instrument->mResource = guid(100 + w);
        // The instrument's output is overwritten on each turn and ends at the last track: with 3
        // tracks the sound goes through 2, 1 and 0 into the master track. Track ids step by 16 per
        // waveform, so a 17th track would take the next waveform's first id.
        for (int k = 0; k < spec.tracks; k++) {
            GroupBusModel* track = BankTest::listModel<GroupBusModel>(bank, ModelType_GroupBus, trackId(w, k), false);
            track->mOutput = k == 0 ? guid(e + 3) : trackId(w, k - 1);
            instrument->mOutput = trackId(w, k);
        }
        for (int k = 1; k < spec.instrumentsPerEvent; k++) {
            WaveformInstrumentModel* extra =
                BankTest::listModel<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
            extra->mID = extraInstrumentId(w, k);
            extra->mResource = guid(100 + w);
        }
        if (spec.modulatorKind >= 0) {
            // The link is made from both ends: the property lists the modulator's id, and the
            // modulator is built with the owner's id and the property index. Both must follow the
            // same choice of owner.
            PropertyOwner* owner = spec.modulateMasterTrack ? (PropertyOwner*)masterTrack : (PropertyOwner*)instrument;
            ModelProperty* property = nullptr;
            owner->getOrCreateProperty(spec.modulatedProperty, &property);
            property->mType = spec.modulatedProperty == 0 ? PropertyType_Volume : PropertyType_Normal;
            property->mModulators.add(modulatorId(w));
            if (!spec.mapping.empty()) {
                MappingModel* mapping = BankTest::listModel<MappingModel>(bank, ModelType_Mapping, mappingId(w));
                for (const MappingPoint& point : spec.mapping)
                    mapping->mPoints.add(point);
                property->mMapping = mappingId(w);
            }
            const uint32_t unit = property->mType;
            const ZEVO_GUID ownerId = spec.modulateMasterTrack ? guid(e + 3) : instrument->mID;
            if (spec.modulatorKind == 0)
                BankTest::listModel<ADSRModulatorModel>(bank, ModelType_Modulator, modulatorId(w), ownerId,
                                                        (int32_t)spec.modulatedProperty, unit);
            else if (spec.modulatorKind == 1)
                BankTest::listModel<RandomModulatorModel>(bank, ModelType_Modulator, modulatorId(w), ownerId,
                                                          (int32_t)spec.modulatedProperty, unit);
            else
                BankTest::listModel<EnvelopeModulatorModel>(bank, ModelType_Modulator, modulatorId(w), ownerId,
                                                            (int32_t)spec.modulatedProperty, unit);
        }
        if (spec.playlists) {
            MultiInstrumentModel* multi = BankTest::listModel<MultiInstrumentModel>(bank, ModelType_MultiInstrument);
            multi->mID = multiId(w);
            SpawningInstrumentModel* scatterer =
                BankTest::listModel<SpawningInstrumentModel>(bank, ModelType_SpawningInstrument);
            scatterer->mID = scattererId(w);
            // Both playlists get the same entries, and none when the event has only its placed
            // instrument.
            for (PlaylistInstrumentModel* playlist : { (PlaylistInstrumentModel*)multi, (PlaylistInstrumentModel*)scatterer }) {
                playlist->mPlayMode = PlaylistPlayMode_Sequential;
                playlist->mSelectionMode = PlaylistSelectionMode_SelectNormal;
                for (int k = 1; k < spec.instrumentsPerEvent; k++)
                    playlist->mEntries.add(PlaylistEntry { extraInstrumentId(w, k), 1.0f });
            }
        }
        if (spec.nested) {
            EventInstrumentModel* nested = BankTest::listModel<EventInstrumentModel>(bank, ModelType_EventInstrument);
            nested->mID = nestedInstrumentId(w);
            // The last event wraps round to the first: of 3 waveforms, event 2 nests event 0. A
            // single waveform nests its own event.
            nested->mEvent = guid(2000 + 4 * (uint32_t)((w + 1) % spec.waveforms));
            ParameterStub* stub = allocModel<ParameterStub>(ZEVO_SRC, __LINE__);
            stub->mParameter = sheetParameterId((w + 1) % spec.waveforms);
            // Must equal the index of the property created below, since this number is what ties
            // the parameter to it.
            stub->mPropertyIndex = 1000;
            nested->mParameterStubs.addTail(&stub->mNode);
            ModelProperty* property = nullptr;
            nested->getOrCreateProperty(1000, &property);
        }
        if (spec.leadCurveValue >= 0.0f) {
            CurveModel* curve = BankTest::listModel<CurveModel>(bank, ModelType_Curve);
            curve->mID = leadCurveId(w);
            curve->mOwner = guid(e + 1);
            CurvePoint point;
            point.mValue = spec.leadCurveValue;
            point.mType = 0;
            curve->mPoints.add(point);
        }
        if (spec.parameterSheet) {
            ParameterModel* parameter = BankTest::listModel<ParameterModel>(bank, ModelType_Parameter);
            parameter->mID = sheetParameterId(w);
            parameter->mMinimum = 0.0f;
            parameter->mMaximum = 10.0f;
            parameter->mLayouts.add(sheetLayoutId(w));
            ParameterLayoutModel* layout = BankTest::listModel<ParameterLayoutModel>(bank, ModelType_ParameterLayout);
            layout->mID = sheetLayoutId(w);
            layout->mParent = guid(e);
            layout->mParameter = sheetParameterId(w);
            // Starts at 2 and is 2 long, which gives the range [2, 4]. The instrument exists only
            // with instrumentsPerEvent of 2 or more.
            layout->mInstruments.add(LayoutEntry { extraInstrumentId(w, 1), 2.0f, 2.0f });
            event->mParameterLayouts.add(sheetLayoutId(w));
        }
        // Comes last, so the callback can change or refer to whatever the spec listed for this
        // event.
        if (spec.extend)
            spec.extend(bank, event, w);
    }
    // Lay out: the project list, then one "SND " chunk whose container starts 32-byte aligned.
    if (spec.exportFlags & 1u)
        bank->mSoundBankOffsets.add(SampleDataLocation { 0, 0 });
    // This first pass only measures. The zero location added above already takes its room, so
    // filling it in later leaves the length as it is.
    std::vector<uint8_t> file = project(bank);
    if (spec.exportFlags & 1u) {
        const size_t chunk = file.size();
        // The 8 bytes are the chunk's header. With chunk at 1000, 1008 leaves 16 over, so pad is
        // 16 and start 1024; the outer remainder turns a pad of 32 into 0.
        const size_t pad = (32 - (chunk + 8) % 32) % 32;
        const uint32_t start = (uint32_t)(chunk + 8 + pad);
        bank->mSoundBankOffsets[0] = SampleDataLocation { start, (uint32_t)container.size() };
        file = project(bank);
        file.insert(file.end(), { 'S', 'N', 'D', ' ', 0, 0, 0, 0 });
        // Counts the alignment padding as chunk data, but not the byte that may be added below to
        // keep the file's size even.
        put32(file, chunk + 4, (uint32_t)(pad + container.size()));
        file.insert(file.end(), pad, 0);
        file.insert(file.end(), container.begin(), container.end());
        if (file.size() % 2)
            file.push_back(0);
        // The RIFF size has to cover the appended chunk and its even-size byte, so it is patched
        // after both are in; it leaves out its own 8-byte header.
        put32(file, 4, (uint32_t)file.size() - 8);
        if (dataStart)
            *dataStart = start + (uint32_t)container.size() - (uint32_t)spec.waveforms * bytes;
    }
    if (subsoundBytes)
        *subsoundBytes = bytes;
    // The file holds plain bytes by now, so the models can go, those added by extend among them.
    BankTest::destroyBankAndModels(bank);
    return file;
}

// Needs a loaded bank built with parameterSheet. One id names both the controller and its curve.
// The controller joins the property's list and the sheet's list before the points go in; the first
// call that fails returns false and leaves the earlier steps in place.
bool automateFromSheet(Zevo::Manager* manager, uint32_t id, Zevo::PropertyHandle property,
                       std::initializer_list<std::pair<float, float>> points)
{
    using namespace Zevo;
    ObjectLookup* lookup = manager->models().lookup();
    ControllerHandle controller;
    if (manager->createController(RuntimeTest::guid(id), RuntimeTest::guid(id), &controller) != ZEVO_OK
        || property.controllers().add(controller) != ZEVO_OK
        || ControllerListHandle(sheetLayoutId(0), lookup).add(controller) != ZEVO_OK)
        return false;
    CurvePointListHandle curve(RuntimeTest::guid(id), lookup, NULL_GUID);
    for (const auto& p : points) {
        int index = -1;
        if (curve.insert(p.first, p.second, 0.0f, 0, &index) != ZEVO_OK)
            return false;
    }
    return true;
}

} // namespace SampleBankTest
