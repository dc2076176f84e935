// Helpers of the runtime model tests: ids, a runtime model side without an engine, and recording observers.
#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"
#include "zevo_test_support.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RuntimeTest {


/// Routes the engine's pool through counting callbacks for its lifetime: it can fail the n-th allocation
/// from now on, and it records the blocks freed (as the addresses the pool handed out).
class PoolSpy
{
public:
    PoolSpy();
    ~PoolSpy();
    PoolSpy(const PoolSpy&) = delete;
    PoolSpy& operator=(const PoolSpy&) = delete;

    /// Fails the n-th allocation counted from now (1-based); 0 fails none.
    void failAt(int n);
    int allocations() const;
    bool failed() const;
    /// Blocks freed since the last clear, in order.
    std::vector<void*> freed() const;
    void clearFreed();
};

/// Debug flags that show errors, warnings and log lines.
const unsigned int kAllLevels = ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING | ZEVO_DEBUG_LOG;

/// A model side initialised without an engine (effects cannot be created) and with the stand-in playback core.
class ModelsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// An event with id n and its timeline n + 1, linked both ways.
    Zevo::EventModel* makeEvent(uint32_t n);
    /// makeEvent(n) with input bus n + 2 routed to its own (non-global) master bus n + 3.
    Zevo::EventModel* makeRoutedEvent(uint32_t n);
    Zevo::TimelineModel* timelineOf(Zevo::EventModel* event);

    Zevo::PlaybackSystem mPlayback;
    Zevo::ManagerModels* mModels = nullptr;
    Zevo::ObjectLookup* lookup() { return mModels->lookup(); }
};

/// Records the factory notifications it receives as "create <kind>" and "destroy <kind>" lines.
class RecordingFactoryObserver : public Zevo::FactoryObserver
{
public:
    std::vector<std::string> calls;
    ZEVO_RESULT failWith = ZEVO_OK;
    ZEVO_RESULT record(const std::string& what)
    {
        calls.push_back(what);
        return failWith;
    }
#define RT_RECORD(kind, Model)                                                                               \
    ZEVO_RESULT onDestroy##kind(Zevo::Model*) override { return record("destroy " #kind); }
    RT_RECORD(InputBus, InputBusModel)
    RT_RECORD(GroupBus, GroupBusModel)
    RT_RECORD(MasterBus, MasterBusModel)
    RT_RECORD(ReturnBus, ReturnBusModel)
    RT_RECORD(BuiltInEffect, BuiltInEffectModel)
    RT_RECORD(SendEffect, SendEffectModel)
    RT_RECORD(VCA, VCAModel)
    RT_RECORD(Event, EventModel)
    RT_RECORD(Timeline, TimelineModel)
    RT_RECORD(BankWaveformResource, BankWaveformResourceModel)
    RT_RECORD(ToolBank, ToolBankModel)
    RT_RECORD(Modulator, ModulatorModel)
#undef RT_RECORD
    ZEVO_RESULT onCreateGroupBus(const ZEVO_GUID&, bool global) override
    {
        return record(global ? "create GroupBus global" : "create GroupBus");
    }
    ZEVO_RESULT onCreateMasterBus(const ZEVO_GUID&, bool global) override
    {
        return record(global ? "create MasterBus global" : "create MasterBus");
    }
    ZEVO_RESULT onCreateEvent(const ZEVO_GUID&, const ZEVO_GUID&) override { return record("create Event"); }
    ZEVO_RESULT onCreateTimeline(const ZEVO_GUID&) override { return record("create Timeline"); }
    ZEVO_RESULT onCreateVCA(const ZEVO_GUID&) override { return record("create VCA"); }
    ZEVO_RESULT onCreateToolBank(const ZEVO_GUID&) override { return record("create ToolBank"); }
    ZEVO_RESULT onCreateModulator(const ZEVO_GUID&, int mode) override
    {
        return record("create Modulator " + std::to_string(mode));
    }
};

/// Records property-owner notifications as "<operation> <index>".
class RecordingPropertyObserver : public Zevo::PropertyOwnerObserver
{
public:
    std::vector<std::string> calls;
    ZEVO_RESULT failWith = ZEVO_OK;
    ZEVO_RESULT record(const char* what, Zevo::ModelProperty* p)
    {
        calls.push_back(std::string(what) + " " + std::to_string(p->index()));
        return failWith;
    }
    ZEVO_RESULT onAddProperty(Zevo::PropertyOwner*, Zevo::ModelProperty* p) override { return record("add", p); }
    ZEVO_RESULT onRemoveProperty(Zevo::PropertyOwner*, Zevo::ModelProperty* p) override { return record("remove", p); }
    ZEVO_RESULT onAddGenericProperty(Zevo::PropertyOwner*, Zevo::ModelProperty* p) override
    {
        return record("addGeneric", p);
    }
    ZEVO_RESULT onRemoveGenericProperty(Zevo::PropertyOwner*, Zevo::ModelProperty* p) override
    {
        return record("removeGeneric", p);
    }
    ZEVO_RESULT onDestroy(Zevo::PropertyOwner*) override
    {
        calls.push_back("destroy");
        return failWith;
    }
};

} // namespace RuntimeTest
