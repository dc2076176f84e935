// The layout's own delegates: mode buttons, offsets, fader touch, window requests and views.
#include "SurfaceTestSupport.h"

#include "ActionCounter.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/ControlSurfaceWindowDelegate.h"
#include "ControlSurfaces/LayoutBindingDelegates.h"
#include "ControlSurfaces/LinkGroup.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A view that offers the zoom operations and records them.
class ZoomingView : public QGraphicsView, public ControlSurfaceWindowDelegate
{
    Q_OBJECT
    Q_INTERFACES(ControlSurfaceWindowDelegate)
public:
    // Each call is stored with its amount, so a test can check the direction as well as the number
    // of zooms.
    void zoomVertically(float amount) override { vertical << amount; }
    void zoomHorizontally(float amount) override { horizontal << amount; }
    QList<float> vertical;
    QList<float> horizontal;
};

// A parent with three modes, all of them cycling.
struct Modes
{
    // The root member is initialised before this body runs, so the groups can be added here. Mode
    // "a" is current and the tree active when a test begins.
    Modes()
    {
        a = root.addGroup(QStringLiteral("a"));
        b = root.addGroup(QStringLiteral("b"));
        hold = root.addGroup(QStringLiteral("hold"));
        root.selectChild(a);
        root.activateTree();
    }
    ControlSurfaceBindingGroup root { QStringLiteral("root") };
    ControlSurfaceBindingGroup* a;
    ControlSurfaceBindingGroup* b;
    ControlSurfaceBindingGroup* hold;
};

// Sends down and up, as a button does. Tests that look at the time between the two call
// setValueFromControl() themselves.
void press(ControlSurfaceBindingDelegate& delegate)
{
    delegate.setValueFromControl(true);
    delegate.setValueFromControl(false);
}

} // namespace

TEST(LayoutBindingDelegates, AModeButtonCyclesItsGroupsAndItsLightFollowsItsGroup)
{
    Modes modes;
    // The first argument is the group the light stands for, the second the cycle that presses walk
    // through; here both are the same group.
    BindingGroupBindingDelegate one(modes.a, { modes.a });
    QSignalSpy light(&one, &ControlSurfaceBindingDelegate::controlValueChanged);
    one.bind();
    // bind() reports the present state at once, without waiting for a change of mode.
    EXPECT_EQ(light.last().first(), QVariant(true));
    // A one-member cycle re-selects its member on every press.
    press(one);
    press(one);
    EXPECT_EQ(modes.root.currentChild(), modes.a);

    BindingGroupBindingDelegate both(modes.b, { modes.a, modes.b });
    QSignalSpy bothLight(&both, &ControlSurfaceBindingDelegate::controlValueChanged);
    press(both);
    EXPECT_EQ(modes.root.currentChild(), modes.b);
    EXPECT_EQ(bothLight.last().first(), QVariant(true));
    // The first button was not pressed, yet its light went out, because it follows the current
    // child of the parent and not its own presses.
    EXPECT_EQ(light.last().first(), QVariant(false));
    press(both);
    // The cycle wraps: after b, its last member, comes a again.
    EXPECT_EQ(modes.root.currentChild(), modes.a);
    both.unbind();
    EXPECT_EQ(bothLight.last().first(), QVariant(false));
    // A release without a hold group does nothing.
    both.setValueFromControl(false);
    EXPECT_EQ(modes.root.currentChild(), modes.a);
}

TEST(LayoutBindingDelegates, AHoldGroupIsShownWhileTheButtonIsDown)
{
    Modes modes;
    // The third argument is the group shown while the button is down. The cycle has b alone, so
    // each release ends in b, whether the press came from a or from b itself.
    BindingGroupBindingDelegate held(modes.b, { modes.b }, modes.hold);
    // Pressed outside the mode: the hold group while down, the mode at release.
    held.setValueFromControl(true);
    EXPECT_EQ(modes.root.currentChild(), modes.hold);
    held.setValueFromControl(false);
    EXPECT_EQ(modes.root.currentChild(), modes.b);
    held.setValueFromControl(true);
    EXPECT_EQ(modes.root.currentChild(), modes.hold);
    held.setValueFromControl(false);
    EXPECT_EQ(modes.root.currentChild(), modes.b);
    // Something else took over while held: the release leaves it.
    held.setValueFromControl(true);
    // Makes a current while the button is down, so at the release the hold group is no longer the
    // one shown.
    modes.a->activate();
    held.setValueFromControl(false);
    EXPECT_EQ(modes.root.currentChild(), modes.a);
}

TEST(LayoutBindingDelegates, OffsetsMoveByAStepPerPressAndPerWholeTurn)
{
    // Not clamped, so the offset can move although no object count was ever set.
    EditStateObjectOffset offset(8, false);
    EditStateOffsetBindingDelegate right(&offset, 1);
    // Fractions add up: 0.8 after two deltas is no whole turn yet, the third brings 1.2 and with
    // it one step.
    for (float delta : { 0.4f, 0.4f })
        right.setValueFromDeltaControl(delta);
    EXPECT_EQ(offset.offset(), 0);
    right.setValueFromDeltaControl(0.4f);
    EXPECT_EQ(offset.offset(), 1);
    EditStateOffsetBindingDelegate bank(&offset, 8);
    press(bank);
    EXPECT_EQ(offset.offset(), 17);
    // A turn counts in the step's direction; the move is always one step.
    EditStateOffsetBindingDelegate left(&offset, -1);
    left.setValueFromDeltaControl(-1.0f);
    EXPECT_EQ(offset.offset(), 16);
    // With the third argument set, the delta itself gives the distance: 2.5 counts as 2 whole
    // steps, from 16 to 18.
    EditStateOffsetBindingDelegate direct(&offset, 1, true);
    direct.setValueFromDeltaControl(2.5f);
    EXPECT_EQ(offset.offset(), 18);

    // The linked object's place in its group becomes the offset.
    LinkGroupObjectsList list;
    EditStateObjectOffset groupOffset(8, false);
    LinkGroupOffset zero;
    LinkGroup group(&list, &groupOffset, &zero);
    ObjectLink* link = group.objectLink(2);
    EditStateObjectOffset chosen(1, false);
    EditStateOffsetIndexBindingDelegate pick(link, &chosen);
    press(pick);
    // The link has no object yet, so there is no place to take over and the offset stays where it
    // was.
    EXPECT_EQ(chosen.offset(), 0);
    QObject effect;
    link->setObject(&effect);
    groupOffset.setOffset(3);
    // Set once more after the offset moved, so that the link holds the object at the press
    // whatever the move did to it.
    link->setObject(&effect);
    pick.setValueFromControl(true);
    // The link's index 2 plus the group's offset 3.
    EXPECT_EQ(chosen.offset(), 5);
}

TEST(LayoutBindingDelegates, ViewActionsScrollBySingleStepsAndZoomThroughTheViewsInterface)
{
    ZoomingView view;
    // Far larger than the view, so that both scroll bars get a range; without one, setValue(500)
    // would be cut down to the maximum.
    QGraphicsScene scene(0, 0, 5000, 5000);
    view.setScene(&scene);
    view.resize(200, 200);
    view.show();
    QScrollBar* horizontal = view.horizontalScrollBar();
    horizontal->setSingleStep(10);
    horizontal->setValue(500);
    GraphicsViewLink link;
    link.setObject(&view);
    // The number picks the action. The effect of each one used here shows in the expectation after
    // it.
    GraphicsViewBindingDelegate left(&link, 4);
    left.setValueFromControl(1.0f);
    EXPECT_EQ(horizontal->value(), 490);
    GraphicsViewBindingDelegate wheel(&link, 3);
    wheel.setValueFromDeltaControl(-2.5f);
    // The delta is multiplied by the single step: -2.5 * 10 = -25, from 490 to 465.
    EXPECT_EQ(horizontal->value(), 465);
    // A zero, be it a turn or the release of a button, must not scroll.
    wheel.setValueFromDeltaControl(0.0f);
    left.setValueFromControl(0.0f);
    EXPECT_EQ(horizontal->value(), 465);
    view.verticalScrollBar()->setSingleStep(5);
    view.verticalScrollBar()->setValue(100);
    GraphicsViewBindingDelegate down(&link, 11);
    down.setValueFromControl(1.0f);
    EXPECT_EQ(view.verticalScrollBar()->value(), 105);
    GraphicsViewBindingDelegate zoomOut(&link, 2);
    zoomOut.setValueFromControl(1.0f);
    GraphicsViewBindingDelegate zoomIn(&link, 7);
    zoomIn.setValueFromControl(1.0f);
    // Each zoom reached its own axis with the sign of its direction, and neither was sent to the
    // other.
    EXPECT_EQ(view.horizontal, QList<float> { -1.0f });
    EXPECT_EQ(view.vertical, QList<float> { 1.0f });
    // A view without the interface is only scrolled.
    QGraphicsView plain(&scene);
    link.setObject(&plain);
    zoomIn.setValueFromControl(1.0f);
    // Still the one zoom from before: the press on the plain view had no interface to call, and
    // the view linked earlier is not used any more.
    EXPECT_EQ(view.vertical.size(), 1);
}

TEST(LayoutBindingDelegates, ATouchHoldsTheActionAndUnbindingEndsAHoldThatWasNeverReleased)
{
    ActionCounter* counter = ActionCounter::instance();
    // The counter is shared by the process, so the checks are relative to the depth found here.
    const int depth = counter->holdDepth();
    {
        ActionCounterBindingDelegate touch;
        touch.setValueFromControl(true);
        EXPECT_EQ(counter->holdDepth(), depth + 1);
        // A second press during a hold must not nest, since only one release will follow.
        touch.setValueFromControl(true);
        EXPECT_EQ(counter->holdDepth(), depth + 1);
        touch.setValueFromControl(false);
        EXPECT_EQ(counter->holdDepth(), depth);
        // A stray release ends nobody else's hold.
        counter->beginHold();
        touch.setValueFromControl(false);
        EXPECT_EQ(counter->holdDepth(), depth + 1);
        counter->endHold();
        // Released while disconnected: the release never arrives, the unbind ends the hold.
        touch.setValueFromControl(true);
        touch.unbind();
        EXPECT_EQ(counter->holdDepth(), depth);
        EXPECT_FALSE(touch.isHolding());
        // Left held on purpose: the delegate goes out of scope now, and the check after the block
        // shows that its destructor ends the hold.
        touch.setValueFromControl(true);
    }
    EXPECT_EQ(counter->holdDepth(), depth);
}

TEST(LayoutBindingDelegates, AWindowRequestWithoutAnObjectSendsNothing)
{
    ObjectLink link;
    WorkspaceWindowEventBindingDelegate save(
        &link, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Save));
    int requests = 0;
    struct Counter : QObject
    {
        int* count;
        // Only counts; returning false lets the event go on to the context as usual.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == workspaceWindowEventType())
                ++*count;
            return false;
        }
    } counter;
    counter.count = &requests;
    // The filter sits on the context object, where a window request would arrive if one were sent.
    WorkspaceWindowContext::instance()->installEventFilter(&counter);
    save.setValueFromControl(true);
    QObject plain;
    // An object that is linked but has no tie to a window is treated like no object at all.
    link.setObject(&plain);
    save.setValueFromControl(true);
    // The context outlives this test, so the filter is taken off before the local counter is gone.
    WorkspaceWindowContext::instance()->removeEventFilter(&counter);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(save.request().id, int(WorkspaceWindowEventRequest::Save));
}

#include "LayoutBindingDelegatesTest.moc"
