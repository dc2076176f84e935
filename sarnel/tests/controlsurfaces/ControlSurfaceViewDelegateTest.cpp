// The view delegates: the surfaces follow the view whose window was activated last, and the
// object lists offer that view's strips, current object, parameter and context.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/ControlSurfaceViewDelegate.h"
#include "ControlSurfaces/ControlSurfaceViewDelegateObjectList.h"
#include "Editor/EditorWidget.h"
#include "Editor/MixerView.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/AudioTrack.h"
#include "Model/EventMixer.h"
#include "Model/MixerInput.h"
#include "Model/Snapshot.h"

namespace {

// Checks which view the surfaces follow and what the object lists offer from it. A shared switcher
// holds the current delegate and falls back to a default one when the current view is hidden or
// its delegate is destroyed; the lists read strips, selection, context and snapshot through
// whichever delegate is current. One test opens the real mixer window, while others attach
// delegates to bare widgets. A new list is connected by an event loop turn or by initViewDelegate,
// so several tests run one of these before they look at it.
class ControlSurfaceViewDelegateTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        // The switcher is shared by the tests in this process, so a delegate left current earlier
        // must not carry over. Passing null makes the default delegate current.
        ControlSurfaceViewDelegateSwitcher::instance()->makeCurrent(nullptr);
    }

    WorkspaceWindow* openMixerWindow()
    {
        send(controller, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
        const QList<WorkspaceWindow*> windows = controller->windows(WorkspaceWindow::Mixer);
        EXPECT_EQ(windows.size(), 1);
        // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value,
        // so the empty case needs its own return before first().
        if (windows.isEmpty())
            return nullptr;
        EXPECT_TRUE(activate(windows.first()));
        // Lets the effects of the activation finish, so that callers see the lists and the current
        // delegate in their final state.
        settle();
        return windows.first();
    }

    static MixerView* mixerViewOf(QWidget* window)
    {
        // Both casts give null for the wrong type, and qobject_cast accepts null, so a window that
        // failed to open simply yields no view.
        auto* main = qobject_cast<QMainWindow*>(window);
        return main ? qobject_cast<MixerView*>(main->centralWidget()) : nullptr;
    }

    static ControlSurfaceViewDelegate* current()
    {
        return ControlSurfaceViewDelegateSwitcher::instance()->currentDelegate();
    }

    Snapshot* snapshot()
    {
        ManagedObjectPtr made(
            ManagedObjectFactory(workspace->model())
                .create(*workspace->model()->entity(QStringLiteral("Snapshot")), QUuid::createUuid()));
        // The fixture's list keeps the snapshot after the local pointer is gone; the caller gets a
        // plain pointer only.
        held.append(made);
        return qobject_cast<Snapshot*>(made.data());
    }
};

// Every list the layout uses, filled one event-loop turn after it is made.
struct AllLists
{
    StripsObjectList strips;
    CurrentObjectList current;
    CurrentParameterObjectList parameter;
    GraphicsViewObjectList graphicsView;
    MasterBusObjectList masterBus;
    WorkspaceObjectList workspace;
    SelectionModelObjectList selectionModel;
    EditorContextObjectList editorContext;

    QList<ControlSurfaceViewDelegateObjectList*> all()
    {
        // Pointers to the members through their common base, valid only as long as this struct
        // exists.
        return { &strips, &current, &parameter, &graphicsView, &masterBus, &workspace, &selectionModel,
            &editorContext };
    }
};

} // namespace

TEST_F(ControlSurfaceViewDelegateTest, BeforeAnyActivationEveryListIsEmpty)
{
    group(QStringLiteral("G"));
    AllLists lists;
    // Without turning the event loop: the project's window is not activated meanwhile.
    for (ControlSurfaceViewDelegateObjectList* list : lists.all())
        list->initViewDelegate();
    for (ControlSurfaceViewDelegateObjectList* list : lists.all()) {
        EXPECT_TRUE(list->objects().isEmpty()) << list->metaObject()->className();
        // The lists must answer for an object even when no view is current, and then with null.
        EXPECT_EQ(list->bulkEditModel(master), nullptr);
        EXPECT_EQ(list->snapshot(master), nullptr);
    }
    EXPECT_EQ(current(), ControlSurfaceViewDelegateSwitcher::instance()->defaultDelegate());
}

TEST_F(ControlSurfaceViewDelegateTest, ActivatingTheMixerWindowFillsTheListsWithTheShownStripsWithoutInputs)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    event(QStringLiteral("Shot"));
    // If the master had no inputs, leaving them out of the strips would prove nothing.
    ASSERT_FALSE(master->inputs().isEmpty());
    AllLists lists;
    // Connects the lists before the spies are made, so the spies see only what the activation
    // causes.
    QCoreApplication::processEvents();
    // The spies are made on the heap because a QSignalSpy cannot be copied into a list; qDeleteAll
    // frees them below.
    QList<QSignalSpy*> spies;
    for (ControlSurfaceViewDelegateObjectList* list : lists.all())
        spies << new QSignalSpy(list, &LinkGroupObjectsList::objectsChanged);
    QSignalSpy switched(ControlSurfaceViewDelegateSwitcher::instance(),
        &ControlSurfaceViewDelegateSwitcher::currentViewDelegateChanaged);

    WorkspaceWindow* window = openMixerWindow();
    MixerView* view = mixerViewOf(window);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(current(), ControlSurfaceViewDelegateSwitcher::instance()->defaultDelegate());
    EXPECT_EQ(current()->parent(), view);
    EXPECT_GE(switched.count(), 1);
    // At least one and not exactly one, as a switch of view may change a list more than once.
    for (QSignalSpy* spy : spies)
        EXPECT_GE(spy->count(), 1);
    qDeleteAll(spies);

    QList<QObject*> expected;
    // Rebuilds the expected list from the mixer in its own order, without inputs and without what
    // the context filters out. Comparing lists checks the order too.
    for (MixerStrip* strip : mixer->mixerStrips()) {
        if (!qobject_cast<MixerInput*>(strip) && !current()->editorContext()->isFilteredOut(strip))
            expected << strip;
    }
    EXPECT_EQ(lists.strips.objects(), expected);
    EXPECT_TRUE(expected.contains(music));
    for (QObject* strip : lists.strips.objects())
        EXPECT_EQ(qobject_cast<MixerInput*>(strip), nullptr);
    EXPECT_EQ(lists.masterBus.objects(), QList<QObject*> { master });
    EXPECT_EQ(lists.workspace.objects(), QList<QObject*> { workspace });
    EXPECT_EQ(lists.selectionModel.objects(), QList<QObject*> { view->editorSelectionModel() });
    EXPECT_EQ(lists.editorContext.objects(), QList<QObject*> { current()->editorContext() });
    // Checked first, because the comparison below would also pass if both sides were null.
    EXPECT_NE(lists.strips.bulkEditModel(music), nullptr);
    EXPECT_EQ(lists.strips.bulkEditModel(music), view->bulkEditModel());

    // The current object follows the view's selection model.
    EXPECT_TRUE(lists.current.objects().isEmpty());
    // Made after the lists have settled, so it counts only the change of selection.
    QSignalSpy currentChanged(&lists.current, &LinkGroupObjectsList::objectsChanged);
    view->editorSelectionModel()->setCurrent(music);
    EXPECT_GE(currentChanged.count(), 1);
    EXPECT_EQ(lists.current.objects(), QList<QObject*> { music });

    // Activating the current view's window again switches nothing.
    switched.clear();
    // The signal is emitted directly, so the check does not depend on the window system activating
    // a window that is already active.
    emit window->windowActivated();
    EXPECT_EQ(switched.count(), 0);

    // Hiding the view falls back to the default delegate: the lists are empty again.
    window->hide();
    EXPECT_EQ(current(), ControlSurfaceViewDelegateSwitcher::instance()->defaultDelegate());
    // The count was cleared above, so this is the single switch caused by hiding.
    EXPECT_EQ(switched.count(), 1);
    for (ControlSurfaceViewDelegateObjectList* list : lists.all())
        EXPECT_TRUE(list->objects().isEmpty()) << list->metaObject()->className();
}

TEST_F(
    ControlSurfaceViewDelegateTest, HidingAViewThatIsNotCurrentChangesNothingAndDestroyingTheCurrentFallsBack)
{
    QWidget shownView;
    QWidget otherView;
    ManagedObjectSelectionModel otherSelection;
    auto* delegate = new ControlSurfaceViewDelegate(&selection, &shownView);
    // Not kept in a variable: the parent widget owns it, and the test reaches it only by hiding
    // that widget.
    new ControlSurfaceViewDelegate(&otherSelection, &otherView);
    // Both widgets have to be visible first, since hiding a widget that was never shown sends no
    // hide event.
    shownView.show();
    otherView.show();
    delegate->setAsCurrent();
    QSignalSpy switched(ControlSurfaceViewDelegateSwitcher::instance(),
        &ControlSurfaceViewDelegateSwitcher::currentViewDelegateChanaged);
    otherView.hide();
    EXPECT_EQ(current(), delegate);
    EXPECT_EQ(switched.count(), 0);
    // Deleting a child first is allowed in Qt: it takes itself out of its parent, so the widget
    // does not delete it again.
    delete delegate;
    EXPECT_EQ(current(), ControlSurfaceViewDelegateSwitcher::instance()->defaultDelegate());
    ASSERT_EQ(switched.count(), 1);
    // The signal carries the new delegate, here the default one, so a receiver need not ask the
    // switcher.
    EXPECT_EQ(switched.first().first().value<ControlSurfaceViewDelegate*>(), current());
}

TEST_F(ControlSurfaceViewDelegateTest, TheStripsSnapshotIsTheSnapshotInViewExceptForTheMasterBus)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    Snapshot* inView = snapshot();
    ASSERT_NE(inView, nullptr);
    QWidget view;
    auto* delegate = new ControlSurfaceViewDelegate(&selection, &view);
    EditorContext shown(mixer, nullptr);
    delegate->setEditorContext(&shown);
    StripsObjectList strips;
    CurrentParameterObjectList parameter;
    delegate->setAsCurrent();
    // Runs the turn in which the new lists find the current delegate; the three assertions below
    // depend on it.
    QCoreApplication::processEvents();
    ASSERT_EQ(strips.viewDelegate(), delegate);
    ASSERT_EQ(strips.editorContext(), &shown);
    ASSERT_EQ(strips.mixer(), mixer);
    QSignalSpy changed(&strips, &LinkGroupObjectsList::objectsChanged);
    shown.setSnapshotInView(inView);
    // Putting a snapshot in view changes no strip but does change what their links act on, so the
    // list must signal it.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(strips.snapshot(music), inView);
    // The master bus is never edited through the snapshot in view, so it gets null while the group
    // gets the snapshot.
    EXPECT_EQ(strips.snapshot(master), nullptr);
    EXPECT_TRUE(strips.objects().contains(music));
    // A context the delegate announces later is followed by every list at once.
    EditorContext next(mixer, nullptr);
    QSignalSpy parameterChanged(&parameter, &LinkGroupObjectsList::objectsChanged);
    delegate->setEditorContext(&next);
    EXPECT_EQ(parameterChanged.count(), 1);
    // The new context has no snapshot in view, so the old one must not remain in the answer.
    EXPECT_EQ(strips.snapshot(music), nullptr);
}

TEST_F(ControlSurfaceViewDelegateTest, InTheEventEditorTheStripsAreTheEventsTracksAndLinksReachTheirBuses)
{
    Event* shown = event(QStringLiteral("Shot"));
    // Adds a bus to the event so that it has more than one track, which makes the order of the
    // strips worth checking.
    edit([&] { shown->mixer()->createGroupBus(QStringLiteral("Drums")); });
    ASSERT_GE(shown->audioTracks().size(), 2);
    QWidget view;
    auto* delegate = new ControlSurfaceViewDelegate(&selection, &view);
    // Built on the event's mixer and not on the project's, which is what makes the strips the
    // tracks of this event.
    EditorContext editor(shown->mixer(), nullptr);
    delegate->setEditorContext(&editor);
    StripsObjectList strips;
    // One offset of 0 serves for both arguments, so link 0 stands for the first strip.
    LinkGroupOffset zero;
    StripLinkGroup links(&strips, &zero, &zero);
    // Taken before any view is current, so the link has to pick up its target when the delegate
    // changes.
    ObjectLink* first = links.objectLink(0);
    delegate->setAsCurrent();
    QList<QObject*> expected;
    for (AudioTrack* track : shown->audioTracks())
        expected << track;
    EXPECT_EQ(strips.objects(), expected);
    // The list holds tracks, but the link goes one step further to the track's bus.
    EXPECT_EQ(first->target(), shown->audioTracks().first()->bus());
    // Rules out that the comparison above passed with null on both sides.
    EXPECT_NE(first->target(), nullptr);
}
