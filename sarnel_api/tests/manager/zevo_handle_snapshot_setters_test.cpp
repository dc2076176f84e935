// Setters of snapshots and their entries, of a property's automation settings and of controllers, and the
// silent stores of tool banks and loose waveform resources.
#include "mixer_graph.h"

#include "zevo_bankmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_encoder.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// The graph with snapshot event #95 whose snapshot #96 has an entry for bus #2's volume, and controller #94
/// whose curve #94 it owns.
struct SnapshotGraph : MixerGraph
{
    SnapshotHandle snapshot;
    ControllerHandle controller;

    // A fatal assertion can't be used in a constructor, so a runtime that isn't ready only ends
    // the setup early and leaves both handles unset. A test has to check rt.ready() itself before
    // it uses them.
    SnapshotGraph()
    {
        if (!rt.ready())
            return;
        EventHandle event;
        // The second id is the snapshot's. Passing it is what gives the event a snapshot to hand
        // out below.
        EXPECT_EQ(rt.m->createEvent(guid(95), guid(96), &event), ZEVO_OK);
        snapshot = event.snapshot();
        SnapshotEntryHandle entry;
        // The entry handle is needed only as an output. Tests reach the entry again through the
        // snapshot and its target property.
        EXPECT_EQ(snapshot.entries().add(static_cast<BusHandle&>(a).volume(), &entry), ZEVO_OK);
        // Controller and curve share the id 94, and lookups tell them apart by model type.
        EXPECT_EQ(rt.m->createController(guid(94), guid(94), &controller), ZEVO_OK);
    }
    /// A controller #97 without a curve, and a curve #98 owned by `owner`.
    void bareController(uint32_t owner)
    {
        ControllerHandle c;
        EXPECT_EQ(rt.m->createController(guid(97), guid(97), &c), ZEVO_OK);
        // Clearing the reference lets setCurve get past its check that the controller has no valid
        // curve yet.
        find<ControllerModel>(guid(97))->mCurve = NULL_GUID;
        // The factory is called directly so that the owner can be chosen freely. Owner 97 matches
        // the controller and the curve is accepted; owner 94 gives the mismatch that setCurve must
        // refuse.
        EXPECT_EQ(rt.models()->mCurveFactory->create(guid(98), guid(owner), nullptr), ZEVO_OK);
    }
};

/// Callbacks the tool would hand over; only their identity and answer matter here.
struct AudioTable : RuntimeAPI::BankCallbackInterface
{
    int getAudioTableEntryCount() override { return 0; }
    ZEVO_RESULT getAudioTableEntry(int, const char**, const char**) override { return ZEVO_ERR_INVALID_PARAM; }
};
struct ResourcePath : RuntimeAPI::WaveformCallbackInterface
{
    // The path is a string literal, so the pointer stays valid after the call returns.
    ZEVO_RESULT getFilePath(const char** path) override
    {
        *path = "a.wav";
        return ZEVO_OK;
    }
    // The resource test reads this answer back through the model's own embedInBank().
    bool embedInBank() override { return true; }
};

} // namespace

// The error tells which side failed to resolve: an unknown snapshot, entry, controller or property
// owner gives ZEVO_ERR_INVALID_HANDLE, while an unknown curve passed as an argument gives
// ZEVO_ERR_INVALID_PARAM. A controller that already has a curve gives ZEVO_ERR_INTERNAL.
TEST(HandleSnapshotSetters, Table)
{
    // An entry is found by its target, the bus id plus property index 0. Bus 2 has one from the
    // constructor and bus 3 has none, so the same call covers both the hit and the miss.
    auto entryOf = [](SnapshotGraph& g, uint32_t bus) { return g.snapshot.entry(PropertyHandle(guid(bus), g.rt.lookup(), 0)); };
    // Property 1 of bus #3 starts without a record, so the first setter reports the added property
    // and then the value. The row for an existing record makes it in the setup with type 0, and
    // the expected list then holds only the change to 1; calls made by a setup are not part of the
    // list.
    HandleTest::runEditCases<SnapshotGraph>({
        {"priority", nullptr, [](SnapshotGraph& g) { return g.snapshot.setPriority(7); }, ZEVO_OK, "", {"Snapshot.onSetPriority(#96, 7)"}},
        {"intensity", nullptr, [](SnapshotGraph& g) { return g.snapshot.setIntensity(40.0f); }, ZEVO_OK, "",
         {"Snapshot.onSetIntensity(#96, 40)"}},
        {"blending", nullptr, [](SnapshotGraph& g) { return g.snapshot.setBlendingSnapshot(true); }, ZEVO_OK, "",
         {"Snapshot.onSetBlendingSnapshot(#96, true)"}},
        {"resolution", nullptr, [](SnapshotGraph& g) { return g.snapshot.setResolution(3); }, ZEVO_OK, "",
         {"Snapshot.onSetResolution(#96, 3)"}},
        {"a snapshot that does not resolve", nullptr, [](SnapshotGraph& g) { return SnapshotHandle(guid(999), g.rt.lookup()).setPriority(1); },
         ZEVO_ERR_INVALID_HANDLE, "snapshot", {}},
        {"an entry value", nullptr, [&](SnapshotGraph& g) { return entryOf(g, 2).setValue(-6.0f); }, ZEVO_OK, "",
         {"Snapshot.onSetEntryValue(#96, #2:0, -6)"}},
        {"a target without entry", nullptr, [&](SnapshotGraph& g) { return entryOf(g, 3).setValue(-6.0f); }, ZEVO_ERR_INVALID_HANDLE,
         "entry", {}},
        {"an automation method creates the record first", nullptr,
         [](SnapshotGraph& g) { return PropertyHandle(guid(3), g.rt.lookup(), 1).setAutomationMethod(3); }, ZEVO_OK, "",
         {"Property.onAddProperty(#3, 1)", "Property.onSetAutomationMethod(#3, 1, 3)"}},
        {"a type of an existing record", [](SnapshotGraph& g) { EXPECT_EQ(PropertyHandle(guid(3), g.rt.lookup(), 1).setType(0), ZEVO_OK); },
         [](SnapshotGraph& g) { return PropertyHandle(guid(3), g.rt.lookup(), 1).setType(1); }, ZEVO_OK, "",
         {"Property.onSetType(#3, 1, 1)"}},
        {"a property of an owner that does not resolve", nullptr,
         [](SnapshotGraph& g) { return PropertyHandle(guid(999), g.rt.lookup(), 1).setType(1); }, ZEVO_ERR_INVALID_HANDLE, "m != 0", {}},
        {"a curve for a controller that has one", nullptr,
         [](SnapshotGraph& g) { return g.controller.setCurve(CurveHandle(guid(94), g.rt.lookup())); }, ZEVO_ERR_INTERNAL,
         "!controller->curve().isValid()", {}},
        {"a curve", [](SnapshotGraph& g) { g.bareController(97); },
         [](SnapshotGraph& g) { return ControllerHandle(guid(97), g.rt.lookup()).setCurve(CurveHandle(guid(98), g.rt.lookup())); },
         ZEVO_OK, "", {"Controller.onSetCurve(#97, #98)"}},
        {"a curve owned by another controller", [](SnapshotGraph& g) { g.bareController(94); },
         [](SnapshotGraph& g) { return ControllerHandle(guid(97), g.rt.lookup()).setCurve(CurveHandle(guid(98), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "curveModel->owner() == controller->id()", {}},
        {"a curve that does not resolve", [](SnapshotGraph& g) { g.bareController(97); },
         [](SnapshotGraph& g) { return ControllerHandle(guid(97), g.rt.lookup()).setCurve(CurveHandle(guid(999), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "curveModel != 0", {}},
        {"a controller that does not resolve", nullptr,
         [](SnapshotGraph& g) { return ControllerHandle(guid(999), g.rt.lookup()).setCurve(CurveHandle(guid(94), g.rt.lookup())); },
         ZEVO_ERR_INVALID_HANDLE, "controller != 0", {}},
    });
}

// The table covers results and notifications; here the model fields are read directly, because a
// setter could notify correctly and still store nothing.
TEST(HandleSnapshotSetters, ValuesAreStoredWhereThePlaybackSideReadsThem)
{
    SnapshotGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.snapshot.setPriority(-2), ZEVO_OK);
    ASSERT_EQ(g.snapshot.setIntensity(12.5f), ZEVO_OK);
    ASSERT_EQ(g.snapshot.setBlendingSnapshot(true), ZEVO_OK);
    ASSERT_EQ(g.snapshot.setResolution(3), ZEVO_OK);
    // This is the entry that the constructor added, so it is found below under bus #2 and property
    // index 0.
    ASSERT_EQ(g.snapshot.entry(static_cast<BusHandle&>(g.a).volume()).setValue(-9.0f), ZEVO_OK);
    SnapshotModel* s = g.find<SnapshotModel>(guid(96));
    EXPECT_EQ(s->mPriority, -2);
    EXPECT_EQ(s->mIntensity, 12.5f);
    EXPECT_EQ(s->mBlending, 1);
    EXPECT_EQ(s->mResolution, 3u);
    EXPECT_EQ(s->findEntry(guid(2), 0)->mValue, -9.0f);

    PropertyHandle pitch(guid(3), g.rt.lookup(), 1);
    ASSERT_EQ(pitch.setAutomationMethod(9), ZEVO_OK) << "the range is the playback side's to check";
    ASSERT_EQ(pitch.setType(2), ZEVO_OK);
    // The record is looked up after the setters because the first of them creates it. Looked up
    // earlier, it would be null.
    ModelProperty* p = g.find<GroupBusModel>(guid(3))->findProperty(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mMethod, 9);
    EXPECT_EQ(p->mType, 2);
}

// These setters change the model without a notification, so the stored fields are the only
// evidence that they worked.
TEST(HandleSnapshotSetters, BankAndResourceStoresTellNobody)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ToolBankHandle bank;
    LooseWaveformResourceHandle resource;
    ASSERT_EQ(g.rt.m->createToolBank(guid(140), &bank), ZEVO_OK);
    ASSERT_EQ(g.rt.m->createLooseWaveformResource(guid(141), &resource), ZEVO_OK);
    // Creating the bank and the resource comes first, so anything it logged is dropped. The log
    // must then still be empty after the four stores that follow.
    g.rt.log->clear();
    AudioTable audioTable;
    ResourcePath resourcePath;
    // Both pointers have the interface type, so the comparisons below check the same pointer value
    // that was handed over.
    RuntimeAPI::BankCallbackInterface* bankCallback = &audioTable;
    RuntimeAPI::WaveformCallbackInterface* resourceCallback = &resourcePath;
    ASSERT_EQ(bank.setCallbackInterface(bankCallback), ZEVO_OK);
    ASSERT_EQ(resource.setCallbackInterface(resourceCallback), ZEVO_OK);
    ASSERT_EQ(resource.setLoadingMode(WaveformLoadingMode_Undefined), ZEVO_OK) << "stored even where playback refuses it";
    EXPECT_EQ(g.find<ToolBankModel>(guid(140))->mCallbackInterface, bankCallback);
    LooseWaveformResourceModel* r = g.find<LooseWaveformResourceModel>(guid(141));
    EXPECT_EQ(r->mCallbackInterface, resourceCallback);
    EXPECT_TRUE(r->embedInBank()) << "the resource asks the callback it was given";
    ASSERT_EQ(resource.setLoadingMode(WaveformLoadingMode_Stream), ZEVO_OK);
    EXPECT_EQ(r->loadingMode(), (uint32_t)WaveformLoadingMode_Stream);
    EXPECT_TRUE(g.rt.log->calls.empty());

    // One capture serves both refusals, and their texts keep them apart: the resource setter names
    // 'm != 0' and the bank setter names 'bank'.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(LooseWaveformResourceHandle(guid(999), g.rt.lookup()).setLoadingMode(1), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'm != 0' failed"));
    // The null callback plays no part in this refusal, since the assertion is about the bank that
    // doesn't resolve.
    EXPECT_EQ(ToolBankHandle(guid(999), g.rt.lookup()).setCallbackInterface(nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'bank' failed"));
}
