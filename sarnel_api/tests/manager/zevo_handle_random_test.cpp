// Seeded random edits of a small mixer and a timeline through handles: routing, effect chains, sends,
// side-chains, VCA strips, instruments on the timeline and on transition timelines, markers, regions with
// their conditions and curves, setters and destroys (with re-creation). After every step both sides of every
// link agree, lists keep their orders, no routing or VCA cycle exists and every live model has exactly one
// holder; destroying everything empties the repositories.
#include "handle_test_support.h"

#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// The kind selects the handle class and Manager call in create() and destroy(), and the helpers
// below use it to choose operands that fit an edit.
enum Kind { Master, Group, Return, Input, VCA, Distortion, Send, SideChain, Waveform };

struct Node
{
    // The number passed to guid(). It stays the same over destroy and re-creation, so a link left
    // over from the old model would point at the new one.
    uint32_t n;
    Kind kind;
    // Decides whether a master, group or return bus belongs to the mixer or to the event side.
    // create() does not read it for the other kinds.
    bool global;
};

// Mixer buses #1-#8, event-side buses #10 #11 #13, VCAs #30-#32, effects #40-#47, waveform instruments
// #20-#23. Timeline #83, parameter #84 and controller #85 live throughout; markers #100-#104 and regions
// #110-#113 come and go on the timeline, curves take fresh ids from #1000 on.
const Node kNodes[] = {
    { 1, Master, true },      { 2, Group, true },       { 3, Group, true },       { 4, Group, true },
    { 5, Group, true },       { 6, Group, true },       { 7, Return, true },      { 8, Input, true },
    { 10, Group, false },     { 11, Master, false },    { 13, Group, false },     { 30, VCA, true },
    { 31, VCA, true },        { 32, VCA, true },        { 40, Distortion, true }, { 41, Distortion, true },
    { 42, Distortion, true }, { 43, Distortion, true }, { 44, Send, true },       { 45, Send, true },
    { 46, SideChain, true },  { 47, SideChain, true },  { 20, Waveform, false },  { 21, Waveform, false },
    { 22, Waveform, false },  { 23, Waveform, false },
};

bool isBus(Kind k) { return k == Master || k == Group || k == Return || k == Input; }
bool isEffect(Kind k) { return k == Distortion || k == Send || k == SideChain; }
// Return and input buses are left out, so they take part in routing as sources and not as
// destinations.
bool hasInputs(Kind k) { return k == Master || k == Group; }

// Drives one random run. step() draws operands from the node table, builds handles from their ids
// and sends each result through ok(), which counts the accepted edits. The draws all come from one
// generator, so a failing seed can be run again. The checks outside the class compare the models
// in rt with the set alive.
class RandomEdits
{
public:
    explicit RandomEdits(uint32_t seed) : mRandom(seed) { }

    HandleTest::ToolRuntime rt;
    // Numbers of the table nodes that should exist now. Only a successful create or destroy
    // changes it, so it serves as an independent record to hold against the repositories.
    std::set<uint32_t> alive;

    ObjectLookup* lookup() { return rt.lookup(); }
    ManagerModels* models() { return rt.models(); }

    // The handle returned by the Manager is dropped, because later edits reach the model again
    // through its id. The result starts as an error, so a kind missing from the switch would count
    // as a failure and not enter alive.
    ZEVO_RESULT create(const Node& node)
    {
        Manager* m = rt.m;
        ZEVO_RESULT r = ZEVO_ERR_INTERNAL;
        const ZEVO_GUID id = guid(node.n);
        switch (node.kind) {
        case Master: { MasterBusHandle h; r = m->createMasterBus(id, node.global, &h); break; }
        case Group: { GroupBusHandle h; r = m->createGroupBus(id, node.global, &h); break; }
        case Return: { ReturnBusHandle h; r = m->createReturnBus(id, node.global, &h); break; }
        case Input: { InputBusHandle h; r = m->createInputBus(id, &h); break; }
        case VCA: { VCAHandle h; r = m->createVCA(id, &h); break; }
        case Distortion: { BuiltInEffectHandle h; r = m->createBuiltInEffect(id, 9, &h); break; }
        case Send: { SendEffectHandle h; r = m->createSendEffect(id, &h); break; }
        case SideChain: { SideChainEffectHandle h; r = m->createSideChainEffect(id, &h); break; }
        case Waveform: { WaveformInstrumentHandle h; r = m->createWaveformInstrument(id, &h); break; }
        }
        if (r == ZEVO_OK)
            alive.insert(node.n);
        return r;
    }

    // Mirrors create(): a new handle is built from the id, and the number leaves alive only when
    // the call succeeds. The node may already be gone, in which case the handle does not resolve
    // and the result is passed on.
    ZEVO_RESULT destroy(const Node& node)
    {
        const ZEVO_GUID id = guid(node.n);
        ZEVO_RESULT r = ZEVO_ERR_INTERNAL;
        switch (node.kind) {
        case Master: r = MasterBusHandle(id, lookup()).destroy(); break;
        case Group: r = GroupBusHandle(id, lookup()).destroy(); break;
        case Return: r = ReturnBusHandle(id, lookup()).destroy(); break;
        case Input: r = InputBusHandle(id, lookup()).destroy(); break;
        case VCA: r = VCAHandle(id, lookup()).destroy(); break;
        case Distortion: r = BuiltInEffectHandle(id, lookup()).destroy(); break;
        case Send: r = SendEffectHandle(id, lookup()).destroy(); break;
        case SideChain: r = SideChainEffectHandle(id, lookup()).destroy(); break;
        case Waveform: r = WaveformInstrumentHandle(id, lookup()).destroy(); break;
        }
        if (r == ZEVO_OK)
            alive.erase(node.n);
        return r;
    }

    // Draws until a node fits, so a predicate that no table entry meets would loop forever. It
    // looks at the table and not at alive, so destroyed nodes are drawn too and the handles meet
    // ids that do not resolve.
    const Node& pick(const std::function<bool(const Node&)>& accept)
    {
        for (;;) {
            const Node& node = kNodes[mRandom() % (sizeof(kNodes) / sizeof(kNodes[0]))];
            if (accept(node))
                return node;
        }
    }
    // Gives 0 to n - 1; n must be positive. Taking the remainder of the generator's raw output
    // avoids the standard distributions, whose sequences may differ between library
    // implementations.
    int below(int n) { return (int)(mRandom() % (uint32_t)n); }

    /// Timeline #83, parameter #84 and controller #85 (with its own curve #85).
    void createTimeline()
    {
        // The handles are dropped, as in create(): the edits reach these three by number. They are
        // not in the node table, so random steps do not destroy them and the checks can rely on
        // timeline #83.
        TimelineHandle timeline;
        ParameterHandle parameter;
        ControllerHandle controller;
        EXPECT_EQ(rt.m->createTimeline(guid(83), &timeline), ZEVO_OK);
        EXPECT_EQ(rt.m->createParameter(guid(84), false, 0, &parameter), ZEVO_OK);
        EXPECT_EQ(rt.m->createController(guid(85), guid(85), &controller), ZEVO_OK);
    }

    /// One random edit of the timeline's content.
    std::string timelineStep(int kind)
    {
        // The operands are drawn before the switch, whether the chosen edit uses them or not.
        // Instrument, marker and region may all be missing at this moment, and such edits are
        // expected to be refused.
        ObjectLookup* l = lookup();
        TimelineHandle timeline(guid(83), l);
        const Node& instrumentNode = pick([](const Node& x) { return x.kind == Waveform; });
        MixinValue<InstrumentHandle> instrument(guid(instrumentNode.n), l);
        const uint32_t markerId = 100 + (uint32_t)below(5);
        TransitionRegionHandle region(guid(83), l, guid(110 + (uint32_t)below(4)));
        BusWithInputsHandle track(guid(below(2) ? 10 : 13), l);
        // Just four start values, 0 to 300, make equal positions frequent, so the tie-breaking
        // rules of the lists get exercised.
        const uint32_t start = (uint32_t)below(4) * 100;
        switch (kind) {
        case 0:
            // Either list may be tried for an instrument that already sits somewhere on the
            // timeline. checkTimeline() then verifies that it still has a single place.
            ok(below(2) ? timeline.timeLockedInstruments().add(instrument, start, 50)
                        : timeline.triggeredInstruments().add(instrument, start, 50));
            return "place instrument";
        case 1:
            // One way starts at the instrument and covers whatever place it has; the other starts
            // at the timeline and names its triggered list.
            if (below(2))
                ok(instrument.detachFromTimelineAndLayouts());
            else
                ok(timeline.triggeredInstruments().remove(instrument));
            return "take instrument off";
        case 2:
            if (below(2)) {
                NamedMarkerHandle named;
                TempoMarkerHandle tempo;
                // Named and tempo markers draw from the same five ids, so a creation can meet an
                // id already used by the other type, and a destroy can address a marker through
                // the wrong type.
                ok(below(2) ? timeline.createNamedMarker(guid(markerId), &named) : timeline.createTempoMarker(guid(markerId), &tempo));
            } else {
                ok(below(2) ? NamedMarkerHandle(guid(83), l, guid(markerId)).destroy()
                            : TempoMarkerHandle(guid(83), l, guid(markerId)).destroy());
            }
            return "marker";
        case 3:
            if (below(2)) {
                TransitionRegionHandle created;
                ok(timeline.createTransitionRegion(region.regionId(), &created));
            } else {
                ok(region.destroy());
            }
            return "region";
        case 4:
            if (below(2))
                ok(below(2) ? region.addTimelockedInstrument(instrument, start, 10) : region.addTriggeredInstrument(instrument, start, 10));
            else
                ok(below(2) ? region.removeTimelockedInstrument(instrument) : region.removeTriggeredInstrument(instrument));
            return "transition instrument";
        case 5:
            // Destinations only name markers that exist, so a marker's destroy must clear them.
            if (NamedMarkerHandle(guid(83), l, guid(markerId)).isValid())
                ok(region.setDestination(NamedMarkerHandle(guid(83), l, guid(markerId))));
            // Three priorities for up to four regions force ties, which the region list must
            // settle by id.
            ok(region.setPriorityIndex(below(3)));
            // Moving a tempo marker may change its place, since that list is ordered by position
            // first.
            ok(TempoMarkerHandle(guid(83), l, guid(markerId)).setPosition(start));
            return "region and marker setters";
        case 6: {
            CurveHandle curve;
            // A number is used up even when the edit is a destroy or is refused. Curve models can
            // outlive their entries, so reusing a number could collide with one that is still
            // there.
            const ZEVO_GUID curveId = guid(mNextCurve++);
            switch (below(6)) {
            case 0: ok(region.createControllerOverride(ControllerHandle(guid(85), l), curveId, &curve)); break;
            case 1: ok(region.createLeadInCurve(track, curveId, &curve)); break;
            case 2: ok(region.createLeadOutCurve(track, curveId, &curve)); break;
            case 3: ok(region.destroyControllerOverride(ControllerHandle(guid(85), l))); break;
            // Entries are removed by what they apply to, a controller or a track, and not by the
            // curve's id. The new curve id is not used in these three cases.
            case 4: ok(region.destroyLeadInCurve(track)); break;
            default: ok(region.destroyLeadOutCurve(track)); break;
            }
            return "transition curve";
        }
        default:
            // Minimums run from 0 to 2 and maximums from 3 to 5, so a new condition's range is
            // never inverted. Removal asks for maximum 4, which an addition draws one time in
            // three.
            if (below(2))
                ok(region.addParameterCondition(ParameterHandle(guid(84), l), (float)below(3), (float)(3 + below(3))));
            else
                ok(region.removeParameterCondition(ParameterHandle(guid(84), l), (float)below(3), 4.0f));
            return "condition";
        }
    }

    /// One random edit; its result is whatever the handle answers (refusals are part of the test).
    std::string step()
    {
        // One operand of each sort is drawn in advance, independently of the others. The same node
        // can thus be both source and destination, which offers self-links and cycles for the
        // handles to refuse.
        const Node& bus = pick([](const Node& x) { return isBus(x.kind); });
        const Node& inputs = pick([](const Node& x) { return hasInputs(x.kind); });
        const Node& effect = pick([](const Node& x) { return isEffect(x.kind); });
        const Node& strip = pick([](const Node& x) { return isBus(x.kind) || x.kind == VCA; });
        const Node& vca = pick([](const Node& x) { return x.kind == VCA; });
        const Node& send = pick([](const Node& x) { return x.kind == Send; });
        const Node& sideChain = pick([](const Node& x) { return x.kind == SideChain; });
        ObjectLookup* l = lookup();
        MixinValue<RoutableHandle> routable(guid(bus.n), l);
        MixinValue<EffectHandle> effectValue(guid(effect.n), l);
        MixinValue<MixerStripHandle> stripValue(guid(strip.n), l);
        // Kinds 0 to 15 edit the mixer and 16 to 23 become timeline kinds 0 to 7, so about a third
        // of the steps go to the timeline.
        const int kind = below(24);
        if (kind >= 16) {
            // One timeline step can have several edits accepted, such as the setters of kind 5, so
            // the difference in the counter is added and not just 1.
            const int before = accepted;
            const std::string what = timelineStep(kind - 16);
            timelineAccepted += accepted - before;
            return what;
        }
        switch (kind) {
        case 0:
        case 1:
            // Two of the kinds route and one unroutes by bus, which keeps the graph connected
            // enough for cycles to be attempted. Mixer and event buses are also paired here, and
            // checkInvariants() verifies that no such link was made.
            ok(BusWithInputsHandle(guid(inputs.n), l).add(routable));
            return "route";
        case 2:
            ok(BusWithInputsHandle(guid(inputs.n), l).remove(routable));
            return "unroute";
        case 3:
            // The result is not counted, so detaching does not add to accepted.
            routable.detachOutput();
            return "detach output";
        case 4: {
            const bool post = below(2) == 1;
            // The index runs from -1 to 2, so it can lie beyond the end of a short chain.
            const int index = below(4) - 1;
            if (post)
                ok(PostFaderEffectListHandle(guid(bus.n), l).add(index, effectValue));
            else
                ok(PreFaderEffectListHandle(guid(bus.n), l).add(index, effectValue));
            return "add effect";
        }
        case 5:
            // An effect can be taken off through a chain of some bus, which may not be the one
            // holding it, or through its own link to its parent. Both ways must clear both sides.
            if (below(2))
                ok(PreFaderEffectListHandle(guid(bus.n), l).remove(effectValue));
            else
                ok(effectValue.removeFromParentBus());
            return "remove effect";
        case 6:
            // Bus #7 is the table's one return bus. While it is destroyed, connecting has no bus
            // to resolve.
            ok(SendEffectHandle(guid(send.n), l).connect(BusWithSendsHandle(guid(7), l)));
            return "connect send";
        case 7:
            if (below(2))
                ok(SendEffectHandle(guid(send.n), l).disconnect());
            else
                ok(BusWithSendsHandle(guid(7), l).remove(SendEffectHandle(guid(send.n), l)));
            return "disconnect send";
        case 8:
            // The same link is made from the side-chain's target list or by its direct call, and
            // the checks do not distinguish which was used. The target can be any effect, the
            // side-chain itself included.
            if (below(2))
                ok(SideChainEffectHandle(guid(sideChain.n), l).targets().add(effectValue));
            else
                ok(SideChainEffectHandle(guid(sideChain.n), l).connectTo(effectValue));
            return "side-chain connect";
        case 9:
            if (below(2))
                ok(SideChainEffectHandle(guid(sideChain.n), l).targets().remove(effectValue));
            else
                ok(SideChainEffectHandle(guid(sideChain.n), l).disconnectFrom(effectValue));
            return "side-chain disconnect";
        case 10:
        case 11:
            // The strip may be a bus or another VCA, so VCAs can nest and a cycle of VCAs can be
            // attempted.
            ok(VCAHandle(guid(vca.n), l).strips().add(stripValue));
            return "vca add";
        case 12:
            // Three draws in four remove one strip; the fourth clears the whole list, which has to
            // update each strip's own VCA list too.
            if (below(4))
                ok(VCAHandle(guid(vca.n), l).strips().remove(stripValue));
            else
                ok(VCAHandle(guid(vca.n), l).strips().clear());
            return "vca remove";
        case 13:
            // Volumes run from -10 to 9. These three results bypass ok(), because setters would
            // raise the accepted count without showing that any links were made.
            stripValue.setVolume((float)below(20) - 10.0f);
            MixinValue<BusHandle>(guid(bus.n), l).setMute(below(2) == 1);
            effectValue.setBypass(below(2) == 1);
            return "setters";
        case 14: {
            const Node& victim = pick([](const Node&) { return true; });
            // One destroy in three goes ahead, about one step in 72 or five to six in a run of
            // 400, so the graph does not drain faster than links form.
            if (below(3) == 0)
                ok(destroy(victim));
            return "destroy";
        }
        default: {
            // Only a node that is absent now is created again, under its old id. This is where a
            // link left behind by its earlier life would show up.
            const Node& back = pick([](const Node&) { return true; });
            if (!alive.count(back.n))
                ok(create(back));
            return "re-create";
        }
        }
    }

    /// Edits the handles accepted, and those of them on the timeline.
    int accepted = 0;
    int timelineAccepted = 0;

private:
    // A refusal is not an error here. What matters is that the invariants hold after it as well,
    // so a refused edit must not leave half a link.
    void ok(ZEVO_RESULT result)
    {
        if (result == ZEVO_OK)
            accepted++;
    }
    std::mt19937 mRandom;
    // Starts well above the fixed numbers, the highest of which is region #113, so new curves
    // cannot clash with them.
    uint32_t mNextCurve = 1000;
};

// A strict order by bytes. Used on neighbours it rules out duplicates as well as disorder.
bool idBefore(const ZEVO_GUID& a, const ZEVO_GUID& b) { return guidCompareBytes(a, b) < 0; }

/// Instruments and their timeline agree; markers, regions, conditions and curve entries keep their orders
/// and uniqueness; destinations name live markers; curve entries name live curves.
void checkTimeline(RandomEdits& r)
{
    ObjectLookup* l = r.lookup();
    TimelineModel* t = l->get<TimelineModel>(guid(83));
    ASSERT_NE(t, nullptr);
    // Counts how often each instrument is placed, over the timeline's own lists and those of all
    // its regions. The key is one word of the id, so that word must differ between instruments.
    std::map<uint32_t, int> placements;
    // Serves the timeline and its regions alike. An ASSERT in a lambda leaves just the lambda, so
    // the remaining lists are still checked after a failure.
    auto entries = [&](const DynamicArray<TimelineEntry>& list, const char* what) {
        for (int i = 0; i < list.count(); i++) {
            placements[guidWord(list[i].instrument, 1)]++;
            InstrumentModel* instrument = l->get<InstrumentModel>(list[i].instrument);
            ASSERT_NE(instrument, nullptr) << what << " names an instrument that is gone";
            // An instrument in a region's list must also name the timeline itself, since a region
            // is not a separate owner.
            EXPECT_TRUE(instrument->timeline() == t->id()) << what;
            if (i > 0) {
                const TimelineEntry& p = list[i - 1];
                // Ordered by instrument id, then by start. Equal starts are let through here; the
                // placement count below is what rules out a second entry.
                EXPECT_TRUE(idBefore(p.instrument, list[i].instrument) ||
                            (p.instrument == list[i].instrument && p.start <= list[i].start))
                    << what << " out of order";
            }
        }
    };
    entries(t->mTimeLockedInstruments, "time-locked list");
    entries(t->mTriggeredInstruments, "triggered list");
    for (int i = 1; i < t->mNamedMarkers.count(); i++)
        EXPECT_TRUE(idBefore(t->mNamedMarkers[i - 1]->mID, t->mNamedMarkers[i]->mID)) << "named markers";
    for (int i = 1; i < t->mTempoMarkers.count(); i++) {
        const TempoMarker& a = t->mTempoMarkers[i - 1];
        const TempoMarker& b = t->mTempoMarkers[i];
        // Position comes first and the id breaks ties, so two markers may share a position but not
        // both position and id.
        EXPECT_TRUE(a.mPosition < b.mPosition || (a.mPosition == b.mPosition && idBefore(a.mID, b.mID))) << "tempo markers";
    }
    const TransitionRegion* previous = nullptr;
    // The list is circular and its head is a sentinel without a region, so the walk starts after
    // the head and stops on reaching its address again.
    for (LinkedListNode* n = t->mTransitionRegions.getNext(); n != &t->mTransitionRegions; n = n->getNext()) {
        const TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
        if (previous) {
            EXPECT_TRUE(previous->mPriorityIndex < region->mPriorityIndex ||
                        (previous->mPriorityIndex == region->mPriorityIndex && idBefore(previous->mID, region->mID)))
                << "regions";
        }
        previous = region;
        if (guidIsValid(region->mDestination)) {
            EXPECT_NE(t->findMarker(region->mDestination), nullptr) << "a destination outlived its marker";
        }
        // Region lists add to the same placement counts, so an instrument on both the timeline and
        // a transition would be counted twice and fail below.
        entries(region->mTimeLockedInstruments, "transition time-locked list");
        entries(region->mTriggeredInstruments, "transition triggered list");
        for (int i = 1; i < region->mConditions.count(); i++) {
            const ParameterCondition& a = region->mConditions[i - 1];
            const ParameterCondition& b = region->mConditions[i];
            // Ordered by parameter, minimum, then maximum: for one parameter 0..5 comes before
            // 1..3. The final <= admits two identical conditions.
            EXPECT_TRUE(idBefore(a.parameter, b.parameter) ||
                        (a.parameter == b.parameter &&
                         (a.minimum < b.minimum || (a.minimum == b.minimum && a.maximum <= b.maximum))))
                << "conditions";
        }
        // Overrides, lead-in and lead-out curves follow the same rule: strictly rising targets, so
        // a controller or track has at most one entry in each list.
        for (const LinkedListNode* list : { &region->mControllerOverrides, &region->mLeadInCurves, &region->mLeadOutCurves }) {
            const TransitionCurve* before = nullptr;
            for (LinkedListNode* c = list->getNext(); c != list; c = c->getNext()) {
                const TransitionCurve* entry = static_cast<TransitionCurve*>(c->getData());
                if (before) {
                    EXPECT_TRUE(idBefore(before->mTarget, entry->mTarget)) << "curve entries";
                }
                before = entry;
                // Checked in one direction only: an entry needs a live curve, but a curve without
                // an entry is allowed.
                EXPECT_NE(l->get<CurveModel>(entry->mCurve), nullptr) << "a curve entry names a curve that is gone";
            }
        }
    }
    r.models()->mWaveformInstrumentModelRepository.forEach([&](WaveformInstrumentModel* i) {
        // An instrument that names no timeline must have count 0. The map's operator[] supplies
        // that 0 for an instrument that was not met in any list.
        const int expected = guidIsValid(i->timeline()) ? 1 : 0;
        EXPECT_EQ(placements[guidWord(i->id(), 1)], expected) << "an instrument sits once on the timeline it names";
    });
}

/// Every link checked from both sides, every id list sorted, no cycle, one holder per live model.
void checkInvariants(RandomEdits& r)
{
    ManagerModels* models = r.models();
    ObjectLookup* l = r.lookup();
    // Raised once for each bus, VCA, effect and instrument visited, then compared with alive at
    // the end.
    int live = 0;
    auto sorted = [](const DynamicArray<ZEVO_GUID>& list, const char* what) {
        EXPECT_TRUE(IdList::isSorted(list)) << what << " out of order";
    };
    // Follows the link from strip to VCA; the opposite direction is checked in the VCA loop.
    // Together they catch a link kept on one side only. Buses and VCAs both pass through here,
    // since both are strips.
    auto checkStrip = [&](MixerStrip* s) {
        sorted(s->mVCAList, "VCA list");
        for (int i = 0; i < s->mVCAList.count(); i++) {
            VCAModel* vca = l->get<VCAModel>(s->mVCAList[i]);
            ASSERT_NE(vca, nullptr) << "a strip names a VCA that is gone";
            EXPECT_TRUE(IdList::contains(vca->mStrips, s->id()));
        }
    };
    auto checkBus = [&](BusModel* b) {
        live++;
        // A count of 1 after any number of edits shows that linking and unlinking neither leak a
        // reference nor drop one.
        EXPECT_EQ(b->getRefCount(), 1);
        checkStrip(b);
        // A bus without an output is legal, so nothing is checked for it.
        if (guidIsValid(b->output())) {
            BusWithInputs* out = l->get<BusWithInputs>(b->output());
            ASSERT_NE(out, nullptr) << "an output names a bus that is gone";
            EXPECT_TRUE(IdList::contains(out->mInputs, b->id()));
            EXPECT_EQ(out->isGlobal(), b->isGlobal()) << "mixer and event buses mixed";
        }
        for (DynamicArray<ZEVO_GUID>* chain : { &b->mPreFaderEffects, &b->mPostFaderEffects })
            for (int i = 0; i < chain->count(); i++) {
                EffectModel* e = l->get<EffectModel>((*chain)[i]);
                ASSERT_NE(e, nullptr);
                EXPECT_TRUE(e->parentBus() == b->id());
                // find gives the first occurrence, so an effect at places 0 and 2 fails when i
                // reaches 2.
                EXPECT_EQ(IdList::find(*chain, e->id()), i) << "an effect twice in a chain";
            }
        // The walk up the outputs ends within the number of buses.
        BusModel* at = b;
        // The table has 11 buses, so a walk without a cycle takes at most 10 steps. Going past 16
        // proves a loop, and the bound also keeps this check from running endlessly on one.
        int steps = 0;
        while (at && guidIsValid(at->output()) && steps <= 16) {
            at = l->get<BusModel>(at->output());
            steps++;
        }
        EXPECT_LE(steps, 16) << "routing cycle";
    };
    // Completes the output check in checkBus(): each listed input must exist and name this bus as
    // its output. Only master and group buses have such a list.
    auto checkInputs = [&](BusWithInputs* b) {
        sorted(b->mInputs, "inputs");
        for (int i = 0; i < b->mInputs.count(); i++) {
            Routable* in = l->get<Routable>(b->mInputs[i]);
            ASSERT_NE(in, nullptr);
            EXPECT_TRUE(in->output() == b->id());
        }
    };
    models->mMasterBusModelRepository.forEach([&](MasterBusModel* b) { checkBus(b); checkInputs(b); });
    models->mGroupBusModelRepository.forEach([&](GroupBusModel* b) { checkBus(b); checkInputs(b); });
    models->mInputBusModelRepository.forEach([&](InputBusModel* b) { checkBus(b); });
    models->mReturnBusModelRepository.forEach([&](ReturnBusModel* b) {
        checkBus(b);
        sorted(b->mSends, "sends");
        for (int i = 0; i < b->mSends.count(); i++) {
            // The send's own view of this link is checked in the send loop further down.
            SendEffectModel* s = l->get<SendEffectModel>(b->mSends[i]);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->returnID() == b->id());
        }
    });
    models->mVCAModelRepository.forEach([&](VCAModel* v) {
        live++;
        EXPECT_EQ(v->getRefCount(), 1);
        checkStrip(v);
        sorted(v->mStrips, "strips");
        for (int i = 0; i < v->mStrips.count(); i++) {
            MixerStrip* s = l->get<MixerStrip>(v->mStrips[i]);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(IdList::contains(s->mVCAList, v->id()));
        }
        // No VCA controls itself through any chain of strips.
        std::vector<VCAModel*> todo = { v };
        // Without a cycle the three VCAs give at most four visits, even when one is reached by two
        // paths. The limit of 64 catches a loop that does not pass through v, which the direct
        // comparison with v would miss.
        int visited = 0;
        while (!todo.empty() && visited < 64) {
            VCAModel* at = todo.back();
            todo.pop_back();
            visited++;
            for (int i = 0; i < at->mStrips.count(); i++) {
                EXPECT_FALSE(at->mStrips[i] == v->id()) << "VCA cycle";
                // The lookup yields null for strips that are not VCAs, so buses end the descent.
                if (VCAModel* inner = l->get<VCAModel>(at->mStrips[i]))
                    todo.push_back(inner);
            }
        }
        EXPECT_LT(visited, 64) << "VCA cycle";
    });
    auto checkEffect = [&](EffectModel* e) {
        live++;
        EXPECT_EQ(e->getRefCount(), 1);
        if (guidIsValid(e->parentBus())) {
            BusModel* b = l->get<BusModel>(e->parentBus());
            ASSERT_NE(b, nullptr) << "an effect names a bus that is gone";
            // The inequality of two booleans means exactly one is true: the effect sits in the
            // pre-fader or the post-fader chain of its parent, not in both and not in neither.
            EXPECT_NE(IdList::contains(b->mPreFaderEffects, e->id()), IdList::contains(b->mPostFaderEffects, e->id()));
            // An effect takes part in the split between mixer and event side, and its flag must
            // agree with the bus that holds it.
            EXPECT_EQ(e->mIsGlobal != 0, b->isGlobal());
        }
        sorted(e->mSideChainInputs, "side-chain inputs");
        for (int i = 0; i < e->mSideChainInputs.count(); i++) {
            SideChainEffectModel* sc = l->get<SideChainEffectModel>(e->mSideChainInputs[i]);
            ASSERT_NE(sc, nullptr) << "a destroyed side-chain left an input behind";
            // The input list is strict: each named side-chain must be alive. The target list on
            // the other side, checked below, may name effects that are gone.
            EXPECT_TRUE(IdList::contains(sc->mTargetEffects, e->id()));
        }
    };
    models->mBuiltInEffectModelRepository.forEach([&](BuiltInEffectModel* e) { checkEffect(e); });
    models->mSendEffectModelRepository.forEach([&](SendEffectModel* e) {
        checkEffect(e);
        if (guidIsValid(e->returnID())) {
            BusWithSends* b = l->get<BusWithSends>(e->returnID());
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(IdList::contains(b->mSends, e->id()));
        }
    });
    models->mSideChainEffectModelRepository.forEach([&](SideChainEffectModel* e) {
        checkEffect(e);
        sorted(e->mTargetEffects, "targets");
        for (int i = 0; i < e->mTargetEffects.count(); i++) {
            // A destroyed target stays named by the side-chain; a live one names it back.
            if (EffectModel* t = l->get<EffectModel>(e->mTargetEffects[i])) {
                // If a destroyed target is created again under its old id, the side-chain's
                // remaining entry resolves once more, so the new effect has to list that
                // side-chain as an input.
                EXPECT_TRUE(IdList::contains(t->mSideChainInputs, e->id()));
            }
        }
    });
    models->mWaveformInstrumentModelRepository.forEach([&](WaveformInstrumentModel* i) {
        live++;
        // Instruments contribute their count and holder here; their places are verified in
        // checkTimeline().
        EXPECT_EQ(i->getRefCount(), 1);
    });
    // Catches a model that survived its destroy, as well as one that vanished as a side effect of
    // another edit.
    EXPECT_EQ(live, (int)r.alive.size()) << "repositories and live models disagree";
    checkTimeline(r);
}

int repositoryTotal(ManagerModels* models)
{
    // Includes timelines, curves, controllers and parameters, which the live count above leaves
    // out, so that leftovers of those kinds are noticed at the end.
    return models->mMasterBusModelRepository.count() + models->mGroupBusModelRepository.count() +
           models->mReturnBusModelRepository.count() + models->mInputBusModelRepository.count() +
           models->mVCAModelRepository.count() + models->mBuiltInEffectModelRepository.count() +
           models->mSendEffectModelRepository.count() + models->mSideChainEffectModelRepository.count() +
           models->mWaveformInstrumentModelRepository.count() + models->mTimelineModelRepository.count() +
           models->mCurveModelRepository.count() + models->mControllerModelRepository.count() +
           models->mParameterModelRepository.count();
}

} // namespace

TEST(HandleRandomEdits, GraphStaysConsistentAndDestroyingEverythingEmptiesTheRepositories)
{
    ZevoTest::LogCapture quiet(0); // refusals log assertions by design
    for (uint32_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed gets its own runtime and generator, so a failure does not depend on the seeds
        // before it.
        RandomEdits r(seed);
        ASSERT_TRUE(r.rt.ready());
        // Taken before anything is created. The final comparison is with this number and not with
        // 0, so models the runtime may hold from the start do not matter.
        const int before = repositoryTotal(r.models());
        for (const Node& node : kNodes)
            ASSERT_EQ(r.create(node), ZEVO_OK);
        r.createTimeline();
        for (int i = 0; i < 400; i++) {
            const std::string what = r.step();
            // Adds the step and its name to any failure message below, next to the seed. It stands
            // after step() because the name is not known earlier.
            SCOPED_TRACE("step " + std::to_string(i) + " " + what);
            checkInvariants(r);
            // An ASSERT inside a check returns from that check only, so the test has to ask for
            // failures itself. Stopping here reports the first broken step and not its many
            // consequences.
            if (::testing::Test::HasFailure())
                return;
        }
        // Destroy everything left, in the order of the node table; then the timeline's regions (their curve
        // models outlive them), the timeline, the curves, the controller and the parameter.
        for (const Node& node : kNodes)
            if (r.alive.count(node.n)) {
                ASSERT_EQ(r.destroy(node), ZEVO_OK) << "node " << node.n;
                // The partly dismantled graph is checked after each destroy, so a link to a model
                // just removed is noticed at once. The checks need timeline #83, which is why it
                // is released after the nodes.
                checkInvariants(r);
            }
        ObjectLookup* l = r.lookup();
        for (uint32_t region = 110; region < 114; region++)
            if (TransitionRegionHandle(guid(83), l, guid(region)).isValid()) {
                // Regions that the random steps left absent are skipped, since destroying them
                // would be refused and end the test.
                ASSERT_EQ(TransitionRegionHandle(guid(83), l, guid(region)).destroy(), ZEVO_OK);
            }
        ASSERT_EQ(TimelineHandle(guid(83), l).releaseModel(), ZEVO_OK);
        ASSERT_EQ(ControllerHandle(guid(85), l).destroy(), ZEVO_OK);
        ASSERT_EQ(ParameterHandle(guid(84), l).destroy(), ZEVO_OK);
        // The ids are collected first and the curves released afterwards, because releasing inside
        // forEach would change the repository while it is being walked. Curves still there after
        // the controller's destroy are included.
        std::vector<ZEVO_GUID> curves;
        r.models()->mCurveModelRepository.forEach([&](CurveModel* c) { curves.push_back(c->id()); });
        for (const ZEVO_GUID& c : curves)
            ASSERT_EQ(CurveHandle(c, l).releaseModel(), ZEVO_OK);
        // Equality shows that no edit left a model behind, not even one of the curves whose
        // entries were removed long before.
        EXPECT_EQ(repositoryTotal(r.models()), before);
        // Guards against a run that passes because nearly all edits were refused: of 400 steps,
        // more than 40 edits must be accepted, and more than 20 of them on the timeline.
        EXPECT_GT(r.accepted, 40) << "too few edits went through to test anything";
        EXPECT_GT(r.timelineAccepted, 20) << "too few timeline edits went through";
    }
}
