/*
 * Builds a bank in memory from the library's own model classes, serializes it at a chosen version,
 * and derives damaged copies by overwriting bytes of the result. A bank passes through fillBank,
 * writeBank and destroyListed, and generatedBank runs them in that order. The damaged set is
 * patched from two such files, so its offsets follow the layout the serializer wrote. The bank is
 * made with no manager models, so its models have to be destroyed by hand.
 */
#include "bank_fixture_files.h"

#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_memory.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <string.h>

using namespace Zevo;

namespace BankTest {

namespace {

using RuntimeTest::guid;

// Appends the new model to the bank's list for `type` and returns it, so the caller can still set
// fields afterwards. `type` must match `M`, because nothing here checks it.
template <typename M, typename... A> M* list(RuntimeBankModel* bank, ModelType type, A&&... args)
{
    M* model = allocModel<M>(ZEVO_SRC, __LINE__, std::forward<A>(args)...);
    EXPECT_EQ(bank->mModels[type].add(model), ZEVO_OK);
    return model;
}

} // namespace

// Models refer to each other by id, so one may name another that is listed later: the timeline
// places guid(20) before that instrument exists. The ids 1 to 26 each serve once as a model's own
// id, and 1000 is the bank's.
void fillBank(RuntimeBankModel* bank)
{
    bank->mID = guid(1000);
    bank->mHash = 0;
    bank->mTopLevelEventCount = 1;
    bank->mExportFlags = 2;
    // The signal path runs from 1 to 2 to 4, and the return bus 3 also ends in the master bus 4.
    list<InputBusModel>(bank, ModelType_InputBus, guid(1))->mOutput = guid(2);
    list<GroupBusModel>(bank, ModelType_GroupBus, guid(2), true)->mOutput = guid(4);
    list<ReturnBusModel>(bank, ModelType_ReturnBus, guid(3), true)->mOutput = guid(4);
    list<MasterBusModel>(bank, ModelType_MasterBus, guid(4), true);
    BuiltInEffectModel* fx = list<BuiltInEffectModel>(bank, ModelType_BuiltInEffect);
    fx->mID = guid(5);
    fx->mDSPType = 3;
    PluginEffectModel* plugin = list<PluginEffectModel>(bank, ModelType_PluginEffect);
    plugin->mID = guid(6);
    plugin->mPluginIdentifier.assign("vendor.plugin");
    list<SendEffectModel>(bank, ModelType_SendEffect)->mID = guid(7);
    list<SideChainEffectModel>(bank, ModelType_SideChainEffect)->mID = guid(8);
    list<VCAModel>(bank, ModelType_VCA)->mID = guid(9);
    EventModel* event = list<EventModel>(bank, ModelType_Event);
    event->mID = guid(10);
    event->mTimeline = guid(11);
    event->mInputBus = guid(1);
    event->mMasterTrack = guid(4);
    TimelineModel* timeline = list<TimelineModel>(bank, ModelType_Timeline);
    timeline->mID = guid(11);
    timeline->mOwner = guid(10);
    timeline->mTimeLockedInstruments.add(TimelineEntry{ guid(20), 0, 48000 });
    ParameterLayoutModel* layout = list<ParameterLayoutModel>(bank, ModelType_ParameterLayout);
    layout->mID = guid(12);
    layout->mParameter = guid(13);
    ParameterModel* parameter = list<ParameterModel>(bank, ModelType_Parameter);
    parameter->mID = guid(13);
    list<ControllerModel>(bank, ModelType_Controller, guid(14));
    list<CurveModel>(bank, ModelType_Curve, guid(15), guid(14));
    list<MappingModel>(bank, ModelType_Mapping, guid(16));
    list<MultiInstrumentModel>(bank, ModelType_MultiInstrument)->mID = guid(17);
    list<SpawningInstrumentModel>(bank, ModelType_SpawningInstrument)->mID = guid(18);
    list<ProgrammerInstrumentModel>(bank, ModelType_ProgrammerInstrument)->mID = guid(19);
    list<EventInstrumentModel>(bank, ModelType_EventInstrument)->mID = guid(21);
    WaveformInstrumentModel* wi = list<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
    wi->mID = guid(20);
    wi->mResource = guid(23);
    list<EffectInstrumentModel>(bank, ModelType_EffectInstrument)->mID = guid(22);
    BankWaveformResourceModel* wav = list<BankWaveformResourceModel>(bank, ModelType_BankWaveformResource);
    wav->mID = guid(23);
    wav->mSource.mBank = bank;
    LooseWaveformResourceModel* loose = list<LooseWaveformResourceModel>(bank, ModelType_LooseWaveformResource);
    loose->mID = guid(24);
    loose->mPath.assign("loose.wav");
    list<SnapshotModel>(bank, ModelType_Snapshot, guid(25));
    list<RandomModulatorModel>(bank, ModelType_Modulator, guid(26), guid(20), 0, 0u)->mAmount = 10.0f;
    bank->mSoundBankOffsets.add(SampleDataLocation{ 0, 0 });
}

// Finds the models through the bank's own lists, so it must run before the bank is destroyed. It
// does not clear the lists, so afterwards the bank is fit only for destroying.
void destroyListed(RuntimeBankModel* bank)
{
    for (int t = 0; t < ModelType_Count; t++)
        for (int i = 0; i < bank->mModels[t].count(); i++)
            destroyModel(bank->mModels[t][i]);
}

// A step runs only when those before it succeeded. The bytes come back even after a failure and
// may then be a partial file, so callers look at `*result` first.
Bytes writeBank(RuntimeBankModel* bank, int version, ZEVO_RESULT* result)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    *result = stream.open(FORMID_QRX, version);
    if (*result == ZEVO_OK)
        *result = serializeProject(&stream, bank);
    if (*result == ZEVO_OK)
        *result = stream.close();
    return bytesOf(out);
}

Bytes generatedBank(int version)
{
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, nullptr);
    if (!bank)
        return {};
    fillBank(bank);
    ZEVO_RESULT result;
    Bytes file = writeBank(bank, version, &result);
    destroyListed(bank);
    destroyModel(bank);
    return result == ZEVO_OK ? file : Bytes();
}

std::vector<DamagedBank> damagedBanks()
{
    const Bytes good = generatedBank(88);
    const Bytes old = generatedBank(50);
    if (good.empty() || old.empty())
        return {};
    // Gives the first place where the four bytes occur. An absent id gives 0, which is also the
    // offset of the root id.
    auto at = [](const Bytes& b, const char* id) {
        for (size_t i = 0; i + 4 <= b.size(); i++)
            if (memcmp(&b[i], id, 4) == 0)
                return i;
        return (size_t)0;
    };
    // Takes its bytes by value, so `good` and `old` stay whole for the next case. The file keeps
    // its length, and the patched range must lie inside it.
    auto patched = [](Bytes b, size_t offset, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes)
            b[offset++] = v;
        return b;
    };
    // The event's timeline id (after its own id and its snapshot id) zeroed in place.
    Bytes noTimeline = good;
    // The 8-byte chunk header and two 16-byte ids come first, so the timeline id starts 40 bytes
    // after the start of EVTB.
    const size_t timelineId = at(good, "EVTB") + 8 + 32;
    for (int k = 0; k < 16; k++)
        noTimeline[timelineId + k] = 0;
    // After the 12-byte RIFF head and an 8-byte chunk header, the file version sits at 20 and the
    // compatibility version at 24. A list count starts 8 bytes past the start of LCNT, so byte 11
    // is its top byte, where 0x80 makes it negative, and 0x10 in byte 10 makes it at least
    // 1048576. Overwriting the first letter of an id hides that chunk and leaves the sizes as they
    // were.
    return {
        { "empty file", {}, ZEVO_ERR_FORMAT },
        { "not RIFF", patched(good, 0, { 'R', 'I', 'F', 'X' }), ZEVO_ERR_FORMAT },
        { "wrong form", patched(good, 8, { 'W', 'A', 'V', 'E' }), ZEVO_ERR_FORMAT },
        { "root longer than the file", patched(good, 4, { 0xFF, 0xFF }), ZEVO_ERR_FILE_BAD },
        { "file version 43", patched(good, 20, { 43 }), ZEVO_ERR_FILE_VERSION },
        { "compatibility version 89", patched(good, 24, { 89 }), ZEVO_ERR_FILE_VERSION },
        { "negative list count", patched(good, at(good, "LCNT") + 11, { 0x80 }), ZEVO_ERR_FILE_BAD },
        { "list count beyond the list", patched(good, at(good, "LCNT") + 10, { 0x10 }), ZEVO_ERR_FILE_NOTFOUND },
        { "event without timeline", noTimeline, ZEVO_ERR_FILE_BAD },
        { "missing bank info", patched(good, at(good, "BNKI"), { 'X' }), ZEVO_ERR_FILE_NOTFOUND },
        { "missing obsolete list before 60", patched(old, at(old, "SUBS"), { 'X' }), ZEVO_ERR_FILE_NOTFOUND },
        { "a field past its chunk", patched(good, at(good, "STDT") + 4, { 1 }), ZEVO_ERR_FILE_CHUNK_END },
    };
}

} // namespace BankTest
