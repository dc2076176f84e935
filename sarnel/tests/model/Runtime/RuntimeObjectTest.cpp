// The twin base: validity with its blocking flags, hooks and propagation along plain,
// mirrored and ordered links, removal from the object graph and sound-system
// re-initialisation.
#include "RuntimeTwinTestSupport.h"

#include "Model/Runtime/RuntimeValidityWatcher.h"
#include "UndoStack.h"

#include "zevo_runtime_manager.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Log = std::vector<std::string>;

// The twins of one scenario, all below one model object in the graph.
struct Twins
{
    QObject* parent = nullptr;
    // Shared by the twins, which hold its address, so it must stay the same object for as long as
    // they live.
    Log log;
    // Owns the twins; the raw pointers handed out stay good until their entry is erased or the
    // list cleared, even when the vector grows. Declared after the log, it is destroyed before it.
    std::vector<std::unique_ptr<LinkedTwin>> all;

    // The links argument says which links the twin needs. With 0 it has no link to wait for and
    // can be valid at once; with Plain, Mirrored or Ordered it is invalid until that link has a
    // target.
    LinkedTwin* add(const char* name, int links = 0)
    {
        all.push_back(std::make_unique<LinkedTwin>(name, parent, &log, links));
        return all.back().get();
    }
    // Twins with ordered links at indices 0 to count - 1 of the target.
    std::vector<LinkedTwin*> orderedAt(RuntimeObject* target, int count)
    {
        std::vector<LinkedTwin*> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(add(("l" + std::to_string(i)).c_str(), LinkedTwin::Ordered));
            // Each twin takes the next free index, so no link set earlier is shifted.
            made.back()->ordered.setTarget(target, i);
        }
        return made;
    }
    // The hooks since the last call.
    Log take()
    {
        Log taken;
        // Swapping empties the log in place, so the twins' pointers to it still hold and the next
        // call starts from nothing.
        taken.swap(log);
        return taken;
    }
};

// Gives the indices in the order the target lists its links, so a comparison checks both the
// numbering and the sorting.
std::vector<int> indicesAt(RuntimeObject* target, const char* name)
{
    std::vector<int> indices;
    for (RuntimeLink* link : target->inboundLinks(name))
        indices.push_back(link->index());
    return indices;
}

class Watcher : public RuntimeValidityWatcher
{
public:
    RuntimeObject* owner() const override { return nullptr; }
    // Notes the validity the twin reports during the call itself, so the list also shows that the
    // state has already changed when watchers are told.
    void validityChanged(RuntimeObject* twin) override { changes.push_back(twin->isValid()); }
    std::vector<bool> changes;
};

} // namespace

class RuntimeObjectTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        // Needs the base fixture set up first, since the model object is made by it.
        twins.parent = modelObject("Twins");
    }
    void TearDown() override
    {
        // The twins go before the base fixture is torn down, because their parent object and the
        // sound system they listen to belong to it.
        twins.all.clear();
        RuntimeTwinTest::TearDown();
    }
    Twins twins;
};

TEST_F(RuntimeObjectTest, EdgeCasesOfValidityAndLinks)
{
    struct Case
    {
        const char* what;
        std::function<void(Twins&)> check;
    };
    const Case cases[] = {
        { "a first evaluation that gives false emits nothing and calls no hook",
            [](Twins& t) {
                // The link has no target, so the conditions are asked once and fail. The twin was
                // not valid before either, so nothing has changed and there is nothing to report.
                LinkedTwin* a = t.add("a", LinkedTwin::Plain);
                EXPECT_FALSE(a->isValid());
                EXPECT_EQ(t.take(), (Log { "compute a" }));
            } },
        { "a first evaluation that gives true creates and emits",
            [](Twins& t) {
                LinkedTwin* a = t.add("a");
                EXPECT_TRUE(a->isValid());
                EXPECT_EQ(t.take(), (Log { "compute a", "create a", "valid a" }));
                EXPECT_NE(a->managerAtCreate, nullptr);
            } },
        { "any blocking flag makes the twin invalid without asking its conditions",
            [](Twins& t) {
                // Each flag gets its own twin. The empty log shows two things: making a twin
                // evaluates nothing, and a blocked twin settles on invalid without a compute line.
                for (RuntimeObject::BlockingFlag flag :
                    { RuntimeObject::HeldInvalid, RuntimeObject::NotConnectedToGraph,
                        RuntimeObject::SoundSystemUninitialized }) {
                    LinkedTwin* a = t.add("a");
                    a->setBlockingFlag(flag, true);
                    a->updateValidity();
                    EXPECT_FALSE(a->isValid()) << flag;
                    EXPECT_EQ(t.take(), Log {}) << flag;
                }
            } },
        { "a mirrored link with an invalid target is valid; a plain one is not",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                // Set before the first evaluation, so the target is invalid from the start and no
                // update is needed. A mirrored link asks for a target, a plain one for a valid
                // target.
                target->extraCondition = false;
                LinkedTwin* plain = t.add("plain", LinkedTwin::Plain);
                LinkedTwin* mirrored = t.add("mirrored", LinkedTwin::Mirrored);
                plain->plain.setTarget(target);
                mirrored->mirrored.setTarget(target);
                EXPECT_FALSE(plain->isValid());
                EXPECT_TRUE(mirrored->isValid());
                EXPECT_FALSE(target->isValid());
            } },
        { "setting a link to its current target evaluates nothing",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                LinkedTwin* a = t.add("a", LinkedTwin::Plain);
                a->plain.setTarget(target);
                EXPECT_TRUE(a->isValid());
                // Drops the lines of the first evaluation, so that whatever the repeated setTarget
                // did would stand alone in the log.
                t.take();
                a->plain.setTarget(target);
                EXPECT_EQ(t.take(), Log {});
            } },
        { "a link change passes its owner through invalid, even from valid to valid",
            [](Twins& t) {
                LinkedTwin* first = t.add("first");
                LinkedTwin* second = t.add("second");
                LinkedTwin* a = t.add("a", LinkedTwin::Plain);
                a->plain.setTarget(first);
                ASSERT_TRUE(a->isValid());
                ASSERT_TRUE(second->isValid());
                t.take();
                // Both targets are valid, yet the twin must be rebuilt, as what it created was
                // made for the first one. The teardown is reported to the old target and the build
                // to the new one. The valid line is written for a change in either direction, so
                // it appears twice.
                a->plain.setTarget(second);
                EXPECT_EQ(t.take(),
                    (Log { "valid a", "inbound invalid first<a", "destroy a", "compute a", "create a",
                        "inbound valid second<a", "valid a" }));
            } },
        { "a plain link sets the mirrored link of its target back, and clears it",
            [](Twins& t) {
                LinkedTwin* event = t.add("event", LinkedTwin::Mirrored);
                LinkedTwin* timeline = t.add("timeline", LinkedTwin::Plain);
                // Only this side is set by hand. The two twins now need each other, but this does
                // not block them: the event asks that its mirrored link has a target, not that the
                // target is valid, so it can become valid first and the timeline after it.
                timeline->plain.setTarget(event);
                EXPECT_EQ(event->mirrored.target(), timeline);
                EXPECT_TRUE(event->isValid());
                EXPECT_TRUE(timeline->isValid());
                timeline->plain.setTarget(nullptr);
                EXPECT_EQ(event->mirrored.target(), nullptr);
                EXPECT_FALSE(event->isValid());
                EXPECT_FALSE(timeline->isValid());
            } },
        { "inbound links list the unordered ones first, then the ordered ones by index",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                LinkedTwin* o2 = t.add("o2", LinkedTwin::Ordered);
                LinkedTwin* p = t.add("p", LinkedTwin::Plain);
                LinkedTwin* o0 = t.add("o0", LinkedTwin::Ordered);
                // Both ordered links ask for index 0. The one set later gets it and pushes this
                // one to 1, so the list is p, o0, o2, although p was set in between.
                o2->ordered.setTarget(target, 0);
                p->plain.setTarget(target);
                o0->ordered.setTarget(target, 0);
                const QList<RuntimeLink*> all = target->inboundLinks();
                ASSERT_EQ(all.size(), 3);
                EXPECT_EQ(all.at(0), &p->plain);
                EXPECT_EQ(all.at(1), &o0->ordered);
                EXPECT_EQ(all.at(2), &o2->ordered);
                EXPECT_EQ(target->inboundLinks("plain"), QList<RuntimeLink*> { &p->plain });
            } },
        { "ordered links 0, 1, 2 and one more at 1 become 0, 2, 3; clearing 2 moves 3 to 2",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                std::vector<LinkedTwin*> l = t.orderedAt(target, 3);
                l.push_back(t.add("new", LinkedTwin::Ordered));
                // Inserting at 1 shifts l[1] to 2 and l[2] to 3. Clearing l[1] later closes its
                // gap, so l[2] comes back to 2. The positions in the vector no longer match the
                // indices after this.
                l[3]->ordered.setTarget(target, 1);
                EXPECT_EQ(l[0]->ordered.index(), 0);
                EXPECT_EQ(l[3]->ordered.index(), 1);
                EXPECT_EQ(l[1]->ordered.index(), 2);
                EXPECT_EQ(l[2]->ordered.index(), 3);
                l[1]->ordered.setTarget(nullptr, -1);
                EXPECT_EQ(l[1]->ordered.index(), -1);
                EXPECT_EQ(l[2]->ordered.index(), 2);
                EXPECT_EQ(indicesAt(target, "ordered"), (std::vector<int> { 0, 1, 2 }));
            } },
        { "moving an ordered link at its target closes its gap, then opens the new one",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                const std::vector<LinkedTwin*> l = t.orderedAt(target, 3);
                // Taking l[0] out first moves the others to 0 and 1, and only then is index 2
                // opened for it. The index asked for thus counts without the link being moved, and
                // 2 is the end, not the place before l[2].
                l[0]->ordered.setTarget(target, 2);
                EXPECT_EQ(l[1]->ordered.index(), 0);
                EXPECT_EQ(l[2]->ordered.index(), 1);
                EXPECT_EQ(l[0]->ordered.index(), 2);
            } },
        { "links placed last keep the order they were set in",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                LinkedTwin* first = t.add("first", LinkedTwin::Ordered);
                LinkedTwin* second = t.add("second", LinkedTwin::Ordered);
                LinkedTwin* zero = t.add("zero", LinkedTwin::Ordered);
                // Last is kept as the index itself and not turned into a number, so two links may
                // share it and their order is that of the calls. The link inserted at 0 goes
                // before them and does not shift them.
                first->ordered.setTarget(target, RuntimeOrderedLink::Last);
                second->ordered.setTarget(target, RuntimeOrderedLink::Last);
                zero->ordered.setTarget(target, 0);
                const QList<RuntimeLink*> links = target->inboundLinks("ordered");
                EXPECT_EQ(links,
                    (QList<RuntimeLink*> { &zero->ordered, &first->ordered, &second->ordered }));
                EXPECT_EQ(first->ordered.index(), RuntimeOrderedLink::Last);
            } },
        { "the position among valid links skips invalid owners; no target gives -1",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                const std::vector<LinkedTwin*> l = t.orderedAt(target, 3);
                EXPECT_EQ(l[2]->ordered.positionAmongValid(), 2);
                // Ordered links count here by their owners' validity. With l[0] invalid, l[1] is
                // the one valid link ahead of l[2], so its position drops from 2 to 1 while all
                // three stay linked.
                l[0]->extraCondition = false;
                l[0]->updateValidity();
                EXPECT_EQ(l[2]->ordered.positionAmongValid(), 1);
                LinkedTwin* loose = t.add("loose", LinkedTwin::Ordered);
                EXPECT_EQ(loose->ordered.positionAmongValid(), -1);
            } },
        { "a valid twin builds before its dependents and tears down after them",
            [](Twins& t) {
                LinkedTwin* base = t.add("base");
                base->extraCondition = false;
                LinkedTwin* mid = t.add("mid", LinkedTwin::Plain);
                LinkedTwin* top = t.add("top", LinkedTwin::Plain);
                mid->plain.setTarget(base);
                top->plain.setTarget(mid);
                EXPECT_FALSE(top->isValid());
                t.take();
                base->extraCondition = true;
                base->updateValidity();
                const Log up = t.take();
                // Building goes down the chain before any signal is sent: a dependent is evaluated
                // once its target has been created, and the valid lines come as the calls return,
                // top first and base last.
                const Log expectedUp { "compute base", "create base", "compute mid", "create mid",
                    "inbound valid base<mid", "compute top", "create top", "inbound valid mid<top", "valid top",
                    "valid mid", "valid base" };
                EXPECT_EQ(up, expectedUp);
                base->extraCondition = false;
                base->updateValidity();
                const Log down = t.take();
                // The conditions of all three are asked before anything is taken down. Then each
                // twin signals, tells its target and is destroyed, starting from the top, so that
                // whatever mid and base created still exists while their dependents tear down.
                const Log expectedDown { "compute base", "compute mid", "compute top", "valid top",
                    "inbound invalid mid<top", "destroy top", "valid mid", "inbound invalid base<mid", "destroy mid",
                    "valid base", "destroy base" };
                EXPECT_EQ(down, expectedDown);
            } },
        { "a destroyed twin leaves no link pointing at it",
            [](Twins& t) {
                // Kept out of the scenario's list so that it can be destroyed in the middle of the
                // case.
                auto target = std::make_unique<LinkedTwin>("target", t.parent, &t.log, 0);
                LinkedTwin* a = t.add("a", LinkedTwin::Plain);
                a->plain.setTarget(target.get());
                target.reset();
                EXPECT_EQ(a->plain.target(), nullptr);
                a->updateValidity();
                EXPECT_FALSE(a->isValid());
            } },
        { "watchers hear every change, links that go leave their target",
            [](Twins& t) {
                LinkedTwin* target = t.add("target");
                ASSERT_TRUE(target->isValid());
                Watcher watcher;
                // Added when the target is already valid, so the first entry is the change to
                // false. The third change comes after the removal and must not be noted.
                target->addValidityWatcher(&watcher);
                target->extraCondition = false;
                target->updateValidity();
                target->extraCondition = true;
                target->updateValidity();
                target->removeValidityWatcher(&watcher);
                target->extraCondition = false;
                target->updateValidity();
                EXPECT_EQ(watcher.changes, (std::vector<bool> { false, true }));
                {
                    // The inner scope destroys the holder while its link is still set, so its
                    // destructor has to take the link off the target.
                    LinkedTwin holder("holder", t.parent, nullptr, LinkedTwin::Plain);
                    holder.plain.setTarget(target);
                    EXPECT_EQ(target->inboundLinks().size(), 1);
                }
                EXPECT_TRUE(target->inboundLinks().isEmpty());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The twins go first and the log is emptied after them, so lines written while they go
        // cannot leak into the next case.
        twins.all.clear();
        twins.log.clear();
        c.check(twins);
    }
}

TEST_F(RuntimeObjectTest, LeavingTheGraphTearsDownDependentsFirstAndUndoRebuilds)
{
    MixerGroup* other = modelObject("Other");
    // Placed under a model object of its own, so deleting that object blocks base alone. The
    // dependent stays in the graph and falls just because its link's target does.
    LinkedTwin base("base", other, &twins.log, 0);
    LinkedTwin* dependent = twins.add("dependent", LinkedTwin::Plain);
    dependent->plain.setTarget(&base);
    ASSERT_TRUE(dependent->isValid());
    twins.take();

    // Run as an edit, so that the deletion becomes a step the undo stack can take back.
    edit([&] { other->deleteObject(); });
    EXPECT_FALSE(base.isValid());
    EXPECT_FALSE(dependent->isValid());
    EXPECT_EQ(base.blockingFlags(), quint32(RuntimeObject::NotConnectedToGraph));
    const Log down = twins.take();
    // No compute line for base: the flag settles its validity without asking. The dependent is not
    // blocked, so it does ask its conditions.
    const Log expectedDown { "compute dependent", "valid dependent", "inbound invalid base<dependent",
        "destroy dependent", "valid base", "destroy base" };
    EXPECT_EQ(down, expectedDown);

    project->dataSet->undoStack()->undo();
    EXPECT_TRUE(base.isValid());
    EXPECT_TRUE(dependent->isValid());
    const Log up = twins.take();
    // Guards the fixed positions read below. Just the start is pinned: base must be evaluated and
    // created before anything else happens.
    ASSERT_GE(up.size(), 4u);
    EXPECT_EQ(up.at(0), "compute base");
    EXPECT_EQ(up.at(1), "create base");
}

// The sound system's start and stop reach the twins through one list: like its signals, each
// walk tells the twins listed when it began, in the order they were made, skipping one that
// goes meanwhile and leaving out one made meanwhile (it was made knowing the state).
TEST_F(RuntimeObjectTest, TheSoundSystemTellsItsTwinsInOrderWhileTheyComeAndGo)
{
    LinkedTwin* a = twins.add("a");
    LinkedTwin* b = twins.add("b");
    LinkedTwin* c = twins.add("c");
    for (LinkedTwin* twin : { a, b, c })
        ASSERT_TRUE(twin->isValid());
    twins.take();

    LinkedTwin* d = nullptr;
    bool cGone = false;
    QObject::connect(b, &RuntimeObject::isValidChanged, b, [&] {
        // The signal fires again when b is rebuilt on the start. By then d exists, so the list is
        // changed once, during the stop.
        if (d)
            return;
        // d comes and c goes while the stop is being told.
        d = twins.add("d");
        twins.all.erase(std::find_if(
            twins.all.begin(), twins.all.end(), [&](const std::unique_ptr<LinkedTwin>& t) { return t.get() == c; }));
        cGone = true;
    });
    // Heard after the twins were told: d was made while the old runtime still ran.
    quint32 dFlagsAfterStop = ~0u;
    QObject::connect(sound, &SoundSystem::uninitialized, b, [&] { dFlagsAfterStop = d ? d->blockingFlags() : ~0u; });
    QSignalSpy stopped(sound, &SoundSystem::uninitialized);
    QSignalSpy started(sound, &SoundSystem::initialized);
    sound->reinitialize();
    ASSERT_EQ(stopped.count(), 1);
    ASSERT_EQ(started.count(), 1);
    ASSERT_TRUE(cGone);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dFlagsAfterStop, 0u);

    // The stop reaches a and b; c is gone before its turn and leaves no line. d is not told of the
    // stop and was not evaluated yet, so its first lines come with the start, when it is in the
    // list like the others.
    const Log expected { "valid a", "destroy a", "valid b", "destroy b", "compute a", "create a", "valid a",
        "compute b", "create b", "valid b", "compute d", "create d", "valid d" };
    EXPECT_EQ(twins.take(), expected);
    for (LinkedTwin* twin : { a, b, d }) {
        EXPECT_TRUE(twin->isValid()) << twin->name();
        EXPECT_EQ(twin->managerAtCreate, sound->runtime()) << twin->name();
    }
}

TEST_F(RuntimeObjectTest, ReinitialisingTheSoundSystemTearsDownAgainstTheOldRuntime)
{
    LinkedTwin* base = twins.add("base");
    LinkedTwin* dependent = twins.add("dependent", LinkedTwin::Plain);
    dependent->plain.setTarget(base);
    ASSERT_TRUE(dependent->isValid());
    // Kept to compare addresses after the restart. It is dereferenced only in the handler below,
    // which runs while this runtime still exists.
    Zevo::Manager* old = sound->runtime();
    ASSERT_EQ(base->managerAtCreate, old);
    twins.take();

    // The old runtime still runs while the twins tear down: they see it, and it is released
    // only afterwards.
    bool runtimeAliveAtTeardown = false;
    QObject::connect(sound, &SoundSystem::uninitialized, base,
        [&] { runtimeAliveAtTeardown = sound->runtime() == old && old->mIsInitialized; });
    sound->reinitialize();
    EXPECT_TRUE(runtimeAliveAtTeardown);
    EXPECT_EQ(base->managerAtDestroy, old);
    EXPECT_EQ(dependent->managerAtDestroy, old);
    const Log log = twins.take();
    // Gives the position of a line's first occurrence, so the checks can compare order without
    // fixing the whole log. The last two checks of the test confirm that the dependent really was
    // rebuilt, on the present runtime.
    const auto at = [&](const char* line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("destroy dependent"), at("destroy base"));
    EXPECT_LT(at("destroy base"), at("create base"));
    EXPECT_LT(at("create base"), at("create dependent"));
    EXPECT_TRUE(dependent->isValid());
    EXPECT_EQ(dependent->managerAtCreate, sound->runtime());
}

TEST_F(RuntimeObjectTest, TwinsFindTheirModelObjectThroughTwinParents)
{
    LinkedTwin* top = twins.add("top");
    // Its parent is a twin, not a model object, so the search has to go on through top to reach
    // the object that top sits under.
    LinkedTwin below("below", top, nullptr, 0);
    EXPECT_EQ(below.modelObject(), twins.parent);
    EXPECT_EQ(below.soundSystem(), sound);
    QObject plain;
    // No model object is found above it, so there is neither a graph to be connected to nor a
    // sound system to reach, and both flags are set from the start. Declared after its parent, it
    // is destroyed before it.
    LinkedTwin loose("loose", &plain, nullptr, 0);
    EXPECT_EQ(loose.modelObject(), nullptr);
    EXPECT_FALSE(loose.isValid());
    EXPECT_EQ(loose.blockingFlags(),
        quint32(RuntimeObject::NotConnectedToGraph | RuntimeObject::SoundSystemUninitialized));
}
