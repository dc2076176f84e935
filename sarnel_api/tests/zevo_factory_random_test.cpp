// Seeded sequences of create, share (a bank brings a copy) and release over every model type. After each step
// the holder count of every model equals the holders the test gave it, registered models are found, and each
// final release destroyed its model exactly once. The teardown destroys banks first and input buses last.
#include "runtime_test_support.h"

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// Counts the destruction notifications of every kind.
class DestroyCounter : public FactoryObserver
{
public:
    // The key is the address of the ModelBase part, so one object has one key whatever typed
    // pointer the notification carries. The pool may hand a freed address to a later model, so a
    // count above one under a key is normal here. That is why the test sums the counts and does
    // not require each to be one.
    std::map<const void*, int> destroyed;
// Pastes the kind into the method name, so RT_COUNT(VCA, VCAModel) becomes
// onDestroyVCA(VCAModel*). The cast to ModelBase happens while the type is still known, since a
// void pointer could not be adjusted later. Each override returns ZEVO_OK because an observer's
// error could stop the release it is meant to count.
#define RT_COUNT(kind, Model)                                                                                \
    ZEVO_RESULT onDestroy##kind(Model* m) override                                                           \
    {                                                                                                        \
        destroyed[static_cast<ModelBase*>(m)]++;                                                             \
        return ZEVO_OK;                                                                                      \
    }
    // The override keyword makes a kind that matches no virtual method of FactoryObserver a
    // compile error, so a renamed notification can't silently go uncounted.
    RT_COUNT(InputBus, InputBusModel)
    RT_COUNT(GroupBus, GroupBusModel)
    RT_COUNT(MasterBus, MasterBusModel)
    RT_COUNT(ReturnBus, ReturnBusModel)
    RT_COUNT(BuiltInEffect, BuiltInEffectModel)
    RT_COUNT(PluginEffect, PluginEffectModel)
    RT_COUNT(SendEffect, SendEffectModel)
    RT_COUNT(SideChainEffect, SideChainEffectModel)
    RT_COUNT(VCA, VCAModel)
    RT_COUNT(EventInstrument, EventInstrumentModel)
    RT_COUNT(WaveformInstrument, WaveformInstrumentModel)
    RT_COUNT(MultiInstrument, MultiInstrumentModel)
    RT_COUNT(SpawningInstrument, SpawningInstrumentModel)
    RT_COUNT(ProgrammerInstrument, ProgrammerInstrumentModel)
    RT_COUNT(EffectInstrument, EffectInstrumentModel)
    RT_COUNT(LooseWaveformResource, LooseWaveformResourceModel)
    RT_COUNT(BankWaveformResource, BankWaveformResourceModel)
    RT_COUNT(Event, EventModel)
    RT_COUNT(Snapshot, SnapshotModel)
    RT_COUNT(Timeline, TimelineModel)
    RT_COUNT(Controller, ControllerModel)
    RT_COUNT(Curve, CurveModel)
    RT_COUNT(Parameter, ParameterModel)
    RT_COUNT(ParameterLayout, ParameterLayoutModel)
    RT_COUNT(Mapping, MappingModel)
    RT_COUNT(ToolBank, ToolBankModel)
    RT_COUNT(Modulator, ModulatorModel)
#undef RT_COUNT
};

/// How the test drives one counted model type.
struct TypeOps
{
    // The tag selects the repository in findModel and the factory in factoryFor, and it also sets
    // the range of ids the test uses for this type.
    ModelType type;
    /// Creates through the factory; null when the type has no creation without an engine.
    std::function<ZEVO_RESULT(ManagerModels*, const ZEVO_GUID&)> create;
    /// A copy as bank loading constructs it.
    std::function<ModelBase*(const ZEVO_GUID&, int share)> copy;
};

// Builds a model outside any repository, as the second route by which a model can arrive besides
// the factory's create. The caller owns the result until addModel takes it over, and must destroy
// it if a model with that id was registered already.
template <typename T> ModelBase* copyWithId(const ZEVO_GUID& id)
{
    T* m = allocModel<T>(ZEVO_SRC, __LINE__);
    // The default constructor leaves the model without this id, so it has to be set before
    // addModel, which matches copies to registered models by id.
    m->mID = id;
    return m;
}

// Looks the model up by tag and id, so the test never has to keep pointers that a final release
// would leave dangling. Null means that the id is not registered, which the test compares with a
// holder count of zero.
ModelBase* findModel(ManagerModels* models, ModelType type, const ZEVO_GUID& id)
{
    // Each tag leads to its own repository member. The typed result converts to ModelBase* on
    // return, which keeps a null pointer null and adjusts any other one correctly.
    switch (type) {
#define RT_FIND(T)                                                                                           \
    case ModelType_##T: return models->m##T##ModelRepository.find(id, true);
        // The macro ends in a complete return statement, so the uses need no semicolons and no
        // case can fall through into the next.
        RT_FIND(InputBus) RT_FIND(GroupBus) RT_FIND(ReturnBus) RT_FIND(MasterBus) RT_FIND(BuiltInEffect)
        RT_FIND(PluginEffect) RT_FIND(SendEffect) RT_FIND(SideChainEffect) RT_FIND(Timeline)
        RT_FIND(ProgrammerInstrument) RT_FIND(EffectInstrument) RT_FIND(MultiInstrument) RT_FIND(SpawningInstrument)
        RT_FIND(EventInstrument) RT_FIND(WaveformInstrument) RT_FIND(LooseWaveformResource)
        RT_FIND(BankWaveformResource) RT_FIND(Controller) RT_FIND(Modulator) RT_FIND(Event) RT_FIND(Snapshot)
        RT_FIND(Parameter) RT_FIND(ParameterLayout) RT_FIND(Curve) RT_FIND(Mapping) RT_FIND(ToolBank)
        RT_FIND(RuntimeBank)
#undef RT_FIND
    case ModelType_VCA: return models->mVCAModelRepository.find(id, true);
    // A tag without a case looks the same as an unregistered model. A type added to countedTypes
    // therefore needs a case here as well, or the check after its first create or copy fails.
    default: return nullptr;
    }
}

// Builds the table of 26 types the random test draws from. A null create marks a type that can
// only arrive as a copy. RuntimeBank and ToolBank have no row, as they don't follow the same
// pattern: a bank gets its id after creation, and a new tool bank starts with a count of zero
// instead of one.
std::vector<TypeOps> countedTypes()
{
    static std::vector<RuntimeBankModel*> fakeBanks;
    // No lambda captures anything; the manager comes in as an argument, so one table serves the
    // fresh manager of every seed. Master buses are created with false, as non-global ones,
    // because a second global bus would be refused while the first lives. The modulator mode is
    // taken modulo 3, which keeps it at 0, 1 or 2, the values for which creation succeeds.
    std::vector<TypeOps> ops = {
        { ModelType_InputBus, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mInputBusFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<InputBusModel>(id); } },
        { ModelType_GroupBus, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mGroupBusFactory->create(id, true, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<GroupBusModel>(id); } },
        { ModelType_ReturnBus, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mReturnBusFactory->create(id, false, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<ReturnBusModel>(id); } },
        { ModelType_MasterBus, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mMasterBusFactory->create(id, false, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<MasterBusModel>(id); } },
        { ModelType_BuiltInEffect, nullptr, [](const ZEVO_GUID& id, int) { return copyWithId<BuiltInEffectModel>(id); } },
        { ModelType_PluginEffect, nullptr, [](const ZEVO_GUID& id, int) { return copyWithId<PluginEffectModel>(id); } },
        { ModelType_SendEffect, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mSendEffectFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<SendEffectModel>(id); } },
        { ModelType_SideChainEffect, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mSideChainEffectFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<SideChainEffectModel>(id); } },
        { ModelType_VCA, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mVCAFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<VCAModel>(id); } },
        { ModelType_Timeline, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mTimelineFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<TimelineModel>(id); } },
        { ModelType_ProgrammerInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mProgrammerInstrumentFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<ProgrammerInstrumentModel>(id); } },
        { ModelType_EffectInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mEffectInstrumentFactory.create(id, guid(1), nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<EffectInstrumentModel>(id); } },
        { ModelType_MultiInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mMultiInstrumentFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<MultiInstrumentModel>(id); } },
        { ModelType_SpawningInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mSpawningInstrumentFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<SpawningInstrumentModel>(id); } },
        { ModelType_EventInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mEventInstrumentFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<EventInstrumentModel>(id); } },
        { ModelType_WaveformInstrument, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mWaveformInstrumentFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<WaveformInstrumentModel>(id); } },
        { ModelType_LooseWaveformResource, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mLooseWaveformResourceFactory.create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<LooseWaveformResourceModel>(id); } },
        { ModelType_BankWaveformResource, nullptr,
          [](const ZEVO_GUID& id, int share) -> ModelBase* {
              // Every copy comes from another bank; the banks are only told apart by address.
              BankWaveformResourceModel* r = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
              r->mID = id;
              // Share 0 gives address 64, share 1 gives 128, and so on, so the pointer is never
              // null and no two copies of a run name the same bank. That matters because a copy
              // from a bank already listed as a source is refused. The pointer leads to no object
              // and must not be dereferenced.
              r->mSource.mBank = reinterpret_cast<RuntimeBankModel*>((uintptr_t)(share + 1) * 64);
              return r;
          } },
        { ModelType_Controller, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mControllerFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<ControllerModel>(id); } },
        { ModelType_Modulator, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mModulatorFactory->create(id, (uint32_t)(id.Data1 % 3), nullptr); },
          [](const ZEVO_GUID& id, int) -> ModelBase* { return allocModel<RandomModulatorModel>(ZEVO_SRC, __LINE__, id); } },
        { ModelType_Event, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mEventFactory->create(id, NULL_GUID, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<EventModel>(id); } },
        { ModelType_Snapshot, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mSnapshotFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<SnapshotModel>(id); } },
        { ModelType_Parameter, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mParameterFactory->create(id, false, 1, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<ParameterModel>(id); } },
        { ModelType_ParameterLayout, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mParameterLayoutFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<ParameterLayoutModel>(id); } },
        { ModelType_Curve, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mCurveFactory->create(id, NULL_GUID, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<CurveModel>(id); } },
        { ModelType_Mapping, [](ManagerModels* m, const ZEVO_GUID& id) { return m->mMappingFactory->create(id, nullptr); },
          [](const ZEVO_GUID& id, int) { return copyWithId<MappingModel>(id); } },
    };
    return ops;
}

/// Repository declaration order, which the type tags follow: the teardown runs it backwards.
int declarationIndex(ModelType type) { return (int)type; }

} // namespace

// Keeps a simple model of the truth, a map of expected holders, beside the real repositories and
// compares the two after each random step. The final part then deletes the manager and reads the
// order of destruction from the pool's list of freed blocks.
TEST(FactoryRandomTest, HolderCountsFollowEverySequence)
{
    const std::vector<TypeOps> ops = countedTypes();
    // The seeds are fixed, and std::mt19937 yields the same numbers on every platform. The draws
    // use plain remainders and no library distribution, so a failing seed and step can be replayed
    // anywhere.
    for (uint32_t seed : { 1u, 2u, 3u, 42u }) {
        RuntimeTest::PoolSpy spy;
        PlaybackSystem playback;
        // Created with new because its destruction is part of the test and has to happen before
        // the checks at the end of the loop body. The playback system is declared earlier and so
        // outlives it.
        ManagerModels* models = new ManagerModels();
        ASSERT_EQ(models->init(nullptr, &playback), ZEVO_OK);
        DestroyCounter counter;
        ASSERT_EQ(ObserverLists::registerObserver(models->list(SharedList_Factory), &counter), ZEVO_OK);

        std::mt19937 random(seed);
        // Few ids make the same model come up again and again: 26 types with 6 ids are 156 models,
        // or about ten steps for each in a run. That gives sharing, final releases and new models
        // under an id used before.
        const uint32_t idsPerType = 6;
        // Maps type tag and id number to the holders the test has given. This is the expected
        // value, and it is never read back from the models.
        std::map<std::pair<int, uint32_t>, int> holders;
        int finalReleases = 0;
        // Goes up with each copy made and is not reset within a seed, so it can serve as a
        // distinct bank number for bank waveform copies.
        int shares = 0;
        for (int step = 0; step < 1500; step++) {
            const TypeOps& op = ops[random() % ops.size()];
            uint32_t n = random() % idsPerType;
            // Each type gets a block of a thousand ids. Tag 3 with n = 2 gives 3002, and since n
            // stays below 6, the blocks can't overlap.
            ZEVO_GUID id = guid(1000 * (uint32_t)op.type + n);
            auto key = std::make_pair((int)op.type, n);
            // The first access inserts a zero, which is right for a model not seen so far. The
            // reference stays valid because map entries do not move.
            int& held = holders[key];
            // Zero asks for a create, one for a share, two for a release, but the branches below
            // redirect some draws. A create on a held id becomes a release, so a held creatable
            // model loses a holder in two of three draws and often reaches zero. For types without
            // create, zero means share. A release with no holder does nothing.
            int action = (int)(random() % 3);
            // Create refuses an id that is taken and does not count a holder, so it is only tried
            // when nobody holds the model.
            if (action == 0 && op.create && held == 0) {
                ASSERT_EQ(op.create(models, id), ZEVO_OK) << "seed " << seed << " step " << step;
                held = 1;
            } else if (action == 1 || (action == 0 && !op.create)) {
                ModelBase* copy = op.copy(id, shares++);
                ModelBase* registered = nullptr;
                // With a model already registered under the id, addModel returns it in the second
                // argument and adds the holder there. Otherwise it leaves that pointer null and
                // registers the copy itself.
                ASSERT_EQ(models->factoryFor(op.type)->addModel(copy, &registered), ZEVO_OK);
                // The copy is still the test's own only in the first case. Destroying it without
                // this check would free a model the repository has just taken over.
                if (registered)
                    destroyModel(copy);
                held++;
            } else if (held > 0) {
                // The registered object may stem from a create or from some earlier copy, so it is
                // looked up and not remembered.
                ModelBase* model = findModel(models, op.type, id);
                ASSERT_NE(model, nullptr);
                bool destroyed = false;
                ASSERT_EQ(models->factoryFor(op.type)->release(model, &destroyed), ZEVO_OK);
                held--;
                // The expected count has been lowered already, so zero here means that this
                // release took the last holder. The model pointer may be dangling from now on, and
                // only the flag is used.
                EXPECT_EQ(destroyed, held == 0);
                if (destroyed)
                    finalReleases++;
            }
            // Every tracked model: the count is its holders, and it is registered exactly while held.
            ModelBase* now = findModel(models, op.type, id);
            // Runs after steps that changed nothing too, so a refused or skipped action must also
            // leave the count alone.
            if (held > 0) {
                ASSERT_NE(now, nullptr) << "seed " << seed << " step " << step;
                EXPECT_EQ(now->getRefCount(), held);
                EXPECT_EQ(now->mMagic, MAGIC_WORD);
            } else {
                EXPECT_EQ(now, nullptr) << "seed " << seed << " step " << step;
            }
        }
        // The check inside the loop looks only at the model of the current step. This pass covers
        // every model touched, and so finds a count changed by a step on another one. A missing
        // model counts as zero.
        for (const auto& h : holders) {
            ModelBase* m = findModel(models, (ModelType)h.first.first, guid(1000 * (uint32_t)h.first.first + h.first.second));
            EXPECT_EQ(m ? (int)m->getRefCount() : 0, h.second);
        }
        // Each final release announced its model exactly once.
        int announced = 0;
        for (const auto& d : counter.destroyed)
            announced += d.second;
        EXPECT_EQ(announced, finalReleases);
        // Guards against an empty success: if the sequence hardly ever reached a final release,
        // the equality above would prove little.
        EXPECT_GT(finalReleases, 50);

        // Teardown: the remaining models go in reverse repository order, banks first, input buses last.
        RuntimeBankModel* bank = nullptr;
        // A new bank is not registered until add, which leaves room to set its id in between. It
        // ensures that the teardown has at least one bank to destroy first.
        ASSERT_EQ(models->mBankModelFactory->create(&bank), ZEVO_OK);
        bank->mID = guid(5);
        ASSERT_EQ(models->mBankModelFactory->add(bank), ZEVO_OK);
        InputBusModel* lastBus = nullptr;
        // The random phase may have left no input bus, so this one ensures that the check on the
        // last destroyed type has something to find. Its id lies far above those the test forms
        // from the tags.
        ASSERT_EQ(models->mInputBusFactory->create(guid(999999), &lastBus), ZEVO_OK);
        // Records the type of each model while it can still be asked; after the teardown only the
        // address is left. Matching relies on the ModelBase part starting at the address that the
        // pool frees.
        std::map<void*, ModelType> remaining;
#define RT_REMAINING(T)                                                                                      \
    models->m##T##Repository.forEach([&](T* m) { remaining[static_cast<ModelBase*>(m)] = m->type(); });
        ZEVO_REPOSITORY_ORDER(RT_REMAINING)
#undef RT_REMAINING
        ObserverLists::unregisterObserver(models->list(SharedList_Factory), &counter);
        // The random phase has freed blocks too, and the pool may have reused their addresses for
        // models that still live. Without the clearing, such an address would count as freed
        // twice.
        spy.clearFreed();
        delete models;
        std::vector<ModelType> order;
        std::map<void*, int> freedCount;
        // The pool reports blocks in the order they were freed. Blocks that belong to no recorded
        // model, such as memory held by a model, are skipped.
        for (void* p : spy.freed()) {
            auto it = remaining.find(p);
            if (it != remaining.end()) {
                order.push_back(it->second);
                freedCount[p]++;
            }
        }
        // Together with the count of one for each address, this shows that every remaining model
        // was freed and none of them twice.
        EXPECT_EQ(order.size(), remaining.size());
        for (const auto& f : freedCount)
            EXPECT_EQ(f.second, 1);
        // Calling front or back on an empty vector is undefined, so the test has to stop here in
        // that case.
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), ModelType_RuntimeBank);
        EXPECT_EQ(order.back(), ModelType_InputBus);
        // Tags may repeat, since models of one type go together, but must not rise: 5, 5, 3 passes
        // and 3, 5 fails.
        for (size_t i = 1; i < order.size(); i++)
            EXPECT_LE(declarationIndex(order[i]), declarationIndex(order[i - 1])) << i;
    }
}
