// Banks whose entries name one model, built from the generated bank and loaded through the public interface:
// an id listed more than once in a list is one shared model, given back once per entry; a master bus that
// calls itself the mixer's global master bus while another one holds that place is refused, and neither the
// refused bank nor its unload may cost the registered master bus its place; a model given a property its kind
// does not have is refused. Every load order and unload order
// ends with no bank and no model left, and the runtime loads the master bank again afterwards.
#include "bank_build_support.h"
#include "bank_fixture_files.h"
#include "bank_test_support.h"
#include "public_event_fixture.h"
#include "runtime_test_support.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;
using BankTest::Bytes;
using BankTest::listModel;
using RuntimeTest::guid;

namespace BankDuplicatesTest {

/// The generated bank under the id `id`, changed by `edit` before it is written.
Bytes generated(uint32_t id, const std::function<void(RuntimeBankModel*)>& edit)
{
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, nullptr);
    BankTest::fillBank(bank);
    bank->mID = guid(id);
    if (edit)
        edit(bank);
    ZEVO_RESULT result = ZEVO_OK;
    Bytes file = BankTest::writeBank(bank, 88, &result);
    EXPECT_EQ(result, ZEVO_OK);
    BankTest::destroyListed(bank);
    destroyModel(bank);
    return file;
}

/// Another entry for the model of list `type` whose id is `n` in the generated bank.
void listAgain(RuntimeBankModel* bank, ModelType type, uint32_t n)
{
    switch (type) {
    case ModelType_InputBus:
        listModel<InputBusModel>(bank, type, guid(n))->mOutput = guid(2);
        break;
    case ModelType_GroupBus:
        listModel<GroupBusModel>(bank, type, guid(n), true)->mOutput = guid(4);
        break;
    case ModelType_ReturnBus:
        listModel<ReturnBusModel>(bank, type, guid(n), true)->mOutput = guid(4);
        break;
    case ModelType_MasterBus:
        listModel<MasterBusModel>(bank, type, guid(n), true);
        break;
    case ModelType_VCA:
        listModel<VCAModel>(bank, type)->mID = guid(n);
        break;
    case ModelType_Event: {
        EventModel* event = listModel<EventModel>(bank, type);
        event->mID = guid(n);
        event->mTimeline = guid(11);
        event->mInputBus = guid(1);
        event->mMasterTrack = guid(4);
        break;
    }
    case ModelType_Timeline: {
        TimelineModel* timeline = listModel<TimelineModel>(bank, type);
        timeline->mID = guid(n);
        timeline->mOwner = guid(10);
        break;
    }
    case ModelType_Parameter:
        listModel<ParameterModel>(bank, type)->mID = guid(n);
        break;
    case ModelType_ParameterLayout: {
        ParameterLayoutModel* layout = listModel<ParameterLayoutModel>(bank, type);
        layout->mID = guid(n);
        layout->mParameter = guid(13);
        break;
    }
    case ModelType_Mapping:
        listModel<MappingModel>(bank, type, guid(n));
        break;
    case ModelType_Snapshot:
        listModel<SnapshotModel>(bank, type, guid(n));
        break;
    case ModelType_MultiInstrument:
        listModel<MultiInstrumentModel>(bank, type)->mID = guid(n);
        break;
    case ModelType_ProgrammerInstrument:
        listModel<ProgrammerInstrumentModel>(bank, type)->mID = guid(n);
        break;
    case ModelType_LooseWaveformResource: {
        LooseWaveformResourceModel* loose = listModel<LooseWaveformResourceModel>(bank, type);
        loose->mID = guid(n);
        loose->mPath.assign("loose.wav");
        break;
    }
    default:
        ADD_FAILURE() << "no second entry for list " << (int)type;
        break;
    }
}

int registeredModels(Sarnel::System* system)
{
    Manager* manager = managerOf(system);
    if (!manager)
        return -1;
    int total = 0;
#define ZEVO_COUNT_MODELS(T) total += manager->models().repository<T>().count();
    ZEVO_REPOSITORY_ORDER(ZEVO_COUNT_MODELS)
#undef ZEVO_COUNT_MODELS
    return total;
}

struct LoaderMode
{
    const char* name;
    unsigned int flags;
};

class BankDuplicates : public ::testing::TestWithParam<LoaderMode>
{
protected:
    void SetUp() override
    {
        // The generated bank names a plug-in effect that this runtime does not have.
        mSystem = startSystem(false,
            ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS
                | GetParam().flags);
        ASSERT_NE(mSystem, nullptr);
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    ZEVO_RESULT load(const Bytes& file, Sarnel::Bank** bank, unsigned int flags = 0)
    {
        return mSystem->loadBankMemory(
            (const char*)file.data(), (int)file.size(), ZEVO_SARNEL_LOAD_MEMORY, flags, bank);
    }
    /// Unloads `bank` and expects it gone once the update has carried it out.
    void unload(Sarnel::Bank* bank)
    {
        ASSERT_EQ(bank->unload(), ZEVO_OK);
        ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
        EXPECT_FALSE(Sarnel::isValidHandle(bank)) << "the unload is carried out";
    }
    /// No bank, no model and no global master bus are left, and the plain generated bank loads again.
    void expectAllGivenBack()
    {
        int banks = -1;
        ASSERT_EQ(mSystem->getBankCount(&banks), ZEVO_OK);
        EXPECT_EQ(banks, 0);
        EXPECT_EQ(registeredModels(mSystem), 0) << "every model went with the banks that listed it";
        Manager* manager = managerOf(mSystem);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->models().mGlobalMasterBus, nullptr);
        Sarnel::Bank* again = nullptr;
        ASSERT_EQ(load(generated(1000, nullptr), &again), ZEVO_OK) << "the master bank loads again";
        EXPECT_NE(manager->models().mGlobalMasterBus, nullptr);
        unload(again);
        EXPECT_EQ(registeredModels(mSystem), 0);
    }
    Sarnel::System* mSystem = nullptr;
};

struct SharedEntryCase
{
    const char* name;
    ModelType type;
    uint32_t id;
};

// An id listed two or three times in one list is one model, shared by the entries and given back once per
// entry: the bank loads, its event is found, and its unload leaves nothing behind.
TEST_P(BankDuplicates, AnIdListedAgainInOneListIsOneSharedModel)
{
    const SharedEntryCase cases[] = {
        { "input bus", ModelType_InputBus, 1 },
        { "group bus", ModelType_GroupBus, 2 },
        { "return bus", ModelType_ReturnBus, 3 },
        { "global master bus", ModelType_MasterBus, 4 },
        { "VCA", ModelType_VCA, 9 },
        { "event", ModelType_Event, 10 },
        { "timeline", ModelType_Timeline, 11 },
        { "parameter layout", ModelType_ParameterLayout, 12 },
        { "parameter", ModelType_Parameter, 13 },
        { "mapping", ModelType_Mapping, 16 },
        { "multi instrument", ModelType_MultiInstrument, 17 },
        { "programmer instrument", ModelType_ProgrammerInstrument, 19 },
        { "loose waveform", ModelType_LooseWaveformResource, 24 },
        { "snapshot", ModelType_Snapshot, 25 },
    };
    for (const SharedEntryCase& c : cases)
        for (int entries : { 2, 3 }) {
            SCOPED_TRACE(std::string(c.name) + " listed " + std::to_string(entries) + " times");
            Sarnel::Bank* bank = nullptr;
            ASSERT_EQ(load(generated(1000,
                               [&](RuntimeBankModel* b) {
                                   for (int k = 1; k < entries; k++)
                                       listAgain(b, c.type, c.id);
                               }),
                          &bank),
                ZEVO_OK);
            const ZEVO_GUID eventId = guid(10);
            Sarnel::EventDescription* description = nullptr;
            ASSERT_EQ(mSystem->getEventByID(&eventId, &description), ZEVO_OK);
            unload(bank);
            EXPECT_EQ(mSystem->getEventByID(&eventId, &description), ZEVO_ERR_OBJECT_NOTFOUND);
            expectAllGivenBack();
        }
}

/// The generated bank under `id` with a further master bus `bus` that calls itself global; with `track` the
/// bus is the event's master track (a track flagged global, as a damaged file can have it); with `ownMaster`
/// it takes the place of the generated bank's global master bus instead of coming beside it.
Bytes withGlobalBus(uint32_t id, uint32_t bus, bool track, bool ownMaster)
{
    return generated(id, [=](RuntimeBankModel* bank) {
        DynamicArray<ModelBase*>& masters = bank->mModels[ModelType_MasterBus];
        if (ownMaster) {
            destroyModel(masters[0]);
            masters.erase(0);
        }
        listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(bus), true);
        if (track)
            static_cast<EventModel*>(bank->mModels[ModelType_Event][0])->mMasterTrack = guid(bus);
    });
}

struct GlobalMasterCase
{
    const char* name;
    /// The banks in load order and what each load gives.
    std::vector<std::pair<Bytes, ZEVO_RESULT>> loads;
};

// A master bus that calls itself global while another holds that place is refused: the bank that brings it
// fails to load with the registration's internal error, in whichever order the banks come, and unloading
// the banks in either order gives every model back once, the registered master bus last.
TEST_P(BankDuplicates, ASecondGlobalMasterBusIsRefusedAndTheFirstKeepsItsPlace)
{
    const Bytes master = generated(1000, nullptr);
    const GlobalMasterCase cases[] = {
        { "a second bank with a master bus of its own, after the master bank",
            { { master, ZEVO_OK }, { withGlobalBus(2000, 60, false, true), ZEVO_ERR_INTERNAL } } },
        { "a second bank with a master bus of its own, before the master bank",
            { { withGlobalBus(2000, 60, false, true), ZEVO_OK }, { master, ZEVO_ERR_INTERNAL } } },
        { "a second bank whose event's master track calls itself global, after the master bank",
            { { master, ZEVO_OK }, { withGlobalBus(2000, 61, true, true), ZEVO_ERR_INTERNAL } } },
        { "a second bank that also lists the master bank's master bus and a track that calls itself global",
            { { master, ZEVO_OK }, { withGlobalBus(2000, 61, true, false), ZEVO_ERR_INTERNAL } } },
        { "one bank with two global master buses",
            { { withGlobalBus(1000, 62, false, false), ZEVO_ERR_INTERNAL } } },
        { "one bank with two global master buses, then the master bank",
            { { withGlobalBus(3000, 62, false, false), ZEVO_ERR_INTERNAL }, { master, ZEVO_OK } } },
    };
    for (const GlobalMasterCase& c : cases)
        for (bool blocking : { true, false })
            for (bool reverse : { false, true }) {
                SCOPED_TRACE(std::string(c.name) + (blocking ? ", blocking loads" : ", non-blocking loads")
                    + (reverse ? ", unloaded last first" : ", unloaded in load order"));
                std::vector<Sarnel::Bank*> banks;
                for (const auto& each : c.loads) {
                    Sarnel::Bank* bank = nullptr;
                    if (blocking) {
                        // A blocking load that fails unloads its bank at once and hands out none.
                        EXPECT_EQ(load(each.first, &bank), each.second);
                        EXPECT_EQ(bank != nullptr, each.second == ZEVO_OK);
                    } else {
                        ASSERT_EQ(load(each.first, &bank, ZEVO_SARNEL_LOAD_BANK_NONBLOCKING), ZEVO_OK);
                        ASSERT_EQ(mSystem->flushCommands(), ZEVO_OK);
                        int state = -1;
                        EXPECT_EQ(bank->getLoadingState(&state), each.second);
                        EXPECT_EQ(state,
                            each.second == ZEVO_OK ? ZEVO_SARNEL_LOADING_STATE_LOADED
                                                   : ZEVO_SARNEL_LOADING_STATE_ERROR);
                    }
                    if (bank)
                        banks.push_back(bank);
                }
                for (int k = 0; k < 3; k++)
                    ASSERT_EQ(mSystem->update(), ZEVO_OK);
                if (reverse)
                    std::reverse(banks.begin(), banks.end());
                for (Sarnel::Bank* bank : banks)
                    unload(bank);
                expectAllGivenBack();
            }
}

/// The first model of list `type` as the owner of its properties.
PropertyOwner* firstOwner(RuntimeBankModel* bank, ModelType type)
{
    ModelBase* m = bank->mModels[type][0];
    switch (type) {
    case ModelType_InputBus: return static_cast<InputBusModel*>(m);
    case ModelType_GroupBus: return static_cast<GroupBusModel*>(m);
    case ModelType_ReturnBus: return static_cast<ReturnBusModel*>(m);
    case ModelType_MasterBus: return static_cast<MasterBusModel*>(m);
    case ModelType_BuiltInEffect: return static_cast<BuiltInEffectModel*>(m);
    case ModelType_PluginEffect: return static_cast<PluginEffectModel*>(m);
    case ModelType_SendEffect: return static_cast<SendEffectModel*>(m);
    case ModelType_VCA: return static_cast<VCAModel*>(m);
    case ModelType_Event: return static_cast<EventModel*>(m);
    case ModelType_Parameter: return static_cast<ParameterModel*>(m);
    case ModelType_Snapshot: return static_cast<SnapshotModel*>(m);
    case ModelType_MultiInstrument: return static_cast<MultiInstrumentModel*>(m);
    case ModelType_SpawningInstrument: return static_cast<SpawningInstrumentModel*>(m);
    case ModelType_ProgrammerInstrument: return static_cast<ProgrammerInstrumentModel*>(m);
    case ModelType_EventInstrument: return static_cast<EventInstrumentModel*>(m);
    case ModelType_WaveformInstrument: return static_cast<WaveformInstrumentModel*>(m);
    case ModelType_EffectInstrument: return static_cast<EffectInstrumentModel*>(m);
    case ModelType_Modulator: return static_cast<ModulatorModel*>(m);
    default: ADD_FAILURE() << "no owner of properties in list " << (int)type; return nullptr;
    }
}

// A model given a property whose index its kind does not have (a damaged word) would fail every update that made
// an instance of it: for every kind of model that stores properties, and for indices just past those kinds use and
// far beyond, the bank is refused as damaged and leaves nothing behind.
TEST_P(BankDuplicates, AModelGivenAPropertyItsKindDoesNotHaveIsRefused)
{
    const std::pair<const char*, ModelType> owners[] = { { "input bus", ModelType_InputBus },
        { "group bus", ModelType_GroupBus }, { "return bus", ModelType_ReturnBus },
        { "master bus", ModelType_MasterBus }, { "built-in effect", ModelType_BuiltInEffect },
        { "plug-in effect", ModelType_PluginEffect }, { "send", ModelType_SendEffect }, { "VCA", ModelType_VCA },
        { "event", ModelType_Event }, { "parameter", ModelType_Parameter }, { "snapshot", ModelType_Snapshot },
        { "multi instrument", ModelType_MultiInstrument }, { "spawning instrument", ModelType_SpawningInstrument },
        { "programmer instrument", ModelType_ProgrammerInstrument }, { "event instrument", ModelType_EventInstrument },
        { "waveform instrument", ModelType_WaveformInstrument }, { "effect instrument", ModelType_EffectInstrument },
        { "modulator", ModelType_Modulator } };
    for (const auto& [name, type] : owners)
        for (uint32_t index : { 0x40u, 0x10000u, 0xFFFFFFFFu }) {
            SCOPED_TRACE(std::string(name) + " given property " + std::to_string(index));
            Sarnel::Bank* bank = nullptr;
            EXPECT_EQ(load(generated(1000,
                               [&, type = type](RuntimeBankModel* b) {
                                   PropertyOwner* owner = firstOwner(b, type);
                                   ModelProperty* property = nullptr;
                                   ASSERT_NE(owner, nullptr);
                                   ASSERT_EQ(owner->getOrCreateProperty(index, &property), ZEVO_OK);
                                   property->mSnapshotRefCount = 1; // so that the bank stores it
                               }),
                          &bank),
                ZEVO_ERR_FILE_BAD);
            if (bank)
                unload(bank);
            expectAllGivenBack();
        }
}

INSTANTIATE_TEST_SUITE_P(Loaders, BankDuplicates,
    ::testing::Values(
        LoaderMode { "Threaded", 0u }, LoaderMode { "FromUpdate", ZEVO_SARNEL_INIT_NO_LOADER_THREADS }),
    [](const ::testing::TestParamInfo<LoaderMode>& info) { return std::string(info.param.name); });

} // namespace BankDuplicatesTest
