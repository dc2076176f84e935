/*
 * Exercises the queue that puts work off until a load has ended. DeferredLoadWork::defer() takes
 * an object and a plain function while a Scope is open and answers true, or answers false and
 * leaves the work to the caller; the end of the outermost Scope runs what was taken. The functions
 * here write object names to the shared list ran(), which the tests compare with the expected
 * order. That list, the run counters and the partner table are statics that outlive a test, so
 * SetUp() or the test itself sets what it relies on.
 */
#include "DeferredLoadWork.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

QStringList& ran()
{
    static QStringList sRan;
    return sRan;
}

void record(QObject* object)
{
    ran().append(object->objectName());
}

// Runs once like record(), despite its name; the star tells its entry from record()'s for the same
// object.
void recordTwice(QObject* object)
{
    ran().append(object->objectName() + QStringLiteral("*"));
}

// A step that asks for more work while the queue runs: it joins the queue.
void askAgain(QObject* object)
{
    ran().append(object->objectName() + QStringLiteral(" asks"));
    if (!DeferredLoadWork::defer(object, &record))
        record(object);
}

// Two objects whose steps ask for each other each time they run, as buses that keep telling
// each other of a change.
int& endlessRuns()
{
    static int sRuns = 0;
    return sRuns;
}

// Use the reference at once: operator[] adds a null entry for an unknown object, and such an
// insertion may move the others.
QObject*& partnerOf(QObject* object)
{
    static QHash<QObject*, QObject*> sPartners;
    return sPartners[object];
}

void askForThePartnerForever(QObject* object)
{
    // Counted before asking, so the run whose request is refused counts too. That refusal is what
    // ends the chain, as each run asks for the other object, which is not queued at that moment.
    ++endlessRuns();
    DeferredLoadWork::defer(partnerOf(object), &askForThePartnerForever);
}

// The way model hooks use it: ask to put the work off, else do it.
int& guardedCalls()
{
    static int sCalls = 0;
    return sCalls;
}

// Called directly inside a Scope it only queues itself. When the queue runs it, defer() answers
// false for the very step being run, and the call goes on to record(); a true there would put the
// work off again.
void guardedStep(QObject* object)
{
    ++guardedCalls();
    if (DeferredLoadWork::defer(object, &guardedStep))
        return;
    record(object);
}

// Notes whose work the step is: a load's or the edit's around it.
void recordWhose(QObject* object)
{
    ran().append(object->objectName() + (DeferredLoadWork::isRunningLoadWork() ? QStringLiteral(" load") : QStringLiteral(" edit")));
}

// Asks for `recordWhose` on its partner when it runs.
void askForThePartnersWhose(QObject* object)
{
    recordWhose(object);
    DeferredLoadWork::defer(partnerOf(object), &recordWhose);
}

class DeferredLoadWorkTest : public ::testing::Test
{
protected:
    void SetUp() override { ran().clear(); }
    QObject* make(const QString& name)
    {
        mObjects.emplace_back(new QObject);
        mObjects.back()->setObjectName(name);
        return mObjects.back().get();
    }
    // Held by pointer, so the addresses given to the queue stay good when the vector grows.
    std::vector<std::unique_ptr<QObject>> mObjects;
};

TEST_F(DeferredLoadWorkTest, OutsideALoadTheCallerDoesTheWork)
{
    QObject* bus = make(QStringLiteral("bus"));
    EXPECT_FALSE(DeferredLoadWork::isActive());
    EXPECT_FALSE(DeferredLoadWork::defer(bus, &record));
    EXPECT_TRUE(ran().isEmpty());
}

TEST_F(DeferredLoadWorkTest, EachObjectAndStepRunsOnceInTheOrderFirstAskedForWhenTheOutermostLoadEnds)
{
    QObject* a = make(QStringLiteral("a"));
    QObject* b = make(QStringLiteral("b"));
    {
        DeferredLoadWork::Scope outer;
        EXPECT_TRUE(DeferredLoadWork::defer(b, &record));
        {
            DeferredLoadWork::Scope inner;
            EXPECT_TRUE(DeferredLoadWork::defer(a, &record));
            EXPECT_TRUE(DeferredLoadWork::defer(b, &record));
            // Object and step together make an entry: the repeated requests for a and b with
            // record() add nothing, while recordTwice() on a is new. Asked b, a, b, a*, a, the
            // queue runs b, a, a*.
            EXPECT_TRUE(DeferredLoadWork::defer(a, &recordTwice));
        }
        EXPECT_TRUE(ran().isEmpty()) << "an inner load ran the queue";
        EXPECT_TRUE(DeferredLoadWork::defer(a, &record));
    }
    EXPECT_EQ(ran(), QStringList({ QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a*") }));
    EXPECT_FALSE(DeferredLoadWork::isActive());
}

TEST_F(DeferredLoadWorkTest, AnObjectDeletedBeforeTheEndIsSkippedAndANewOneAtItsAddressStillRuns)
{
    QObject* kept = make(QStringLiteral("kept"));
    {
        DeferredLoadWork::Scope load;
        auto* gone = new QObject;
        gone->setObjectName(QStringLiteral("gone"));
        DeferredLoadWork::defer(gone, &record);
        DeferredLoadWork::defer(kept, &record);
        // Still queued when deleted: running its step would read the name of a dead object. If the
        // next object gets the same address, a match by address alone would confuse the two
        // entries.
        delete gone;
        // Whatever the allocator hands out next, a new object is queued anew.
        auto* next = new QObject;
        next->setObjectName(QStringLiteral("next"));
        mObjects.emplace_back(next);
        DeferredLoadWork::defer(next, &record);
    }
    EXPECT_EQ(ran(), QStringList({ QStringLiteral("kept"), QStringLiteral("next") }));
}

TEST_F(DeferredLoadWorkTest, WorkAskedForWhileTheQueueRunsJoinsItOnceAndFlushKeepsCollecting)
{
    QObject* bus = make(QStringLiteral("bus"));
    QObject* group = make(QStringLiteral("group"));
    QObject* other = make(QStringLiteral("other"));
    {
        DeferredLoadWork::Scope load;
        DeferredLoadWork::defer(bus, &askAgain);
        DeferredLoadWork::defer(group, &askAgain);
        // Runs the queue with the Scope still open, so the request after it is put off again until
        // the block ends.
        load.flush();
        // Both steps asked for `record` on their own object; each ran once, after both.
        EXPECT_EQ(ran(), QStringList({ QStringLiteral("bus asks"), QStringLiteral("group asks"), QStringLiteral("bus"),
                             QStringLiteral("group") }));
        EXPECT_TRUE(DeferredLoadWork::defer(other, &record));
        EXPECT_EQ(ran().size(), 4);
    }
    EXPECT_EQ(ran().last(), QStringLiteral("other"));
}

TEST_F(DeferredLoadWorkTest, AStepThatAsksForItselfWhenItRunsDoesItsWorkOnce)
{
    QObject* bus = make(QStringLiteral("bus"));
    guardedCalls() = 0;
    {
        DeferredLoadWork::Scope load;
        guardedStep(bus);
        guardedStep(bus);
        EXPECT_TRUE(ran().isEmpty());
    }
    EXPECT_EQ(ran(), QStringList({ QStringLiteral("bus") }));
    EXPECT_EQ(guardedCalls(), 3) << "two requests put off and one run";
}

TEST_F(DeferredLoadWorkTest, StepsThatKeepAskingForEachOtherEndTheLoadAllTheSame)
{
    QObject* bus = make(QStringLiteral("bus"));
    QObject* group = make(QStringLiteral("group"));
    partnerOf(bus) = group;
    partnerOf(group) = bus;
    endlessRuns() = 0;
    {
        DeferredLoadWork::Scope load;
        DeferredLoadWork::defer(bus, &askForThePartnerForever);
    }
    // Past its limit the queue stops taking work: the last request is refused.
    EXPECT_GT(endlessRuns(), 2);
    // More than two runs shows that the two objects did call each other in turn; the upper bound
    // only asks that some limit exists, not which.
    EXPECT_LT(endlessRuns(), 5000);
    EXPECT_FALSE(DeferredLoadWork::isActive());
    {
        DeferredLoadWork::Scope next;
        EXPECT_TRUE(DeferredLoadWork::isActive()) << "a later load defers again";
    }
}

// The steps a load asks for, and those its steps ask for, are the load's work when they run, also
// when they run at the end of an edit that read files; a step an edit asks for as well is the
// edit's.
TEST_F(DeferredLoadWorkTest, TheStepsALoadAsksForRunAsTheLoadsWorkEvenAtTheEndOfAnEdit)
{
    QObject* a = make(QStringLiteral("a"));
    QObject* b = make(QStringLiteral("b"));
    QObject* c = make(QStringLiteral("c"));
    partnerOf(a) = c;
    partnerOf(b) = c;
    struct Case
    {
        const char* name;
        std::function<void()> run;
        QStringList expected;
    };
    const auto defer = [](QObject* object, DeferredLoadWork::Step step) { EXPECT_TRUE(DeferredLoadWork::defer(object, step)); };
    // Scope(true) stands for a load and a plain Scope for an edit. Each case opens and closes its
    // own scopes, so its queue has run by the time run() returns.
    const std::vector<Case> cases = {
        { "an edit alone", [&] { DeferredLoadWork::Scope edit; defer(a, &recordWhose); }, { "a edit" } },
        { "a load alone", [&] { DeferredLoadWork::Scope load(true); defer(a, &recordWhose); }, { "a load" } },
        { "a load inside an edit, the edit asking before and after",
            [&] {
                DeferredLoadWork::Scope edit;
                defer(a, &recordWhose);
                {
                    DeferredLoadWork::Scope load(true);
                    defer(b, &recordWhose);
                }
                defer(c, &recordWhose);
            },
            { "a edit", "b load", "c edit" } },
        { "an edit inside a load", [&] {
              // The request is made through the inner edit, yet the load still open around it
              // makes it the load's.
              DeferredLoadWork::Scope load(true);
              DeferredLoadWork::Scope edit;
              defer(a, &recordWhose);
          }, { "a load" } },
        { "a load's step asking for more",
            [&] {
                DeferredLoadWork::Scope edit;
                {
                    DeferredLoadWork::Scope load(true);
                    defer(a, &askForThePartnersWhose);
                }
            },
            { "a load", "c load" } },
        { "an edit's step asking for more after a load",
            [&] {
                DeferredLoadWork::Scope edit;
                {
                    DeferredLoadWork::Scope load(true);
                    defer(a, &recordWhose);
                }
                // The load's step runs just before b; c must take after b, which asked for it, not
                // after that load.
                defer(b, &askForThePartnersWhose);
            },
            { "a load", "b edit", "c edit" } },
        { "a step a load asks for, then the edit",
            [&] {
                DeferredLoadWork::Scope edit;
                {
                    DeferredLoadWork::Scope load(true);
                    defer(a, &recordWhose);
                }
                // One entry with two askers: the edit's request turns the queued load step into
                // the edit's, and the reverse order below ends the same.
                defer(a, &recordWhose);
            },
            { "a edit" } },
        { "a step the edit asks for, then a load",
            [&] {
                DeferredLoadWork::Scope edit;
                defer(a, &recordWhose);
                DeferredLoadWork::Scope load(true);
                defer(a, &recordWhose);
            },
            { "a edit" } },
    };
    for (const Case& test : cases) {
        ran().clear();
        test.run();
        EXPECT_EQ(ran(), test.expected) << test.name;
        EXPECT_FALSE(DeferredLoadWork::isRunningLoadWork()) << test.name;
        EXPECT_FALSE(DeferredLoadWork::isActive()) << test.name;
    }
}

} // namespace
