/*
 * Builds a small bank file with a tool-side manager and records event callbacks for tests that
 * play it. writeTestBank creates the models, links them by id, lets the helpers add optional
 * content to that base, and then has the tool encode the bank into memory before saving it to
 * disk. The helpers look up models that writeTestBank or an earlier helper made, so their order
 * matters. Callbacks from all event instances end in one shared log, whose mutex and condition
 * variable let a test wait for them.
 */
#include "public_api_support.h"

#include "bank_container_encoder.h"
#include "bank_test_support.h"
#include "test_ids.h"
#include "vqzbank.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_encoder.h"
#include "zevo_runtime_manager.h"
#include "zevo_test_support.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace Zevo;
using RuntimeTest::guid;

namespace PublicApiTest {

namespace {

/// The tool side of the loose waveform: its file, embedded in the bank.
class ToolWaveform : public RuntimeAPI::WaveformCallbackInterface
{
public:
    // The tool receives a pointer into mPath, so this object must stay alive and unchanged until
    // the bank has been written.
    explicit ToolWaveform(std::string path) : mPath(std::move(path)) { }
    ZEVO_RESULT getFilePath(const char** path) override
    {
        *path = mPath.c_str();
        return ZEVO_OK;
    }
    bool embedInBank() override { return true; }
    std::string mPath;
};

} // namespace

// Models refer to each other by these numbers, so a new one needs a number of its own. Taken are 1
// to 5, 10 to 14, 20, 21, 31, 32, 40 to 44, 50 to 52, 60, and 201 upwards for the deeper buses.
ZEVO_GUID bankId() { return guid(1); }
ZEVO_GUID eventId() { return guid(10); }
ZEVO_GUID groupBusId() { return guid(4); }
ZEVO_GUID vcaId() { return guid(5); }
ZEVO_GUID masterBusId() { return guid(2); }
ZEVO_GUID otherEventId() { return guid(40); }
// Apart from the streamed additions' ids (31 to 44).
ZEVO_GUID reverbId() { return guid(50); }
ZEVO_GUID echoId() { return guid(51); }

bool mixesInItsUpdates(Zevo::Sarnel::System* system)
{
    Zevo::System* engine = nullptr;
    int output = -1;
    // A null system or an unreadable output counts as mixing in its updates, which makes
    // updateUntil skip its sleep between updates.
    if (!system || system->getLowLevelSystem(&engine) != ZEVO_OK || !engine || engine->getOutput(&output) != ZEVO_OK)
        return true;
    return output == ZEVO_OUTPUTTYPE_NOSOUND_NRT || output == ZEVO_OUTPUTTYPE_WAVWRITER_NRT;
}

namespace {

/// The mixer additions of the test bank: a group bus under a VCA between the event and the master bus, and
/// an event parameter on a parameter sheet of its own.
void addMixerContent(Manager* tool, ToolBankModel* toolBank, int busDepth)
{
    ObjectLookup* lookup = tool->models().lookup();
    GroupBusHandle group;
    VCAHandle vca;
    ParameterHandle parameter;
    ParameterLayoutHandle layout;
    EXPECT_EQ(tool->createGroupBus(groupBusId(), true, &group), ZEVO_OK);
    EXPECT_EQ(tool->createVCA(vcaId(), &vca), ZEVO_OK);
    EXPECT_EQ(tool->createParameter(guid(20), false, 0, &parameter), ZEVO_OK);
    EXPECT_EQ(tool->createParameterLayout(guid(21), &layout), ZEVO_OK);
    // The event's input bus pointed straight at the master bus until here. This has to run after
    // writeTestBank sets that default, or the event would bypass the group bus and the VCA.
    lookup->get<GroupBusModel>(groupBusId())->mOutput = masterBusId();
    lookup->get<InputBusModel>(guid(3))->mOutput = groupBusId();
    EXPECT_EQ(vca.strips().add(group), ZEVO_OK);
    EXPECT_EQ(parameter.setName("Speed"), ZEVO_OK);
    EXPECT_EQ(parameter.setRange(0.0f, 10.0f), ZEVO_OK);
    EXPECT_EQ(parameter.setDefaultValue(2.0f), ZEVO_OK);
    EXPECT_EQ(layout.connectParameter(parameter), ZEVO_OK);
    EventHandle event(eventId(), lookup);
    EXPECT_EQ(event.parameterLayouts().add(layout), ZEVO_OK);
    EXPECT_EQ(toolBank->mMixerStrips.add(groupBusId()), ZEVO_OK);
    EXPECT_EQ(toolBank->mMixerStrips.add(vcaId()), ZEVO_OK);
    EXPECT_EQ(toolBank->addString(groupBusId(), "bus:/Group"), ZEVO_OK);
    EXPECT_EQ(toolBank->addString(vcaId(), "vca:/Fader"), ZEVO_OK);
    // Deeper buses each under the one before, the event's input into the deepest.
    ZEVO_GUID parent = groupBusId();
    std::string path = "bus:/Group";
    // Each pass hangs a bus under the previous one and moves the event's input to it, so the last
    // pass decides the route. A busDepth of 3 adds guid(201) as "bus:/Group/1" and guid(202) as
    // "bus:/Group/1/2", with the input feeding guid(202). A depth of 1 adds nothing.
    for (int stage = 1; stage < busDepth; stage++) {
        const ZEVO_GUID id = guid(200 + (uint32_t)stage);
        GroupBusHandle deeper;
        EXPECT_EQ(tool->createGroupBus(id, true, &deeper), ZEVO_OK);
        lookup->get<GroupBusModel>(id)->mOutput = parent;
        lookup->get<InputBusModel>(guid(3))->mOutput = id;
        path += "/" + std::to_string(stage);
        EXPECT_EQ(toolBank->mMixerStrips.add(id), ZEVO_OK);
        EXPECT_EQ(toolBank->addString(id, path.c_str()), ZEVO_OK);
        parent = id;
    }
}

void addEffects(Manager* tool)
{
    ObjectLookup* lookup = tool->models().lookup();
    BuiltInEffectHandle reverb, echo;
    EXPECT_EQ(tool->createBuiltInEffect(reverbId(), ZEVO_DSP_TYPE_SFXREVERB, &reverb), ZEVO_OK);
    EXPECT_EQ(tool->createBuiltInEffect(echoId(), ZEVO_DSP_TYPE_ECHO, &echo), ZEVO_OK);
    // An effect is linked from both sides: it names its parent bus, and the bus lists it before or
    // after the fader. The reverb needs the group bus, which exists only with the mixer content.
    lookup->get<BuiltInEffectModel>(reverbId())->mParentBus = groupBusId();
    lookup->get<BuiltInEffectModel>(echoId())->mParentBus = guid(12);
    EXPECT_EQ(lookup->get<GroupBusModel>(groupBusId())->mPostFaderEffects.add(reverbId()), ZEVO_OK);
    EXPECT_EQ(lookup->get<MasterBusModel>(guid(12))->mPreFaderEffects.add(echoId()), ZEVO_OK);
}

} // namespace

namespace {

/// The streamed additions: a second instrument of the event streaming its own resource of the same file, and
/// the event "event:/Other" (timeline, input bus and master track of its own) playing the in-memory resource.
void addStreamedContent(Manager* tool, ToolBankModel* toolBank, ToolWaveform* waveform, uint32_t frames)
{
    ObjectLookup* lookup = tool->models().lookup();
    WaveformInstrumentHandle streamed, other;
    LooseWaveformResourceHandle resource;
    EventHandle event;
    TimelineHandle timeline;
    MasterBusHandle track;
    InputBusHandle input;
    EXPECT_EQ(tool->createWaveformInstrument(guid(31), &streamed), ZEVO_OK);
    EXPECT_EQ(tool->createLooseWaveformResource(guid(32), &resource), ZEVO_OK);
    EXPECT_EQ(tool->createEvent(otherEventId(), &event), ZEVO_OK);
    EXPECT_EQ(tool->createTimeline(guid(41), &timeline), ZEVO_OK);
    EXPECT_EQ(tool->createMasterBus(guid(42), false, &track), ZEVO_OK);
    EXPECT_EQ(tool->createInputBus(guid(43), &input), ZEVO_OK);
    EXPECT_EQ(tool->createWaveformInstrument(guid(44), &other), ZEVO_OK);
    // The loading mode belongs to the resource, not the instrument, so streaming takes a second
    // resource. Both share one callback object and therefore one WAV file.
    lookup->get<WaveformInstrumentModel>(guid(31))->mResource = guid(32);
    lookup->get<LooseWaveformResourceModel>(guid(32))->mCallbackInterface = waveform;
    lookup->get<LooseWaveformResourceModel>(guid(32))->mLoadingMode = WaveformLoadingMode_Stream;
    // Same start and length as the in-memory instrument, so the two copies of the waveform sound
    // together.
    EXPECT_EQ(lookup->get<TimelineModel>(guid(11))->mTimeLockedInstruments.add(TimelineEntry { guid(31), 0, frames }),
              ZEVO_OK);
    EventModel* e = lookup->get<EventModel>(otherEventId());
    e->mTimeline = guid(41);
    e->mInputBus = guid(43);
    e->mMasterTrack = guid(42);
    // This event feeds the master bus directly, even when the group bus exists, so changes to the
    // group bus or VCA do not reach it.
    lookup->get<InputBusModel>(guid(43))->mOutput = guid(2);
    lookup->get<TimelineModel>(guid(41))->mOwner = otherEventId();
    lookup->get<WaveformInstrumentModel>(guid(44))->mResource = guid(14);
    EXPECT_EQ(lookup->get<TimelineModel>(guid(41))->mTimeLockedInstruments.add(TimelineEntry { guid(44), 0, frames }),
              ZEVO_OK);
    EXPECT_EQ(toolBank->mEvents.add(otherEventId()), ZEVO_OK);
    EXPECT_EQ(toolBank->addString(otherEventId(), "event:/Other"), ZEVO_OK);
}

} // namespace

bool writeTestBank(const std::string& folder, int frames, TestBank* out, bool mixer, bool streamed, bool effects,
                   uint32_t sustainAt, bool panner, int busDepth, bool limits)
{
    out->wavPath = folder + "/tone.wav";
    out->bankPath = folder + "/test.bank";
    out->samples.resize((size_t)frames);
    // The values run from -1000 to 999 over 32768, which 16-bit samples hold exactly. Frame 0
    // gives -1000, frame 54 gives 998, and frame 55 wraps to 2035 - 2000 - 1000 = -965.
    for (int i = 0; i < frames; i++)
        out->samples[(size_t)i] = (float)((i * 37) % 2000 - 1000) / 32768.0f;
    EXPECT_TRUE(ZevoTest::writeMonoFloatWav(out->wavPath, 48000, out->samples));
    EXPECT_EQ(VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE, 1, (folder + "/cache").c_str()), VQZBANK_RESULT_OK);

    Manager* tool = nullptr;
    EXPECT_EQ(Manager::create(true, &tool), ZEVO_OK);
    if (!tool)
        return false;
    EXPECT_EQ(tool->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(tool->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr), ZEVO_OK);
    // The encoder is a local that the tool is given by address, as is the waveform callback
    // further down; the tool is released before either goes out of scope.
    BankTest::ContainerEncoder encoder(folder);
    EXPECT_EQ(tool->setEncoderInterface(&encoder), ZEVO_OK);

    ToolBankHandle bank;
    MasterBusHandle mixerMaster, track;
    InputBusHandle input;
    EventHandle event;
    TimelineHandle timeline;
    WaveformInstrumentHandle instrument;
    LooseWaveformResourceHandle resource;
    EXPECT_EQ(tool->createToolBank(bankId(), &bank), ZEVO_OK);
    EXPECT_EQ(tool->createMasterBus(guid(2), true, &mixerMaster), ZEVO_OK);
    EXPECT_EQ(tool->createInputBus(guid(3), &input), ZEVO_OK);
    EXPECT_EQ(tool->createEvent(eventId(), &event), ZEVO_OK);
    EXPECT_EQ(tool->createTimeline(guid(11), &timeline), ZEVO_OK);
    EXPECT_EQ(tool->createMasterBus(guid(12), false, &track), ZEVO_OK);
    EXPECT_EQ(tool->createWaveformInstrument(guid(13), &instrument), ZEVO_OK);
    EXPECT_EQ(tool->createLooseWaveformResource(guid(14), &resource), ZEVO_OK);
    ObjectLookup* lookup = tool->models().lookup();
    EventModel* e = lookup->get<EventModel>(eventId());
    if (!e) {
        tool->release();
        return false;
    }
    e->mTimeline = guid(11);
    e->mInputBus = guid(3);
    e->mMasterTrack = guid(12);
    lookup->get<InputBusModel>(guid(3))->mOutput = guid(2);
    // A gain of about 0.501, so a test that compares rendered sound with out->samples has to scale
    // them by it.
    lookup->get<MasterBusModel>(guid(12))->mVolume = -6.0f;
    lookup->get<TimelineModel>(guid(11))->mOwner = eventId();
    EXPECT_EQ(lookup->get<TimelineModel>(guid(11))->mTimeLockedInstruments.add(
                  TimelineEntry { guid(13), 0, (uint32_t)frames }),
              ZEVO_OK);
    lookup->get<WaveformInstrumentModel>(guid(13))->mResource = guid(14);
    // Zero means no sustain point, so one at frame 0 cannot be requested.
    if (sustainAt > 0) {
        EXPECT_EQ(lookup->get<TimelineModel>(guid(11))->mSustainPoints.add(sustainAt), ZEVO_OK);
    }
    ToolWaveform waveform(out->wavPath);
    lookup->get<LooseWaveformResourceModel>(guid(14))->mCallbackInterface = &waveform;
    lookup->get<LooseWaveformResourceModel>(guid(14))->mLoadingMode = 0; // decompressed into memory
    ToolBankModel* toolBank = lookup->get<ToolBankModel>(bankId());
    EXPECT_EQ(toolBank->mEvents.add(eventId()), ZEVO_OK);
    EXPECT_EQ(toolBank->mMixerStrips.add(guid(2)), ZEVO_OK);
    EXPECT_EQ(toolBank->addString(eventId(), "event:/Test"), ZEVO_OK);
    EXPECT_EQ(toolBank->addString(bankId(), "bank:/Test"), ZEVO_OK);
    if (mixer)
        addMixerContent(tool, toolBank, busDepth);
    if (streamed)
        addStreamedContent(tool, toolBank, &waveform, (uint32_t)frames);
    if (limits) {
        // At 120 beats a minute and 48 kHz, beats lie 24000 frames apart.
        TempoMarker tempo;
        tempo.mID = guid(60);
        tempo.mTempo = 120.0f;
        EXPECT_EQ(lookup->get<TimelineModel>(guid(11))->mTempoMarkers.add(tempo), ZEVO_OK);
        // Without the streamed content there is no second event: the test is marked as failed, the
        // limit is skipped, and the bank is still written.
        EXPECT_TRUE(streamed) << "the limit is event:/Other's";
        if (EventModel* other = lookup->get<EventModel>(otherEventId())) {
            other->mMaximumPolyphony = 1;
            other->mPolyphonyLimitBehavior = 0; // none: a start over the limit fails
        }
    }
    // The effects sit partly on the group bus, so without the mixer content the request is
    // ignored.
    if (mixer && effects)
        addEffects(tool);
    if (panner) {
        BuiltInEffectHandle pan;
        EXPECT_EQ(tool->createBuiltInEffect(guid(52), ZEVO_DSP_TYPE_PAN, &pan), ZEVO_OK);
        BuiltInEffectModel* model = lookup->get<BuiltInEffectModel>(guid(52));
        // The panner goes on the event's own master track, which is always made, so it does not
        // depend on the mixer content.
        model->mParentBus = guid(12);
        // Fully 3D (the blend of its parameter 17), so the listeners' views decide what is heard.
        EXPECT_EQ(model->parameter(17)->type(), (uint32_t)ZEVO_DSP_PARAMETER_TYPE_FLOAT);
        static_cast<EffectParameterFloat*>(model->parameter(17))->mValue = 1.0f;
        EXPECT_EQ(lookup->get<MasterBusModel>(guid(12))->mPreFaderEffects.add(guid(52)), ZEVO_OK);
    }
    // Comes after the last addString, so that the paths of the optional content are sorted too.
    EXPECT_EQ(toolBank->sortStrings(), ZEVO_OK);

    BankTest::VectorStream stream;
    const ZEVO_RESULT written = tool->writeBank(bank, &stream, 0, 3);
    EXPECT_EQ(written, ZEVO_OK);
    EXPECT_EQ(tool->release(), ZEVO_OK);
    VQZBank_Release();
    std::ofstream file(out->bankPath, std::ios::binary);
    file.write((const char*)stream.buffer.data(), (std::streamsize)stream.buffer.size());
    // The result reflects the bank write and the file stream. A failed EXPECT above marks the
    // running test as failed but does not change it.
    return written == ZEVO_OK && file.good();
}

namespace {
// The static callback has no object of its own to write to, so it uses this one log; events
// running at the same time mix their types in it.
CallbackLog sLog;
}

ZEVO_RESULT CallbackLog::callback(uint32_t type, Sarnel::EventInstance*, void*)
{
    std::lock_guard<std::mutex> lock(sLog.mMutex);
    sLog.mTypes.push_back(type);
    sLog.mArrived.notify_all();
    return ZEVO_OK;
}

// Call this before starting the event under test. Callbacks still arriving from earlier instances
// are recorded after it as well.
CallbackLog& CallbackLog::reset()
{
    std::lock_guard<std::mutex> lock(sLog.mMutex);
    sLog.mTypes.clear();
    return sLog;
}

std::vector<uint32_t> CallbackLog::types()
{
    // Returns a copy made under the lock, so the caller can read it while further callbacks
    // arrive.
    std::lock_guard<std::mutex> lock(mMutex);
    return mTypes;
}

bool CallbackLog::waitFor(uint32_t type, double seconds)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The whole list is searched, so a type that arrived before the call succeeds at once, and
    // waiting for a second occurrence needs a reset in between. The lock is released during the
    // wait, which lets the callback append. No updates run here, so something other than the
    // waiting thread must drive the system.
    return mArrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (uint32_t t : mTypes)
            if (t == type)
                return true;
        return false;
    });
}

} // namespace PublicApiTest
