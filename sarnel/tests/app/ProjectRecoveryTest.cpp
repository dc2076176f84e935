// The recovery prompt: invalid objects of the project or of the selection's files, repaired
// as one undo step or handed to the console's validation view; usage reports per answer.
#include "ProjectRecovery.h"

#include "../model/ProjectModelTestSupport.h"
#include "AnalyticsTestSupport.h"
#include "AssetBrowser/AssetCommands.h"
#include "ManagedObjectTracker.h"
#include "ModalWatcher.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "UndoStack.h"
#include "WorkspaceWindowEvent.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>

namespace {

// The requests the workspace windows were sent.
struct WindowRequest
{
    // Null when the request's scope is not a `Workspace`, since the recorder fills it through
    // `qobject_cast`.
    Workspace* workspace;
    int request;
    quint32 flags;
    QVariantMap arguments;
};

// Event filter that copies the content of each workspace window request into a plain struct. A
// test can then read it after the event itself has been delivered and destroyed.
class RequestRecorder : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type check comes first because the `static_cast` below does no checking of its own;
        // any other event goes straight to the base filter.
        if (event->type() == workspaceWindowEventType()) {
            const auto* request = static_cast<WorkspaceWindowEvent*>(event);
            const WorkspaceWindowEventRequest sent = request->request();
            requests.append({ qobject_cast<Workspace*>(request->scope().object), sent.id, quint32(sent.windowType),
                sent.arguments });
        }
        // The base filter answers false, so the event still reaches its receiver: requests are
        // recorded, not swallowed.
        return QObject::eventFilter(watched, event);
    }
    QList<WindowRequest> requests;
};

// Fixture that joins three observers: the recorder for window requests, the fake server for usage
// reports and the texts of the boxes. GoogleTest builds a new fixture for each test, so the lists
// start empty. A test installs `answer()` first, then runs the prompt, then compares what the
// observers hold.
class ProjectRecoveryTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        // The context is a shared instance that outlives the fixture, so `TearDown` takes the
        // recorder off again.
        WorkspaceWindowContext::instance()->installEventFilter(&recorder);
        // Reports are directed to the fake server before analytics is enabled below, so that the
        // session's first requests already arrive there.
        sendAnalyticsTo(server);
        Analytics* analytics = Analytics::instance();
        analytics->clientId = QUuid::createUuid();
        analytics->enabled = true;
        Analytics::updateSession();
        // Updating the session with analytics enabled sends requests of its own. Waiting for two
        // of them here keeps that traffic out of the test body.
        ASSERT_TRUE(server.waitForRequests(2));
    }

    void TearDown() override
    {
        Analytics* analytics = Analytics::instance();
        // Switched off before the session is updated, so the update sees analytics disabled. The
        // client id is cleared only after that.
        analytics->enabled = false;
        Analytics::updateSession();
        analytics->clientId = QUuid();
        WorkspaceWindowContext::instance()->removeEventFilter(&recorder);
        ProjectMixerTest::TearDown();
    }

    // The usage actions of category "recovery" seen so far, once `count` have arrived.
    QStringList recoveryActions(int count)
    {
        // Reads the server's whole request list anew on each poll, so the result is cumulative
        // over the test and the expectations inside can run several times for one request.
        auto collect = [this] {
            QStringList actions;
            for (const auto& request : server.requests()) {
                if (request.value(QStringLiteral("ec")) == QLatin1String("recovery")) {
                    EXPECT_FALSE(request.has(QStringLiteral("el")));
                    EXPECT_FALSE(request.has(QStringLiteral("ev")));
                    actions.append(request.value(QStringLiteral("ea")));
                }
            }
            return actions;
        };
        (void)QTest::qWaitFor([&] { return collect().size() >= count; }, 5000);
        // A timeout is not an error here: the list is returned as it stands, and the caller's
        // comparison fails showing what did arrive. A count of 0 is met at once, so that call does
        // not wait at all.
        return collect();
    }

    // Answers the prompt with the button and any later box with Ok, keeping the texts.
    std::unique_ptr<ModalWatcher> answer(QMessageBox::StandardButton button)
    {
        // The button is captured by value because the handler runs when a box opens, long after
        // this call has returned. The caller must keep the returned watcher while the code that
        // opens the boxes runs.
        return std::make_unique<ModalWatcher>([this, button](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // A failed assertion leaves only this handler, not the test that opened the box.
            ASSERT_NE(box, nullptr);
            // Copied before any click, since the click closes the box. The order fixes the indices
            // the tests use: 0 is the title, 1 the text, 2 the informative text.
            boxes.append({ box->windowTitle(), box->text(), box->informativeText() });
            // The box was appended just above, so size 1 means the first box of the whole test,
            // not of this watcher. A second `answer()` in one test would have its boxes treated as
            // later ones and answered with Ok.
            if (boxes.size() == 1) {
                prompts.append(box);
                // Cancel must be the default, so that pressing Enter changes nothing. The cast
                // gives both sides the same pointer type for the comparison.
                EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Cancel));
                EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Automatic"));
                EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Manual"));
                box->button(button)->click();
            } else {
                box->button(QMessageBox::Ok)->click();
            }
        });
    }

    // A bus that is not routed anywhere yet: the completion routes it into the master bus.
    ManagedObject* strayGroup()
    {
        ManagedObject* group = project->create(QStringLiteral("MixerGroup"));
        EXPECT_NE(group, nullptr);
        return group;
    }

    // An input bus without its event: nothing can connect it.
    ManagedObject* orphanInput()
    {
        ManagedObject* input = project->create(QStringLiteral("MixerInput"));
        EXPECT_NE(input, nullptr);
        return input;
    }

    RequestRecorder recorder;
    FakeCollectionServer server;
    QList<QStringList> boxes;
    QList<QMessageBox*> prompts;
};

} // namespace

TEST_F(ProjectRecoveryTest, AnEmptyListShowsNothingAndReportsNothing)
{
    // Installed before the calls because a modal box would block them until something answers it.
    auto watcher = answer(QMessageBox::Yes);
    // Both entrances are tried: the prompt with an empty list given to it, and the search for
    // invalid objects in a project that has none.
    runRecoveryPrompt(QStringLiteral("project"), {});
    recoverInvalidObjects(project->model.get());
    // Lets events already queued run, so that a box or request posted for later would still be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher->seen(), 0);
    EXPECT_TRUE(recoveryActions(0).isEmpty());
    EXPECT_TRUE(recorder.requests.isEmpty());
}

TEST_F(ProjectRecoveryTest, AutomaticConnectsWhatItCanDiscardsTheRestAsOneUndoStep)
{
    // One object the repair can complete and one it cannot, so a single run has to take both
    // branches. Both are read again after the repair and after the undo.
    ManagedObjectPtr group = strayGroup();
    ManagedObjectPtr input = orphanInput();
    ASSERT_TRUE(isInvalidObject(group.data()) && isInvalidObject(input.data()));
    EXPECT_FALSE(isInvalidObject(master));
    // Creating the objects is enough for the tracker to list them. Comparing the exact set also
    // shows that nothing else in the fresh project counts as invalid.
    const QSet<ManagedObject*> tracked = ManagedObjectTracker::trackedObjects(project->model.get());
    EXPECT_EQ(tracked, (QSet<ManagedObject*> { group.data(), input.data() }));

    UndoStack* stack = project->dataSet->undoStack();
    ASSERT_NE(stack, nullptr);
    const int steps = stack->count();
    {
        auto watcher = answer(QMessageBox::Yes);
        recoverInvalidObjects(project->model.get());
        EXPECT_EQ(watcher->seen(), 1);
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().at(0), QStringLiteral("Project Recovery"));
    EXPECT_EQ(boxes.first().at(1),
        QStringLiteral("Sarnel has detected that some objects within the project are in an invalid state. "
                       "Would you like to attempt recovery of these objects?"));
    EXPECT_EQ(boxes.first().at(2),
        QStringLiteral("By selecting 'Automatic', Sarnel will repair any known issues, and any remaining objects "
                       "will be discarded. For advanced project recovery options, select 'Manual'."));

    auto* bus = qobject_cast<MixerGroup*>(group.data());
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->isInGraph());
    EXPECT_EQ(bus->output(), master);
    EXPECT_NE(bus->effectChain(), nullptr);
    EXPECT_NE(input->state(), ManagedObject::Inserted) << "the input that could not be connected is discarded";
    EXPECT_TRUE(ManagedObjectTracker::trackedObjects(project->model.get()).isEmpty());
    // Connecting the bus and discarding the input must share one step: from 3 steps the count goes
    // to 4, whereas separate steps would give 5.
    EXPECT_EQ(stack->count(), steps + 1);
    // The two reports travel separately and may arrive in either order.
    QStringList actions = recoveryActions(2);
    actions.sort();
    EXPECT_EQ(actions, (QStringList { QStringLiteral("auto"), QStringLiteral("prompt") }));

    // A single undo has to take back both halves: the bus loses its route and the discarded input
    // is back, invalid as before.
    stack->undo();
    EXPECT_FALSE(bus->isInGraph());
    EXPECT_EQ(bus->output(), nullptr);
    EXPECT_EQ(input->state(), ManagedObject::Inserted);
    EXPECT_TRUE(isInvalidObject(input.data()));
    EXPECT_TRUE(recorder.requests.isEmpty());
}

TEST_F(ProjectRecoveryTest, AFailedCompletionTellsTheUserAndDeletesNothing)
{
    // Without a mixer no path leads a stray bus to the master bus.
    persistence_test::Project bare(projectFolder() + QStringLiteral("/other"));
    ManagedObjectPtr group(bare.create(QStringLiteral("MixerGroup")));
    ASSERT_TRUE(isInvalidObject(group.data()));
    {
        auto watcher = answer(QMessageBox::Yes);
        runRecoveryPrompt(QStringLiteral("project"), { group });
        // The prompt, answered with Yes, then the failure message, answered with Ok.
        EXPECT_EQ(watcher->seen(), 2);
    }
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(1).at(0), QStringLiteral("Failed to Recover Objects"));
    EXPECT_EQ(boxes.at(1).at(1),
        QStringLiteral("Some objects could not be recovered. Please try manual recovery for more information."));
    // The bus is still there because a failed completion stops the recovery before anything is
    // discarded.
    EXPECT_EQ(group->state(), ManagedObject::Inserted);
}

TEST_F(ProjectRecoveryTest, ManualOpensTheValidationViewOfTheObjectsProject)
{
    // A second open project: the request goes to the project that holds the objects.
    persistence_test::Project other(projectFolder() + QStringLiteral("/other"));
    auto* otherWorkspace = qobject_cast<Workspace*>(other.create(QStringLiteral("Workspace")));
    ASSERT_NE(otherWorkspace, nullptr);
    other.dataSet->setRootObject(otherWorkspace);
    ManagedObjectPtr group = strayGroup();
    {
        auto watcher = answer(QMessageBox::No);
        runRecoveryPrompt(QStringLiteral("selection"), { group });
    }
    ASSERT_EQ(recorder.requests.size(), 1);
    const WindowRequest& request = recorder.requests.first();
    // With two projects open, the request must carry the workspace that owns the stray bus, not
    // `otherWorkspace`.
    EXPECT_EQ(request.workspace, workspace);
    EXPECT_EQ(request.request, 31);
    EXPECT_EQ(request.flags, 256u);
    EXPECT_EQ(request.arguments, (QVariantMap { { QStringLiteral("selectValidationTab"), true } }));
    // The first argument of `runRecoveryPrompt` becomes part of the sentence: "selection" here,
    // "project" in the automatic test.
    EXPECT_TRUE(boxes.first().at(1).contains(QStringLiteral("within the selection are")));
    EXPECT_TRUE(isInvalidObject(group.data())) << "nothing is repaired";
    EXPECT_EQ(recoveryActions(1), QStringList { QStringLiteral("prompt") });
}

TEST_F(ProjectRecoveryTest, CancelChangesNothing)
{
    ManagedObjectPtr group = strayGroup();
    UndoStack* stack = project->dataSet->undoStack();
    // -1 stands for a project without an undo stack, so the comparison below also works in that
    // case.
    const int steps = stack ? stack->count() : -1;
    {
        auto watcher = answer(QMessageBox::Cancel);
        recoverInvalidObjects(project->model.get());
    }
    EXPECT_TRUE(isInvalidObject(group.data()));
    EXPECT_EQ(stack ? stack->count() : -1, steps);
    EXPECT_TRUE(recorder.requests.isEmpty());
    EXPECT_EQ(recoveryActions(1), QStringList { QStringLiteral("prompt") });
}

TEST_F(ProjectRecoveryTest, TheSelectionCollectsTheInvalidObjectsOfEveryFileItTouches)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    MixerGroup* ambience = mixer->createGroupBus(QStringLiteral("Ambience"));
    ASSERT_TRUE(music && ambience);
    // Collecting goes by file, so the project gets a path and is saved before the buses are asked
    // for their file mappers.
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    ASSERT_NE(music->fileMapper(), nullptr);
    // The two buses must lie in different files, otherwise the per-file results below could not be
    // told apart.
    ASSERT_NE(music->fileMapper(), ambience->fileMapper());

    // A bus whose chain loses its fader: the chain is cut off from the graph but stays in the
    // bus's file.
    auto cutFader = [](MixerGroup* bus) {
        // `value(0)` yields null for a chain without effects, where `at(0)` would abort; the next
        // line reports that.
        ManagedObjectPtr fader = bus->effectChain()->relationshipDestinations("effects").value(0);
        EXPECT_NE(fader.data(), nullptr);
        bus->effectChain()->removeRelationshipDestination("effects", fader.data());
        return fader;
    };
    ManagedObjectPtr musicFader = cutFader(music);
    ManagedObjectPtr ambienceFader = cutFader(ambience);
    ASSERT_TRUE(isInvalidObject(music->effectChain()));
    // Created after the save, so it is invalid but belongs to no file.
    ManagedObjectPtr unfiled = strayGroup();

    // Selecting the bus finds its file's invalid objects, though the bus itself is fine.
    const QList<ManagedObject*> musicOnly = collectInvalidObjects({ music });
    EXPECT_TRUE(musicOnly.contains(music->effectChain()));
    EXPECT_FALSE(musicOnly.contains(music));
    for (ManagedObject* object : musicOnly) {
        EXPECT_TRUE(isInvalidObject(object)) << object->description().toStdString();
        // Nothing from the ambience file may slip in, although its chain is just as broken.
        EXPECT_EQ(object->fileMapper(), music->fileMapper()) << object->description().toStdString();
    }
    const QList<ManagedObject*> ambienceOnly = collectInvalidObjects({ ambience });
    EXPECT_TRUE(ambienceOnly.contains(ambience->effectChain()));
    // Two selected objects of one file, and one without a file: each invalid object once.
    const QList<ManagedObject*> both = collectInvalidObjects({ music, ambience, music->effectChain(), unfiled.data() });
    // Results follow the selection's order, file by file. The chain, third in the selection, adds
    // nothing because its file was already covered by `music`, and the stray bus has no file to
    // add.
    EXPECT_EQ(both, musicOnly + ambienceOnly);
    EXPECT_TRUE(collectInvalidObjects({ unfiled.data() }).isEmpty()) << "objects without a file are skipped";
}

TEST_F(ProjectRecoveryTest, RecoverIsOfferedOnlyForFilesThatHoldAnInvalidObject)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    ASSERT_NE(music->fileMapper(), nullptr);
    // Every object of the bus's file is valid: nothing to recover.
    EXPECT_TRUE(RecoverCommand({ music }).objectsToRecover().isEmpty());
    EXPECT_FALSE(RecoverCommand({ music }).canExecute());

    ManagedObjectPtr fader = music->effectChain()->relationshipDestinations("effects").value(0);
    music->effectChain()->removeRelationshipDestination("effects", fader.data());
    RecoverCommand recover({ music });
    ASSERT_TRUE(recover.canExecute());
    // Only the invalid objects go to the prompt, not the valid bus beside them.
    EXPECT_EQ(recover.objectsToRecover(), collectInvalidObjects({ music }));
    EXPECT_FALSE(recover.objectsToRecover().contains(music));
}

TEST_F(ProjectRecoveryTest, RecoverOffersEveryObjectOfTheSelectionsFilesOnce)
{
    MixerGroup* music = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    ManagedObjectPtr fader = music->effectChain()->relationshipDestinations("effects").value(0);
    music->effectChain()->removeRelationshipDestination("effects", fader.data());
    ASSERT_TRUE(isInvalidObject(music->effectChain()));
    ManagedObjectPtr unfiled = strayGroup();

    RecoverCommand recover({ music, music->effectChain(), unfiled.data() });
    ASSERT_TRUE(recover.canExecute());
    const QList<ManagedObject*> objects = recover.objectsToRecover();
    EXPECT_TRUE(objects.contains(music->effectChain()));
    // A set drops duplicates, so equal sizes prove that no object is listed twice: a list holding
    // the chain twice would have size 2 against a set of 1.
    EXPECT_EQ(QSet<ManagedObject*>(objects.cbegin(), objects.cend()).size(), objects.size());
    for (ManagedObject* object : objects)
        EXPECT_EQ(object->fileMapper(), music->fileMapper()) << object->description().toStdString();
    // The stray bus is invalid, yet selecting it alone offers no recovery, since there is no file
    // to search.
    EXPECT_FALSE(RecoverCommand({ unfiled.data() }).canExecute());

    // The prompt names the selection; cancelling repairs nothing.
    {
        auto watcher = answer(QMessageBox::Cancel);
        recover.execute();
    }
    // Cancel ends the run after the prompt, with no second box.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().at(1).contains(QStringLiteral("within the selection"))) << boxes.first().at(1).toStdString();
    EXPECT_TRUE(isInvalidObject(music->effectChain()));
}
