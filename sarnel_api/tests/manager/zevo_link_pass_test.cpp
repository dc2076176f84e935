// The links a bank load makes, on the example project's banks loaded in every order: each load links its
// own models and the loaded models that name them or that they name, and that must leave every back
// reference and owner id as the pass over every registered model leaves them. Also after one bank is
// unloaded and loaded again, while the others stay.
#include "public_event_fixture.h"
#include "traffic_game.h"
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modulatormodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// The string is copied before the temporary GuidText ends with the statement, so no pointer into
// it is left.
std::string text(const ZEVO_GUID& id) { return GuidText(id).c_str(); }

// Keeps the list's order and repeats, which checkedLinks compares too.
std::vector<std::string> texts(const DynamicArray<ZEVO_GUID>& ids)
{
    std::vector<std::string> out;
    for (int i = 0; i < ids.count(); i++)
        out.push_back(text(ids[i]));
    return out;
}

/// Every field the link pass fills, of every registered model, by "<model id> <field>".
typedef std::map<std::string, std::vector<std::string>> Links;

// Walks the repositories without taking the lock, so the caller must hold the repository lock. The
// result holds only text and stays usable after the models change or go.
Links linksOf(ManagerModels& models)
{
    Links links;
    // A later put with the same id and field replaces the earlier one, so field names must differ
    // within one model.
    auto put = [&](const ZEVO_GUID& id, const char* field, std::vector<std::string> value) {
        links[text(id) + " " + field] = std::move(value);
    };
    auto strip = [&](const ZEVO_GUID& id, MixerStrip* s) { put(id, "vcas", texts(s->mVCAList)); };
    auto bus = [&](BusModel* b) {
        strip(b->id(), b);
        put(b->id(), "pannerAt", { std::to_string(b->mObjectPannerPosition) });
    };
    // An owner that is not set is recorded too, so a load that misses an owner shows as a changed
    // value.
    models.repository<InputBusModel>().forEach([&](InputBusModel* b) {
        bus(b);
        put(b->id(), "owner", { text(b->mOwnerEvent) });
    });
    models.repository<GroupBusModel>().forEach([&](GroupBusModel* b) {
        bus(b);
        put(b->id(), "inputs", texts(b->mInputs));
    });
    models.repository<MasterBusModel>().forEach([&](MasterBusModel* b) {
        bus(b);
        put(b->id(), "inputs", texts(b->mInputs));
        put(b->id(), "owner", { text(b->mOwnerEvent) });
    });
    models.repository<ReturnBusModel>().forEach([&](ReturnBusModel* b) {
        bus(b);
        put(b->id(), "sends", texts(b->mSends));
    });
    models.repository<VCAModel>().forEach([&](VCAModel* v) { strip(v->id(), v); });
    auto effect = [&](EffectModel* e) {
        // Parent bus and global flag share one entry, so a difference in either fails the same
        // key.
        put(e->id(), "bus", { text(e->mParentBus), std::to_string(e->mIsGlobal) });
        put(e->id(), "sideChains", texts(e->mSideChainInputs));
    };
    models.repository<BuiltInEffectModel>().forEach(effect);
    models.repository<PluginEffectModel>().forEach(effect);
    models.repository<SendEffectModel>().forEach(effect);
    models.repository<SideChainEffectModel>().forEach(effect);
    models.repository<ModulatorModel>().forEach([&](ModulatorModel* m) {
        // The mode has to be checked before the cast, as only envelope modulators have this list.
        // Other modulators get no entry.
        if (m->mode() == ModulationMode::Envelope)
            put(m->id(), "sideChains", texts(static_cast<EnvelopeModulatorModel*>(m)->mSideChainInputs));
    });
    models.repository<TimelineModel>().forEach([&](TimelineModel* t) { put(t->id(), "owner", { text(t->mOwner) }); });
    models.repository<ParameterLayoutModel>().forEach(
        [&](ParameterLayoutModel* l) { put(l->id(), "owner", { text(l->mParent) }); });
    models.repository<EventModel>().forEach([&](EventModel* e) { put(e->id(), "players", texts(e->mParentInstruments)); });
    auto instrument = [&](InstrumentModel* i) { put(i->id(), "layouts", texts(i->mParameterLayouts)); };
    models.repository<ProgrammerInstrumentModel>().forEach(instrument);
    models.repository<EffectInstrumentModel>().forEach(instrument);
    models.repository<MultiInstrumentModel>().forEach(instrument);
    models.repository<SpawningInstrumentModel>().forEach(instrument);
    models.repository<EventInstrumentModel>().forEach(instrument);
    models.repository<WaveformInstrumentModel>().forEach(instrument);
    return links;
}

/// The same links with each list's order dropped: lists filled by appending follow the repositories' order.
std::map<std::string, std::set<std::string>> unordered(const Links& links)
{
    // A set also merges repeats: a, a, b and b, a become equal. Exact lists are compared in
    // checkedLinks, before the order is dropped.
    std::map<std::string, std::set<std::string>> out;
    for (const auto& entry : links)
        out[entry.first] = std::set<std::string>(entry.second.begin(), entry.second.end());
    return out;
}

// Gives 1 for 0 and 1. The result fits a 32-bit int up to n = 12.
int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }

/// The bank files the example's build wrote.
std::vector<std::string> exampleBanks(const std::string& folder)
{
    // Stays empty if the folder cannot be opened, which SetUp then refuses because it wants at
    // least two banks.
    std::vector<std::string> names;
    if (DIR* dir = opendir((folder + "/Build/Desktop").c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test keeps size() - 5 from wrapping on short names and leaves out a file
            // called just ".bank".
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".bank") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order, and next_permutation reaches every order only when it starts
    // from the ascending one.
    std::sort(names.begin(), names.end());
    return names;
}

class LinkPass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = traffic::exampleFolder();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_FALSE(mFolder.empty()) << "no built example project: set ZEVO_EXAMPLE_PROJECT";
        mNames = exampleBanks(mFolder);
        ASSERT_GE(mNames.size(), 2u);
        ASSERT_EQ(Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        // The output is chosen on the low-level system before initialize is called.
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->initialize(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS,
                                      ZEVO_INIT_MIX_FROM_UPDATE, nullptr),
                  ZEVO_OK);
        mManager = PublicApiTest::managerOf(mSystem);
        ASSERT_TRUE(mManager);
    }
    void TearDown() override
    {
        // Still null when SetUp stopped before the system was created.
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    Sarnel::Bank* load(const std::string& name)
    {
        Sarnel::Bank* bank = nullptr;
        const std::string file = mFolder + "/Build/Desktop/" + name;
        EXPECT_EQ(mSystem->loadBankFile(file.c_str(), 0, &bank), ZEVO_OK) << file;
        return bank;
    }

    /// The links the loads made, after checking that the pass over every model finds nothing to change.
    Links checkedLinks(const std::string& order)
    {
        // Copied before linkLoadedModels runs, since that fills the same fields in place; a later
        // copy would compare the whole pass with itself.
        Links loaded;
        {
            RepositoryLockScope scope(mManager->models().mRepositoryLock);
            loaded = linksOf(mManager->models());
        }
        EXPECT_EQ(mManager->linkLoadedModels(), ZEVO_OK);
        RepositoryLockScope scope(mManager->models().mRepositoryLock);
        const Links whole = linksOf(mManager->models());
        // Equal sizes, together with every key of the whole pass being found below, mean that
        // neither side has an entry the other lacks.
        EXPECT_EQ(loaded.size(), whole.size()) << order;
        for (const auto& entry : whole) {
            auto found = loaded.find(entry.first);
            // Compares lists in order and with repeats, so even a reordered list counts as a
            // change.
            EXPECT_TRUE(found != loaded.end() && found->second == entry.second) << order << ": " << entry.first;
        }
        return loaded;
    }

    std::string mFolder;
    std::vector<std::string> mNames;
    Sarnel::System* mSystem = nullptr;
    Manager* mManager = nullptr;
};

// Loads the banks in all n! orders into one system. Within an order, the links must equal those of
// the whole pass exactly; between orders, they must be equal apart from list order.
TEST_F(LinkPass, EveryLoadOrderGivesTheWholePassLinks)
{
    std::vector<std::string> order = mNames;
    std::map<std::string, std::set<std::string>> first;
    // Counts finished orders and picks those that reload. With three banks there are 6 orders and
    // factorial(2) is 2, so orders 0, 2 and 4 reload, each starting with a different bank.
    int orders = 0;
    do {
        std::string label;
        std::vector<Sarnel::Bank*> banks;
        for (const std::string& name : order) {
            label += name + "; ";
            banks.push_back(load(name));
        }
        const auto links = unordered(checkedLinks(label));
        if (orders == 0)
            first = links;
        else
            EXPECT_TRUE(links == first) << label << "links other than the first order's";
        // The first bank out and in again, the others staying: once for each bank (the first bank changes
        // every (n - 1)! orders).
        if (orders % factorial((int)order.size() - 1) == 0) {
            ASSERT_EQ(banks[0]->unload(), ZEVO_OK);
            // The update comes between the unload and the new load of the same file.
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
            // The new handle replaces the unloaded one, because the loop below unloads whatever
            // banks holds.
            banks[0] = load(order[0]);
            EXPECT_TRUE(unordered(checkedLinks(label + "reloaded first")) == first) << label << "reloaded first";
        }
        // Every order must start with no bank loaded, or its links would include models left by
        // the order before.
        for (Sarnel::Bank* bank : banks)
            ASSERT_EQ(bank->unload(), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        orders++;
        // Non-fatal failures count as well, so the run stops after the first order that fails and
        // its label stands out in the output.
        if (::testing::Test::HasFailure())
            break;
    } while (std::next_permutation(order.begin(), order.end()));
    // Empty maps would compare equal for every order, so this shows that there were links to
    // compare.
    EXPECT_FALSE(first.empty());
}

} // namespace
