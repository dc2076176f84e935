// The binding overlay over a new project's mixer window, driven offscreen through mouse and
// keys: its items and their colours, bubbles, unbinding, the scroll bar's stand-in, fading
// out, and the surfaces' bindings switched off while any overlay is open.
#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "BindableTestSupport.h"
#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/ControlSurfaceBindingViewItems.h"
#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/MidiControlSurfaceAssignment.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Deck/DialControl.h"
#include "Editor/EditorContext.h"
#include "Editor/MixerView.h"
#include "MackieTestSupport.h"
#include "Mixer/MixingDeskViewController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zevo_test_paths {
// Needs extern here, because a const array at namespace scope would otherwise have internal
// linkage.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The project's mixer window with two test controls and a caption in the desk's scene, and a
// Mackie surface "Desk" on the first fake unit whose built-in binding on the ChannelLeft
// button (note 30) is live.
class BindingViewTest : public MackieUnitsTest
{
protected:
    void SetUp() override
    {
        // The base fixture supplies the fake units and the project used below.
        MackieUnitsTest::SetUp();
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));

        desk = makeSurface("MackieControlSurface", QStringLiteral("Desk"), {units.first()});
        ASSERT_NE(desk, nullptr);
        ASSERT_NE(desk->controller(), nullptr);
        // Parented to the default bindings, while the delegate gets the binding as its parent in
        // the next step, so neither needs deleting by hand.
        builtIn = new ControlSurfaceBinding(desk->device()->assignment(ControlSurfaceControlId::ChannelLeft),
                                            new FakeDelegate, desk->defaultBindings());
        builtIn->delegate()->setParent(builtIn);
        desk->defaultBindings()->rootGroup()->addBinding(builtIn);
        desk->defaultBindings()->rootGroup()->activateTree();
        // activateTree() installs the binding and this call lets the controller enable it; the
        // assertion that follows needs both.
        desk->controller()->updateBindingsStates();
        ASSERT_TRUE(builtIn->isConnected());

        send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
        ASSERT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 1);
        window = project->windows(WorkspaceWindow::Mixer).first();
        // A fixed size, because the tests use fixed points such as (700, 500) that must lie inside
        // the window and away from the test controls.
        window->resize(1500, 860);
        ASSERT_TRUE(activate(window));
        // Lets the layout finish before view positions are turned into scene positions.
        settle();
        auto* main = qobject_cast<QMainWindow*>(window);
        mixerView = main ? qobject_cast<MixerView*>(main->centralWidget()) : nullptr;
        ASSERT_NE(mixerView, nullptr);
        // The desk of the tab shown.
        for (MixingDeskViewController* each : window->findChildren<MixingDeskViewController*>()) {
            // A window may hold several desks. isVisible() is also false for a desk whose tab page
            // is hidden, which leaves the one on show.
            if (each->isVisible())
                deskView = each->view();
        }
        ASSERT_NE(deskView, nullptr);

        // At 60 by 40 each, the controls span x 40 to 100 and 160 to 220, both from y 60 to 100,
        // so they touch neither each other nor the caption at y 120.
        bound = addControl(QPoint(40, 60));
        unbound = addControl(QPoint(160, 60));
        caption = new DeckCaptionLabel;
        caption->setText(QStringLiteral("Caption"));
        caption->resize(80, 16);
        place(caption, QPoint(40, 120));
        settle();
    }

    void TearDown() override
    {
        // The manager is a single instance that outlives the test, so a selection left in it would
        // reach the next one.
        ControlSurfaceBindingViewManager::instance()->selection()->setBindable(nullptr);
        loadAppStyleTable();
        MackieUnitsTest::TearDown();
    }

    static void settle()
    {
        // DeferredDelete events are sent explicitly because processEvents() may leave them
        // pending. Several rounds let work posted by one round be handled in the next.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    void place(QGraphicsWidget* item, const QPoint& inView)
    {
        deskView->scene()->addItem(item);
        // A high value, to lift the item above the desk's own.
        item->setZValue(1000);
        // The position is given in the viewport and converted at the current scroll offset, so the
        // item shows at that point until the view scrolls.
        item->setPos(deskView->mapToScene(inView));
    }

    TestBindableControl* addControl(const QPoint& inView)
    {
        auto* control = new TestBindableControl;
        place(control, inView);
        return control;
    }

    // Binds the control to a note of the first unit, as learning does.
    ControlSurfaceCustomBinding* bind(TestBindableControl* control, int note)
    {
        // The delegate carries the control in its property, which is how the control later
        // recognises the binding as its own. With bindable off, the result would be null.
        auto* delegate = qobject_cast<ControlSurfaceBindingDelegate*>(control->createBindingDelegate());
        return desk->generator()->createCustomBinding(
            new MidiControlSurfaceAssignment(bytes({0x90, note, 0x40}), units.first()), delegate);
    }

    ControlSurfaceBindingView* openOverlay()
    {
        // Opens the overlay through the mixer view, then asks the manager for the one on this
        // window.
        mixerView->editBindings();
        ControlSurfaceBindingView* view = ControlSurfaceBindingViewManager::instance()->bindingView(window);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void. Callers get null on failure.
        EXPECT_NE(view, nullptr);
        return view;
    }

    static bool fadedIn(ControlSurfaceBindingView* view)
    {
        // Runs the event loop while waiting, up to two seconds. Tests wait for this before
        // clicking, since the overlay does not respond to every click until the shade is full.
        return QTest::qWaitFor([view] { return view->background()->fadeOpacity() >= 1.0f; }, 2000);
    }

    static BindableItem* itemOf(ControlSurfaceBindingView* view, TestBindableControl* control)
    {
        // Overlay items are direct children of the background. Children that are not graphics
        // objects give null and drop out at the cast.
        for (QGraphicsItem* child : view->background()->childItems()) {
            auto* item = qobject_cast<BindableItem*>(child->toGraphicsObject());
            // An item may have no bindable, so that is tested before its source is read.
            if (item && item->bindable() && item->bindable()->source() == control)
                return item;
        }
        return nullptr;
    }

    template <typename T> static int countItems(ControlSurfaceBindingView* view)
    {
        int count = 0;
        // Subclasses of T count as well, as qobject_cast accepts them.
        for (QGraphicsItem* child : view->background()->childItems())
            count += qobject_cast<T*>(child->toGraphicsObject()) ? 1 : 0;
        return count;
    }

    // The item standing for that caption or scroll bar, or null.
    template <typename Item, typename Shown> static Item* itemFor(ControlSurfaceBindingView* view, Shown* shown)
    {
        // Item is named by the caller and Shown is deduced, so one search serves both captions and
        // scroll bars.
        for (QGraphicsItem* child : view->background()->childItems()) {
            auto* item = qobject_cast<Item*>(child->toGraphicsObject());
            if (item && item->standsFor(shown))
                return item;
        }
        return nullptr;
    }

    // Where the control's outline runs at the middle of its left edge, in window coordinates.
    QPoint outlinePoint(TestBindableControl* control) const
    {
        const QRectF inWindow = control->overlayRect(window);
        return QPoint(qRound(inWindow.left()), qRound(inWindow.center().y()));
    }

    // In window coordinates, yet used for clicks on the overlay's viewport: the overlay has the
    // window as parent and the same size, so the two agree.
    QPoint centreOf(TestBindableControl* control) const { return control->overlayRect(window).center().toPoint(); }

    // grab() draws the window together with its child widgets, and so includes the overlay. The
    // point is used as an image pixel directly, which holds at a device pixel ratio of 1.
    QColor pixel(const QPoint& at) const { return window->grab().toImage().pixelColor(at); }

    static bool near(const QColor& actual, const char* expected)
    {
        const QColor wanted(QString::fromLatin1(expected));
        // Allows 12 steps either way in each channel. For #00b0e8 that is red up to 12, green 164
        // to 188 and blue 220 to 244. Alpha is not compared.
        return qAbs(actual.red() - wanted.red()) <= 12 && qAbs(actual.green() - wanted.green()) <= 12
            && qAbs(actual.blue() - wanted.blue()) <= 12;
    }

    static void moveMouse(QWidget* widget, const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move has no button of its own, so the fourth argument is NoButton; a drag is told from
        // a hover by the buttons held.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // The enabled state of each entry of the context menu shown at the point.
    static QMap<QString, bool> contextMenuAt(QWidget* widget, const QPoint& at, const QString& choose = QString())
    {
        // Shared with the timer's function, which may still be waiting when this method returns if
        // no menu opened.
        auto entries = std::make_shared<QMap<QString, bool>>();
        // Queued before the event is sent, because the menu runs its own event loop inside
        // sendEvent() and the timer has to fire in there.
        QTimer::singleShot(0, [entries, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                entries->insert(action->text(), action->isEnabled());
                if (action->text() == choose)
                    chosen = action;
            }
            // Triggered after the loop, so that every entry is recorded before the chosen action
            // changes anything.
            if (chosen)
                chosen->trigger();
            // Ends the menu's event loop, which lets sendEvent() return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        // An empty map means that no menu appeared.
        return *entries;
    }

    ControlSurface* desk = nullptr;
    ControlSurfaceBinding* builtIn = nullptr;
    QWidget* window = nullptr;
    MixerView* mixerView = nullptr;
    QGraphicsView* deskView = nullptr;
    // Not bound by SetUp() despite its name; a test that needs it bound calls bind().
    TestBindableControl* bound = nullptr;
    TestBindableControl* unbound = nullptr;
    DeckCaptionLabel* caption = nullptr;
};

} // namespace

TEST_F(BindingViewTest, OneOverlayPerWindowSwitchesEveryBindingOffUntilTheLastCloses)
{
    ControlSurfaceBindingViewManager* manager = ControlSurfaceBindingViewManager::instance();
    // Counts changes between no overlay and at least one, not overlays: opening the second below
    // adds nothing, and the next signal comes when the last one closes.
    QSignalSpy active(manager, &ControlSurfaceBindingViewManager::bindingViewActiveChanged);
    ControlSurfaceBindingView* first = openOverlay();
    mixerView->editBindings();
    // The second editBindings() call found the overlay already open and made no other.
    EXPECT_EQ(manager->openViewCount(), 1);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(first->parentWidget(), window);
    EXPECT_EQ(first->size(), window->size());
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(builtIn->isConnected());
    // A rebind while the overlay is open re-installs without connecting.
    desk->controller()->rebindBindings();
    EXPECT_TRUE(builtIn->isInstalled());
    EXPECT_FALSE(builtIn->isConnected());

    QWidget* editorWindow = project->windows(WorkspaceWindow::EventEditor).value(0);
    ASSERT_NE(editorWindow, nullptr);
    manager->showBindingView(editorWindow);
    // A guarded pointer, because the overlay deletes itself once it has faded out and the test
    // watches for that.
    QPointer<ControlSurfaceBindingView> second = manager->bindingView(editorWindow);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(manager->openViewCount(), 2);
    EXPECT_EQ(active.count(), 1);

    // Escape while the shade still fades in fades it out from where it is.
    QPointer<ControlSurfaceBindingView> closing = first;
    // Confirms that the fade is still under way, or the key press would test the ordinary case.
    EXPECT_LT(first->background()->fadeOpacity(), 1.0f);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
    EXPECT_EQ(manager->openViewCount(), 1);
    EXPECT_EQ(active.count(), 1);
    // The second overlay is still open, and one is enough to keep the bindings off.
    EXPECT_FALSE(builtIn->isConnected());

    ASSERT_TRUE(fadedIn(second));
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 2000));
    EXPECT_EQ(manager->openViewCount(), 0);
    EXPECT_EQ(active.count(), 2);
    EXPECT_TRUE(builtIn->isConnected());
}

TEST_F(BindingViewTest, ADoubleClickOnTheFullShadeFadesTheOverlayOutAndResizingFollowsTheWindow)
{
    QPointer<ControlSurfaceBindingView> view = openOverlay();
    // Has to miss every bindable item, since a double click on a control unbinds it and does not
    // close the overlay.
    const QPoint empty(700, 500);
    // Comes while the shade is still fading in, where a double click must leave the overlay open.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, empty);
    settle();
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->background()->rect(), QRectF(window->rect()));

    window->resize(1600, 900);
    settle();
    EXPECT_EQ(view->size(), QSize(1600, 900));
    // The background rectangle has to follow as well as the widget, or the shade would leave part
    // of the enlarged window uncovered.
    EXPECT_EQ(view->background()->rect(), QRectF(0, 0, 1600, 900));

    ASSERT_TRUE(fadedIn(view));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 2000));
}

TEST_F(BindingViewTest, ControlsAreOutlinedInTheirStateColoursAndSelectedByClicking)
{
    ASSERT_NE(bind(bound, 0x31), nullptr);
    ControlSurfaceBindingView* view = openOverlay();
    ASSERT_TRUE(fadedIn(view));
    EXPECT_NE((itemFor<NonBindableItem>(view, caption)), nullptr);
    BindableItem* boundItem = itemOf(view, bound);
    BindableItem* unboundItem = itemOf(view, unbound);
    ASSERT_NE(boundItem, nullptr);
    ASSERT_NE(unboundItem, nullptr);
    // Found through the view's own mapping and not overlayRect(), so the check does not lean on
    // the method that places the outline points.
    const QPoint shownAt = deskView->viewport()->mapTo(window, deskView->mapFromScene(bound->scenePos()));
    EXPECT_EQ(boundItem->boundingRect(), QRectF(shownAt, QSizeF(60, 40)));

    // Three states are told apart by colour here: bound, unbound and, after the click, selected.
    // Selected wins over bound.
    QColor at = pixel(outlinePoint(bound));
    EXPECT_TRUE(near(at, "#00b0e8")) << at.name().toStdString();
    at = pixel(outlinePoint(unbound));
    EXPECT_TRUE(near(at, "#f2f2f2")) << at.name().toStdString();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(bound));
    EXPECT_EQ(view->selection()->bindable(), boundItem->bindable());
    at = pixel(outlinePoint(bound));
    EXPECT_TRUE(near(at, "#f9d20e")) << at.name().toStdString();

    // A single click on the bare shade clears the selection and keeps the overlay open; the
    // outline goes back to the bound colour.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(view->selection()->bindable(), nullptr);
    at = pixel(outlinePoint(bound));
    EXPECT_TRUE(near(at, "#00b0e8")) << at.name().toStdString();
}

TEST_F(BindingViewTest, TheBubbleGuidesLearningAndAMovedSurfaceControlBindsTheSelectedControl)
{
    ControlSurfaceBindingView* view = openOverlay();
    ASSERT_TRUE(fadedIn(view));
    BindableItem* item = itemOf(view, unbound);
    ASSERT_NE(item, nullptr);
    moveMouse(view->viewport(), centreOf(unbound));
    // Hovering alone creates the bubble, and the click then changes its text from the state to the
    // instruction.
    ASSERT_NE(item->bubble(), nullptr);
    EXPECT_EQ(item->bubble()->text(), QStringLiteral("(Unbound)"));
    EXPECT_FALSE(item->bubble()->isFlipped());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(unbound));
    ASSERT_NE(item->bubble(), nullptr);
    EXPECT_EQ(item->bubble()->text(), QStringLiteral("(Move the OSC or Midi control you'd like to bind)"));

    // The surface's ChannelLeft button, pressed: learned as a button binding of the control.
    QSignalSpy changed(item->bindable(), &ControlSurfaceBindable::bindingsChanged);
    devices.inject(0, bytes({0x90, 0x30, 0x7F}));
    ASSERT_TRUE(changed.wait(1000));
    // The brackets hold the first two bytes of the message in hex, 90 and 30; the third byte, 7F,
    // is not part of the name.
    EXPECT_EQ(item->bubble()->text(), QStringLiteral("Desk: [9030] (button)"));
    EXPECT_FLOAT_EQ(item->flash(), 1.0f);
    QElapsedTimer flashing;
    flashing.start();
    // Waits for the flash to die away, which also keeps it out of the picture saved next. The
    // bubble stays, as the pointer has not moved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->flash() == 0.0f; }, 2000));
    EXPECT_LT(flashing.elapsed(), 800);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/binding_overlay.png");
    EXPECT_TRUE(window->grab().save(path));
    // A surface message on the binding flashes the item again; it is bound already.
    devices.inject(0, bytes({0x90, 0x30, 0x7F}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->flash() > 0.0f; }, 1000));

    // Near the window's bottom-right corner a bubble moves left and points down.
    auto* corner = new BindableItemBubble(QPointF(window->width() - 5, window->height() - 5), item->bindable(),
                                          view->background());
    // The anchor is 5 pixels from both edges, so there is no room to its right or below.
    EXPECT_TRUE(corner->isFlipped());
    EXPECT_LE(corner->boundingRect().right(), window->width() - 10);
    EXPECT_LE(corner->boundingRect().bottom(), window->height() - 5);
    // Made by the test as a child of the background, so it is removed here and not left on the
    // overlay.
    delete corner;

    moveMouse(view->viewport(), QPoint(700, 500));
    EXPECT_EQ(item->bubble(), nullptr);
    // Leaving the overlay, the learned binding takes the button from the built-in one.
    QPointer<ControlSurfaceBindingView> closing = view;
    // Both bindings want the same button, and neither can connect until the overlay has gone.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
    // Null if nothing was learned, which the next assertion catches.
    ControlSurfaceCustomBinding* learned = desk->customBindingsObject()->customBindingSet().values().value(0);
    ASSERT_NE(learned, nullptr);
    EXPECT_TRUE(learned->binding()->isConnected());
    EXPECT_FALSE(builtIn->isConnected());
}

TEST_F(BindingViewTest, UnbindIsOfferedOnlyForBoundControlsAndDeleteOrADoubleClickUnbindsToo)
{
    ASSERT_NE(bind(bound, 0x31), nullptr);
    ControlSurfaceBindingView* view = openOverlay();
    ASSERT_TRUE(fadedIn(view));
    const QString unbind = QStringLiteral("Unbind");
    // No entry is chosen here, so the menu is only read and closed. The entry is listed for an
    // unbound control too, but disabled.
    EXPECT_EQ(contextMenuAt(view->viewport(), centreOf(unbound)), (QMap<QString, bool>{{unbind, false}}));
    // Chooses the entry as well, so the custom binding is gone when the call returns.
    EXPECT_EQ(contextMenuAt(view->viewport(), centreOf(bound), unbind), (QMap<QString, bool>{{unbind, true}}));
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());
    EXPECT_EQ(contextMenuAt(view->viewport(), QPoint(700, 500)),
              (QMap<QString, bool>{{QStringLiteral("Exit Mappings Edit Mode"), true}}));

    // Bound again with the overlay open, so the existing item has to notice the new binding for
    // the next way of unbinding to work.
    ASSERT_NE(bind(bound, 0x32), nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(bound));
    // Delete acts on the selection, which the click before it set. Keys go to the view itself,
    // mouse events to its viewport.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());

    ASSERT_NE(bind(bound, 0x33), nullptr);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOf(bound));
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());
}

TEST_F(BindingViewTest, ControlsMadeWhileOpenJoinAfterOneEventLoopTurnAndLostOnesLeave)
{
    ControlSurfaceBindingView* view = openOverlay();
    // While fully transparent the overlay takes no clicks.
    ASSERT_TRUE(fadedIn(view));
    // A starting count, so the checks below hold whatever other bindable controls the mixer shows.
    const int shown = countItems<BindableItem>(view);
    ASSERT_NE(itemOf(view, bound), nullptr);
    TestBindableControl* late = addControl(QPoint(40, 160));
    EXPECT_EQ(itemOf(view, late), nullptr);
    // Made and gone before its announcement is delivered: never registered.
    delete addControl(QPoint(160, 160));
    QCoreApplication::processEvents();
    // One more and not two: the control deleted straight away left no item.
    EXPECT_EQ(countItems<BindableItem>(view), shown + 1);
    ASSERT_NE(itemOf(view, late), nullptr);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(late));
    EXPECT_NE(view->selection()->bindable(), nullptr);
    delete late;
    // The selection is cleared at once, while the item may wait for the event loop and is counted
    // after settle().
    EXPECT_EQ(view->selection()->bindable(), nullptr);
    settle();
    EXPECT_EQ(countItems<BindableItem>(view), shown);
    ASSERT_NE((itemFor<NonBindableItem>(view, caption)), nullptr);
    // Counted anew for captions, because the desk may have some of its own.
    const int captions = countItems<NonBindableItem>(view);
    delete caption;
    settle();
    EXPECT_EQ(countItems<NonBindableItem>(view), captions - 1);
    // Another window's controls stay out.
    QGraphicsScene elsewhere;
    QGraphicsView other(&elsewhere);
    // Shown, so that the new control is on screen and left out only because its window is a
    // different one.
    other.show();
    elsewhere.addItem(new TestBindableControl);
    QCoreApplication::processEvents();
    EXPECT_EQ(countItems<BindableItem>(view), shown);
}

TEST_F(BindingViewTest, TheScrollBarsStandInScrollsByItsHandleAndCentresThePageOnAClick)
{
    auto* bar = new QScrollBar(Qt::Horizontal, window);
    bar->setGeometry(100, 520, 400, 16);
    bar->setRange(0, 1000);
    // With the range of 1000 the whole length stands for 1100 units over 400 pixels, so a page of
    // 100 gives a handle about 36 pixels wide.
    bar->setPageStep(100);
    bar->show();
    // Registered by hand before the overlay opens, so that the overlay finds it.
    ControlSurfaceBindableRegistry::instance()->registerScrollBar(bar);
    ControlSurfaceBindingView* view = openOverlay();
    ASSERT_TRUE(fadedIn(view));
    ASSERT_NE((itemFor<ScrollBarItem>(view, bar)), nullptr);
    const int bars = countItems<ScrollBarItem>(view);
    QWidget* viewport = view->viewport();

    // Grabbed 10 pixels into the handle, it stays under the pointer while dragged.
    const QPoint grab(100 + 10, 528);
    QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
    // Pressing inside the handle only takes hold of it and must not scroll.
    EXPECT_EQ(bar->value(), 0);
    for (int x = 130; x <= 250; x += 40)
        moveMouse(viewport, QPoint(x, 528), Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(250, 528));
    // Turns the value back into pixels. With the pointer at 250 and the grip 10 pixels in, the
    // handle should start at 240, a value of about 385. The tolerance of 2 pixels covers rounding.
    const double handleStart = 100 + bar->value() / 1100.0 * 400;
    EXPECT_NEAR(250 - handleStart, 10, 2);

    // A click beside the handle centres the page on it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100 + 300, 528));
    // 300 of 400 pixels is 825 of 1100 units, and half a page less puts the centre there: 825 - 50
    // = 775.
    EXPECT_EQ(bar->value(), 775);
    delete bar;
    settle();
    EXPECT_EQ(countItems<ScrollBarItem>(view), bars - 1);
}
