// Mixer wiring through handles: routing into buses without cycles, effect chains, sends leaving their return,
// side-chain targets and VCA strips, with the accessors that reach these lists.
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_vcamodel.h"

namespace Zevo {

namespace {

/// Records the bus a routable dispatch reaches (instruments dispatch nothing).
struct BusRecorder : BusVisitor
{
    // Stays null when the dispatched routable is no bus; BusWithInputsHandle::add() reads that as
    // not global and sends no event notification for it.
    BusModel* bus = nullptr;
    ZEVO_RESULT visitInputBus(InputBusModel* b) override { return record(b); }
    ZEVO_RESULT visitGroupBus(GroupBusModel* b) override { return record(b); }
    ZEVO_RESULT visitReturnBus(ReturnBusModel* b) override { return record(b); }
    ZEVO_RESULT visitMasterBus(MasterBusModel* b) override { return record(b); }
    // The four visits share this one exit, so a bus of whichever kind ends up as a plain BusModel
    // pointer.
    ZEVO_RESULT record(BusModel* b)
    {
        bus = b;
        return ZEVO_OK;
    }
};

/// One step of the walk from a destination bus along the outputs: finds the target, the next bus, or the
/// event whose master track ends the chain.
struct CycleStep : BusVisitor
{
    // The target is the routable about to be routed. If it turns up on the walk, the new link
    // would close a loop.
    CycleStep(const ZEVO_GUID& target, ObjectLookup* lookup) : target(target), lookup(lookup) { }
    ZEVO_RESULT visitGroupBus(GroupBusModel* b) override
    {
        // Compared before the output is followed, so a destination equal to the target is caught
        // in the first step: routing a group bus into itself ends here.
        if (b->id() == target) {
            targetFound = true;
            return ZEVO_OK;
        }
        return follow(b);
    }
    // Sets next to the bus behind the output. Without a valid output it leaves next null, as
    // walkOutputs() cleared it, and that ends the walk with success.
    ZEVO_RESULT follow(BusModel* b)
    {
        if (!guidIsValid(b->output()))
            return ZEVO_OK;
        next = lookup->get<BusModel>(b->output());
        if (!next) {
            // An output naming no bus cannot be followed: loaded data is broken.
            ZEVO_ASSERT_FAILED("output");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_OK;
    }
    ZEVO_RESULT visitMasterBus(MasterBusModel* b) override
    {
        // A master bus routed below itself would close a loop as a group bus would.
        if (b->id() == target) {
            targetFound = true;
            return ZEVO_OK;
        }
        // Remembered so that add() can tell the event's observers about the new input. If the
        // chain goes on to a further master bus with an owner event, the later event replaces this
        // one.
        if (guidIsValid(b->mOwnerEvent)) {
            parentEvent = lookup->get<EventModel>(b->mOwnerEvent);
            if (!parentEvent) {
                ZEVO_ASSERT_FAILED("mParentEvent");
                return ZEVO_ERR_INTERNAL;
            }
        }
        // A master bus that was itself routed somewhere carries the chain on; stopping here would let a loop
        // through it go unseen.
        return follow(b);
    }
    // The walk accepts group and master buses alone; an input or return bus, the starting bus
    // included, stops it with ZEVO_ERR_INTERNAL.
    ZEVO_RESULT visitInputBus(InputBusModel*) override { return notOnChain(); }
    ZEVO_RESULT visitReturnBus(ReturnBusModel*) override { return notOnChain(); }
    ZEVO_RESULT notOnChain()
    {
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }

    ZEVO_GUID target;
    ObjectLookup* lookup;
    // Once set it is not cleared again, so one CycleStep serves one walk. By contrast,
    // walkOutputs() resets next before each step.
    bool targetFound = false;
    BusModel* next = nullptr;
    EventModel* parentEvent = nullptr;
};

/// The bus after `bus` on an output chain, or null (used to detect a loop in loaded data).
BusModel* nextGroupOutput(BusModel* bus, ObjectLookup* lookup)
{
    // Null in gives null out, so the call can be nested to look two buses ahead even when the
    // first step already ran off the end.
    if (!bus || !guidIsValid(bus->output()))
        return nullptr;
    return lookup->get<BusModel>(bus->output());
}

/// Walks from `destination` towards the master bus. A chain that comes back on itself never reaches the top:
/// it ends with 28 instead of walking for ever.
ZEVO_RESULT walkOutputs(BusModel* destination, CycleStep* step, ObjectLookup* lookup)
{
    // slow follows the walk one bus at a time while fast goes two. On a chain that ends, fast runs
    // off the top and stays null; on a loop it meets slow again.
    BusModel* slow = destination;
    BusModel* fast = destination;
    for (BusModel* bus = destination; bus;) {
        // Cleared before the dispatch because a visit that finds no output writes nothing to it. A
        // stale value would name the bus just visited and the walk would repeat it.
        step->next = nullptr;
        ZEVO_CHECK_RESULT(static_cast<Routable*>(bus)->accept(step));
        if (step->targetFound)
            return ZEVO_OK;
        bus = step->next;
        // With outputs A to B to C and back to A, starting at A: after step one slow is B and fast
        // is C, after step two they are C and B, after step three both are A and the loop is
        // reported.
        fast = nextGroupOutput(nextGroupOutput(fast, lookup), lookup);
        slow = bus;
        // At the top of the chain both pointers are null and so equal, which is no loop; hence the
        // test of fast first.
        if (fast && fast == slow) {
            ZEVO_ASSERT_FAILED("loop");
            return ZEVO_ERR_INTERNAL;
        }
    }
    return ZEVO_OK;
}

/// One VCA on the path of the VCA walk (a loop in loaded data comes back to a VCA on it).
struct VCAPath
{
    // The frames live on the stack of visitVCA(), linked from the innermost VCA to the outermost,
    // so the path needs no allocation.
    const VCAModel* vca;
    const VCAPath* parent;
};

// Searches downwards from a strip, through the strips of the VCAs it reaches, for the VCA that is
// to receive it. VCAStripListHandle::add() runs it so that no VCA comes to control itself by way
// of others.
struct VCAFinder : MixerStripVisitor
{
    VCAFinder(const ZEVO_GUID& vca, ObjectLookup* lookup) : receiver(vca), lookup(lookup) { }
    // A bus ends its branch of the search; only VCAs are descended into.
    ZEVO_RESULT visitBus(BusModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitVCA(VCAModel* vca) override
    {
        if (vca->id() == receiver) {
            vcaFound = true;
            return ZEVO_OK;
        }
        // Only the VCAs above this one are compared, not those seen on other branches. If A holds
        // B and C and both hold D, D is searched twice without complaint; a VCA that turns up
        // below itself is a loop.
        for (const VCAPath* p = path; p; p = p->parent)
            if (p->vca == vca) {
                ZEVO_ASSERT_FAILED("loop");
                return ZEVO_ERR_INTERNAL;
            }
        VCAPath frame = { vca, path };
        // vcaFound is shared by the whole recursion, so a hit further down ends the loop at each
        // level on the way back.
        for (int i = 0; i < vca->mStrips.count() && !vcaFound; i++) {
            MixerStrip* strip = lookup->get<MixerStrip>(vca->mStrips[i]);
            if (!strip) {
                ZEVO_ASSERT_FAILED("strip");
                return ZEVO_ERR_INTERNAL;
            }
            path = &frame;
            ZEVO_RESULT result = strip->accept(this);
            // Unlinked before the result is checked, so that an error return does not leave path
            // pointing at a frame that no longer exists.
            path = frame.parent;
            ZEVO_CHECK_RESULT(result);
        }
        return ZEVO_OK;
    }

    ZEVO_GUID receiver;
    ObjectLookup* lookup;
    const VCAPath* path = nullptr;
    bool vcaFound = false;
};

} // namespace

// Accessors.

PreFaderEffectListHandle BusHandle::preFaderEffects() const
{
    // The bus is not resolved here; a handle that no longer names one shows up when the list
    // handle is used.
    return PreFaderEffectListHandle(mixinIdOf(*this), mixinLookup());
}

PostFaderEffectListHandle BusHandle::postFaderEffects() const
{
    return PostFaderEffectListHandle(mixinIdOf(*this), mixinLookup());
}

PropertyHandle BusHandle::volume() const
{
    // A handle that fails the check yields an empty property handle instead of one that carries
    // its id onwards.
    if (!ZEVO_ASSERT(isMixinValid()))
        return PropertyHandle();
    return PropertyHandle(mixinIdOf(*this), mixinLookup(), PropertyIndex::Volume);
}

PropertyHandle BusHandle::pitch() const
{
    if (!ZEVO_ASSERT(isMixinValid()))
        return PropertyHandle();
    return PropertyHandle(mixinIdOf(*this), mixinLookup(), PropertyIndex::Pitch);
}

PropertyHandle MixerStripHandle::volume() const
{
    if (!ZEVO_ASSERT(isMixinValid()))
        return PropertyHandle();
    return PropertyHandle(mixinIdOf(*this), mixinLookup(), PropertyIndex::Volume);
}

// An unrouted routable still gives a handle, one that carries the invalid id, and no assertion.
// Only a routable that cannot be resolved is reported.
BusWithInputsHandle RoutableHandle::output() const
{
    Routable* routable = mixinModel();
    if (!ZEVO_ASSERT(routable != 0))
        return BusWithInputsHandle();
    return BusWithInputsHandle(routable->output(), mixinLookup());
}

// Falls back to 2 when the routable cannot be resolved, so the caller cannot tell that case from a
// stored 2.
int RoutableHandle::outputSpeakerMode() const
{
    Routable* routable = mixinModel();
    if (!ZEVO_ASSERT(routable != 0))
        return 2;
    return (int)routable->mOutputSpeakerMode;
}

InputSideChainListHandle EffectHandle::inputSideChains() const
{
    if (!mixinModel()) {
        ZEVO_ASSERT_FAILED("effect != 0");
        return InputSideChainListHandle();
    }
    return InputSideChainListHandle(mixinIdOf(*this), mixinLookup());
}

VCAStripListHandle VCAHandle::strips() const { return VCAStripListHandle(mID, mLookup); }

SideChainTargetListHandle SideChainEffectHandle::targets() const
{
    SideChainEffectHandle self(mID, mLookup);
    if (!self.model()) {
        ZEVO_ASSERT_FAILED("sideChain != 0");
        return SideChainTargetListHandle();
    }
    return SideChainTargetListHandle(mID, mLookup);
}

PropertyHandle SendEffectHandle::sendLevel() const
{
    SendEffectHandle self(mID, mLookup);
    if (!self.isValid()) {
        ZEVO_ASSERT_FAILED("isValid()");
        return PropertyHandle();
    }
    return PropertyHandle(mID, mLookup, 0);
}

// Valid indices run from 0 to the input count less one; otherwise the result carries the null id
// and no lookup. add() inserts in sorted id order, not in order of routing, so adding or removing
// an input can shift the indices of others.
MixinValue<RoutableHandle> BusWithInputsHandle::input(int index)
{
    BusWithInputs* bwi = model();
    if (!ZEVO_ASSERT(bwi) || !checkAssert(index >= 0 && index < bwi->mInputs.count(), "isValid()", ZEVO_SRC, __LINE__))
        return MixinValue<RoutableHandle>(NULL_GUID, nullptr);
    return MixinValue<RoutableHandle>(bwi->mInputs[index], mLookup);
}

SendEffectHandle BusWithSendsHandle::send(int index)
{
    BusWithSends* bus = model();
    if (!ZEVO_ASSERT(bus != 0) || !checkAssert(index >= 0 && index < bus->mSends.count(), "isValid()", ZEVO_SRC, __LINE__))
        return SendEffectHandle();
    return SendEffectHandle(bus->mSends[index], mLookup);
}

bool InputSideChainListHandle::contains(const SideChainEffectHandle& sideChain)
{
    EffectModel* effect = model();
    if (!ZEVO_ASSERT(effect != 0))
        return false;
    // Reads the effect's side of the link, which SideChainTargetListHandle changes together with
    // the side-chain's own target list.
    return IdList::contains(effect->mSideChainInputs, sideChain.id());
}

// Routing.

ZEVO_RESULT BusWithInputsHandle::add(const RoutableHandle& routableHandle)
{
    // A link is stored at both ends: the routable's id in the bus's mInputs and the bus's id in
    // the routable's mOutput. The checks all come before the first write, so a refused call
    // changes neither.
    BusWithInputs* bwi = model();
    ZEVO_HANDLE_CHECK(bwi != 0, "bwi != 0", ZEVO_ERR_INVALID_HANDLE);
    Routable* routable = resolveThrough<Routable>(mLookup, routableHandle);
    ZEVO_HANDLE_CHECK(routable != 0, "routable != 0", ZEVO_ERR_INVALID_HANDLE);
    const ZEVO_GUID routableId = routable->routableId();
    ZEVO_HANDLE_CHECK(!IdList::contains(bwi->inputs(), routableId), "!bwi->inputs().contains(routable->id())", ZEVO_ERR_INVALID_PARAM);
    // A routable has one output at a time. A routed one must be detached first, as nothing here
    // takes it out of its former bus's inputs.
    ZEVO_HANDLE_CHECK(!guidIsValid(routable->output()), "!routable->output().isValid()", ZEVO_ERR_INTERNAL);

    BusRecorder outputVisitor;
    ZEVO_CHECK_RESULT(static_cast<Routable*>(bwi)->accept(&outputVisitor));
    ZEVO_HANDLE_CHECK(outputVisitor.bus != 0, "outputVisitor.bus != 0", ZEVO_ERR_INTERNAL);
    const bool outputIsGlobal = outputVisitor.bus->isGlobal();
    BusRecorder inputVisitor;
    ZEVO_CHECK_RESULT(routable->accept(&inputVisitor));
    // An instrument has no bus and counts as not global, so a global bus refuses it.
    const bool inputIsGlobal = inputVisitor.bus ? inputVisitor.bus->isGlobal() : false;
    ZEVO_HANDLE_CHECK(outputIsGlobal == inputIsGlobal, "outputIsGlobal == inputIsGlobal", ZEVO_ERR_INVALID_PARAM);

    // The walk starts at the destination because each bus has a single output and so a single
    // chain to follow. If G already feeds M, routing M into G starts at G, goes on to M, finds the
    // target and is refused.
    CycleStep visitor(routableId, mLookup);
    ZEVO_CHECK_RESULT(walkOutputs(bwi, &visitor, mLookup));
    ZEVO_HANDLE_CHECK(!visitor.targetFound, "!visitor.targetFound()", ZEVO_ERR_INVALID_PARAM);

    ZEVO_CHECK_RESULT(IdList::insertSorted(&bwi->mInputs, routableId));
    // Both ends are written before the observers are told, so they find the link complete.
    routable->mOutput = bwi->id();
    ZEVO_CHECK_RESULT(routable->mRoutableObservers.notify(Functor::call(&RoutableObserver::onSetOutput)(routable, bwi->id())));
    // The event's observers are told as well, but only when a bus was routed and the chain reached
    // a master bus with an owner event. Routing an instrument stops at the routable's own
    // observers.
    if (visitor.parentEvent && inputVisitor.bus) {
        EventModel* event = visitor.parentEvent;
        ZEVO_CHECK_RESULT(event->mEventObservers.notify(Functor::call(&EventModelObserver::onRouteInput)(event, routableId)));
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusWithInputsHandle::remove(const RoutableHandle& routableHandle)
{
    // Undoes add(). The routable must be listed as an input and must also name this bus as its
    // output; if only the first holds, the two ends disagree and the call ends with
    // ZEVO_ERR_INTERNAL before a change is made.
    BusWithInputs* bwi = model();
    ZEVO_HANDLE_CHECK(bwi != 0, "bwi != 0", ZEVO_ERR_INVALID_HANDLE);
    Routable* routable = resolveThrough<Routable>(mLookup, routableHandle);
    ZEVO_HANDLE_CHECK(routable != 0, "routable != 0", ZEVO_ERR_INVALID_HANDLE);
    const int index = IdList::find(bwi->inputs(), routable->routableId());
    if (index < 0) {
        ZEVO_ASSERT_FAILED("inputIter.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_HANDLE_CHECK(routable->output() == bwi->id(), "routable->output() == bwi->id()", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(bwi->mInputs.erase(index));
    routable->mOutput = NULL_GUID;
    // The bus id is passed along because the routable's own output is already null by now.
    ZEVO_CHECK_RESULT(
        routable->mRoutableObservers.notify(Functor::call(&RoutableObserver::onClearOutput)(routable, bwi->id())));
    return ZEVO_OK;
}

// Goes through remove(), so both ends of the link and the observers are dealt with. A routable
// that is missing, has no output, or names a bus that does not resolve counts as success.
ZEVO_RESULT RoutableHandle::detachOutput()
{
    Routable* routable = mixinModel();
    if (!routable || !guidIsValid(routable->output()))
        return ZEVO_OK;
    BusWithInputsHandle bus(routable->output(), mixinLookup());
    if (!bus.model())
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(bus.remove(*this));
    return ZEVO_OK;
}

// Effect chains.

DynamicArray<ZEVO_GUID>* EffectChainHandle::chain(BusModel* bus) const
{
    // A missing bus is passed on as a null list, which lets callers test the list alone.
    if (!bus)
        return nullptr;
    return mPostFader ? &bus->mPostFaderEffects : &bus->mPreFaderEffects;
}

ZEVO_RESULT EffectChainHandle::notify(BusModel* bus, bool added, int index, const ZEVO_GUID& effect) const
{
    // The four observer operations share one signature, so the chain and the direction pick a
    // member pointer and the call is written once.
    ZEVO_RESULT (BusModelObserver::*op)(BusModel*, int, const ZEVO_GUID&) =
        mPostFader ? (added ? &BusModelObserver::onAddPostFaderEffect : &BusModelObserver::onRemovePostFaderEffect)
                   : (added ? &BusModelObserver::onAddPreFaderEffect : &BusModelObserver::onRemovePreFaderEffect);
    ZEVO_CHECK_RESULT(bus->mBusObservers.notify(Functor::call(op)(bus, index, effect)));
    return ZEVO_OK;
}

// Places the effect at the position the caller gives, since the order of a chain matters, unlike
// the inputs, side-chains and strips, which are inserted sorted. The effect's parent bus and
// global flag are set to match the bus.
ZEVO_RESULT EffectChainHandle::add(int index, const EffectHandle& effectHandle)
{
    BusModel* bus = model();
    ZEVO_ASSERT(bus);
    DynamicArray<ZEVO_GUID>* list = chain(bus);
    ZEVO_HANDLE_CHECK(list != 0, "list != 0", ZEVO_ERR_INTERNAL);
    const ZEVO_GUID effectId = mixinIdOf(effectHandle);
    ZEVO_HANDLE_CHECK(!IdList::contains(*list, effectId), "!list->contains(effectHandle.id())", ZEVO_ERR_INVALID_PARAM);
    EffectModel* effect = mLookup->get<EffectModel>(effectId);
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    // The parent bus covers both chains, so an effect in a pre-fader chain cannot enter a
    // post-fader chain, of the same bus or another, until it is removed.
    ZEVO_HANDLE_CHECK(!guidIsValid(effect->parentBus()), "!effect->parentBus().isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(list->insert(index, effectId));
    effect->mParentBus = bus->id();
    effect->mIsGlobal = bus->isGlobal() ? 1 : 0;
    ZEVO_CHECK_RESULT(notify(bus, true, index, effectId));
    ZEVO_CHECK_RESULT(bus->updateEffectPosition(mLookup));
    return ZEVO_OK;
}

ZEVO_RESULT EffectChainHandle::remove(const EffectHandle& effectHandle)
{
    BusModel* bus = model();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    DynamicArray<ZEVO_GUID>* list = chain(bus);
    EffectModel* effect = resolveThrough<EffectModel>(mLookup, effectHandle);
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(effect->parentBus() == bus->id(), "effect->parentBus() == bus->id()", ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID effectId = effect->id();
    // The parent check above also passes for an effect in the other chain of the same bus. The
    // search then misses, and the call ends with ZEVO_ERR_INTERNAL and nothing changed.
    const int index = IdList::find(*list, effectId);
    if (index < 0) {
        ZEVO_ASSERT_FAILED("effectIter.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(list->erase(index));
    effect->mParentBus = NULL_GUID;
    effect->mIsGlobal = 0;
    // The index is the place the effect held before the erase; in the list it now belongs to the
    // effect that followed, if there was one.
    ZEVO_CHECK_RESULT(notify(bus, false, index, effectId));
    ZEVO_CHECK_RESULT(bus->updateEffectPosition(mLookup));
    return ZEVO_OK;
}

bool EffectChainHandle::contains(const EffectHandle& effect)
{
    BusModel* bus = model();
    ZEVO_ASSERT(bus);
    DynamicArray<ZEVO_GUID>* list = chain(bus);
    if (!ZEVO_ASSERT(list != 0))
        return false;
    return IdList::contains(*list, mixinIdOf(effect));
}

int EffectChainHandle::count()
{
    BusModel* bus = model();
    ZEVO_ASSERT(bus);
    DynamicArray<ZEVO_GUID>* list = chain(bus);
    if (!ZEVO_ASSERT(list != 0))
        return 0;
    return list->count();
}

MixinValue<EffectHandle> EffectChainHandle::effect(int index)
{
    BusModel* bus = model();
    ZEVO_ASSERT(bus);
    DynamicArray<ZEVO_GUID>* list = chain(bus);
    if (!ZEVO_ASSERT(list != 0) || !ZEVO_ASSERT(index >= 0 && index < list->count()))
        return MixinValue<EffectHandle>(NULL_GUID, nullptr);
    return MixinValue<EffectHandle>((*list)[index], mLookup);
}

// The effect knows its bus but not its chain, so both are searched, pre-fader first. Having no
// parent is an error here, while a parent that does not resolve counts as success. Being in
// neither chain contradicts the parent id and gives ZEVO_ERR_INTERNAL.
ZEVO_RESULT EffectHandle::removeFromParentBus()
{
    EffectModel* effect = mixinModel();
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(guidIsValid(effect->parentBus()), "effect->parentBus().isValid()", ZEVO_ERR_INVALID_HANDLE);
    BusModel* bus = mixinLookup()->get<BusModel>(effect->parentBus());
    if (!bus)
        return ZEVO_OK;
    const ZEVO_GUID id = effect->id();
    if (IdList::contains(bus->mPreFaderEffects, id)) {
        ZEVO_CHECK_RESULT(PreFaderEffectListHandle(bus->id(), mixinLookup()).remove(*this));
    } else if (IdList::contains(bus->mPostFaderEffects, id)) {
        ZEVO_CHECK_RESULT(PostFaderEffectListHandle(bus->id(), mixinLookup()).remove(*this));
    } else {
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

// Each round takes the first effect out through the chain's remove(), so each one loses its parent
// and is announced singly. The loops end because remove() either shortens the list or returns an
// error, which leaves this method.
ZEVO_RESULT BusHandle::removeAllEffects()
{
    BusModel* bus = mixinModel();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    PreFaderEffectListHandle pre = preFaderEffects();
    while (bus->mPreFaderEffects.count() > 0)
        ZEVO_CHECK_RESULT(pre.remove(MixinValue<EffectHandle>(bus->mPreFaderEffects[0], mixinLookup())));
    PostFaderEffectListHandle post = postFaderEffects();
    while (bus->mPostFaderEffects.count() > 0)
        ZEVO_CHECK_RESULT(post.remove(MixinValue<EffectHandle>(bus->mPostFaderEffects[0], mixinLookup())));
    return ZEVO_OK;
}

// Sends and side-chains.

ZEVO_RESULT BusWithSendsHandle::remove(const SendEffectHandle& sendHandle)
{
    // Checks that both ends agree, the bus listing the send and the send naming this bus as its
    // return, then leaves the change itself to the send's disconnect().
    BusWithSends* bus = model();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(IdList::contains(bus->sends(), sendHandle.id()), "bus->sends().contains(send.id())", ZEVO_ERR_INVALID_PARAM);
    SendEffectModel* effect = mLookup->get<SendEffectModel>(sendHandle.id());
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(effect->returnID() == bus->id(), "effect->returnID() == bus->id()", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(SendEffectHandle(effect->id(), mLookup).disconnect());
    return ZEVO_OK;
}

// The link is kept twice, in the side-chain's target list and in the effect's input list. Both are
// checked for a duplicate before either is written.
ZEVO_RESULT SideChainTargetListHandle::add(const EffectHandle& target)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    // The target resolves through its own handle.
    EffectModel* effect = target.mixinModel();
    if (!effect) {
        ZEVO_ASSERT_FAILED("targetEffect.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (IdList::contains(effect->mSideChainInputs, sideChain->id())) {
        ZEVO_ASSERT_FAILED("!targetEffect.inputSideChains().contains(SideChainEffectHandle(id(), lookup()))");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (IdList::contains(sideChain->mTargetEffects, effect->id())) {
        ZEVO_ASSERT_FAILED("!sideChain->targets().contains(targetEffect.id())");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(IdList::insertSorted(&sideChain->mTargetEffects, effect->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&effect->mSideChainInputs, sideChain->id()));
    // This call tells the side-chain's observers, not those of the target effect.
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onConnectTo)(sideChain, effect->id())));
    return ZEVO_OK;
}

// Both lists must hold the link; one found on a single side is refused with the lists unchanged.
ZEVO_RESULT SideChainTargetListHandle::remove(const EffectHandle& target)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    EffectModel* effect = target.mixinModel();
    if (!effect) {
        ZEVO_ASSERT_FAILED("targetEffect.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!IdList::contains(effect->mSideChainInputs, sideChain->id())) {
        ZEVO_ASSERT_FAILED("targetEffect.inputSideChains().contains(SideChainEffectHandle(id(), lookup()))");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!IdList::contains(sideChain->mTargetEffects, effect->id())) {
        ZEVO_ASSERT_FAILED("sideChain->targets().contains(targetEffect.id())");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(IdList::remove(&sideChain->mTargetEffects, effect->id()));
    ZEVO_CHECK_RESULT(IdList::remove(&effect->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onDisconnectFrom)(sideChain, effect->id())));
    return ZEVO_OK;
}

// VCA strips.

ZEVO_RESULT VCAStripListHandle::add(const MixerStripHandle& stripHandle)
{
    // A strip can hang under several VCAs at once, so only a second link to the same VCA is a
    // duplicate, unlike routing with its single output.
    VCAModel* vca = model();
    ZEVO_HANDLE_CHECK(vca != 0, "vca != 0", ZEVO_ERR_INVALID_HANDLE);
    MixerStrip* strip = resolveThrough<MixerStrip>(mLookup, stripHandle);
    ZEVO_HANDLE_CHECK(strip != 0, "strip != 0", ZEVO_ERR_INVALID_HANDLE);
    // Starts at the strip and looks for this VCA below it. If A already holds B, adding A to B
    // visits A, then B, and is refused; adding a VCA to itself is a hit at once.
    VCAFinder visitor(vca->id(), mLookup);
    ZEVO_CHECK_RESULT(strip->accept(&visitor));
    ZEVO_HANDLE_CHECK(!visitor.vcaFound, "!visitor.vcaFound()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!IdList::contains(vca->strips(), strip->id()), "!vca->strips().contains(strip->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!IdList::contains(strip->vcaList(), vca->id()), "!strip->vcaList().contains(vca->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&vca->mStrips, strip->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&strip->mVCAList, vca->id()));
    ZEVO_CHECK_RESULT(strip->mMixerStripObservers.notify(Functor::call(&MixerStripObserver::onAddToVCA)(strip, vca)));
    return ZEVO_OK;
}

ZEVO_RESULT VCAStripListHandle::remove(const MixerStripHandle& stripHandle)
{
    VCAModel* vca = model();
    ZEVO_HANDLE_CHECK(vca != 0, "vca != 0", ZEVO_ERR_INVALID_HANDLE);
    MixerStrip* strip = resolveThrough<MixerStrip>(mLookup, stripHandle);
    ZEVO_HANDLE_CHECK(strip != 0, "strip != 0", ZEVO_ERR_INVALID_HANDLE);
    // Both positions are found before either list is cut, so a link present on one side only is
    // refused with both lists unchanged.
    const int stripIndex = IdList::find(vca->strips(), strip->id());
    if (stripIndex < 0) {
        ZEVO_ASSERT_FAILED("itrBus.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    const int vcaIndex = IdList::find(strip->vcaList(), vca->id());
    if (vcaIndex < 0) {
        ZEVO_ASSERT_FAILED("itrVCA.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(vca->mStrips.erase(stripIndex));
    ZEVO_CHECK_RESULT(strip->mVCAList.erase(vcaIndex));
    ZEVO_CHECK_RESULT(
        strip->mMixerStripObservers.notify(Functor::call(&MixerStripObserver::onRemoveFromVCA)(strip, vca)));
    return ZEVO_OK;
}

// Removes the first strip until none is left, so each strip also drops this VCA from its own list
// and its observers are told.
ZEVO_RESULT VCAStripListHandle::clear()
{
    VCAModel* vca = model();
    ZEVO_HANDLE_CHECK(vca != 0, "vca != 0", ZEVO_ERR_INVALID_HANDLE);
    while (vca->mStrips.count() > 0)
        ZEVO_CHECK_RESULT(remove(MixinValue<MixerStripHandle>(vca->mStrips[0], mLookup)));
    return ZEVO_OK;
}

ZEVO_RESULT MixerStripHandle::removeFromAllVCAs()
{
    MixerStrip* strip = mixinModel();
    ZEVO_HANDLE_CHECK(strip != 0, "strip != 0", ZEVO_ERR_INVALID_HANDLE);
    // remove() erases the VCA from mVCAList as well, so the first entry is another VCA in each
    // round and the loop ends with the list empty.
    while (strip->mVCAList.count() > 0)
        ZEVO_CHECK_RESULT(VCAStripListHandle(strip->mVCAList[0], mixinLookup()).remove(*this));
    return ZEVO_OK;
}

} // namespace Zevo
