/*
 * Checks a single binding between a surface control and a delegate, then the controller that
 * governs many of them. Values arrive through receiveValue() on a fake assignment, pass the
 * binding if it is connected and the project accepts input, and are recorded by the fake delegate;
 * values going back are recorded in the assignment's sent list. A binding must be both installed
 * and enabled to be connected, and the counts of binds and unbinds show when that changed. The
 * controller is tested for switching bindings off while a dialog blocks the window.
 */
#include "SurfaceTestSupport.h"

#include "ControlSurfaces/ControlSurfaceBindingsController.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "UndoMacroScope.h"
#include "UnitOfWork.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// A project open in its window, so surface input may reach the model.
class BindingTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before a project can be opened in it.
        WorkspaceWindowTest::SetUp();
        project = openProject();
    }
    WorkspaceWindowController* project = nullptr;
};

} // namespace

TEST_F(BindingTest, AValueFlowsFromTheSurfaceToTheDelegateAndBack)
{
    FakeAssignment fader(QVariant(1));
    auto* delegate = new FakeDelegate;
    ControlSurfaceBinding binding(&fader, delegate);
    // Ownership passes to the binding, so the heap delegate goes with it.
    delegate->setParent(&binding);
    binding.install();
    binding.setEnabled(true);
    ASSERT_TRUE(binding.isConnected());
    // Connecting binds the delegate, which shows its value on the surface.
    EXPECT_EQ(delegate->binds, 1);
    // The fake delegate's starting value, sent by the act of binding before the surface has sent
    // anything.
    EXPECT_EQ(fader.sent, QVariantList{0.25});
    fader.receiveValue(0.75);
    EXPECT_EQ(delegate->values, QVariantList{0.75});
    delegate->show(0.5);
    EXPECT_EQ(fader.sent.last(), QVariant(0.5));
    // A relative control's steps reach the delegate's absolute path by default.
    FakeAssignment encoder(QVariant(2), true);
    // Swapping the assignment of a connected binding unbinds from the old control and binds to the
    // new one, hence one unbind and a second bind below.
    binding.setAssignment(&encoder);
    encoder.receiveValue(-3);
    EXPECT_EQ(delegate->values.last(), QVariant(-3));
    EXPECT_EQ(delegate->unbinds, 1);
    EXPECT_EQ(delegate->binds, 2);
    // The old control is no longer connected.
    fader.receiveValue(0.1);
    // Still 0.75 and -3; the 0.1 did not arrive.
    EXPECT_EQ(delegate->values.size(), 2);
}

TEST_F(BindingTest, ABindingIsConnectedExactlyWhileInstalledAndEnabled)
{
    FakeAssignment fader;
    FakeDelegate delegate;
    ControlSurfaceBinding binding(&fader, &delegate);
    EXPECT_FALSE(binding.isConnected());
    EXPECT_FALSE(binding.isEnabled());
    EXPECT_FALSE(binding.isInstalled());
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool connected;
        int binds;
    };
    // The steps run in order on one binding, so each row builds on the state left by those before
    // it. The last number is the running total of binds.
    const Step steps[] = {
        {"enable only", [&] { binding.setEnabled(true); }, false, 0},
        {"install", [&] { binding.install(); }, true, 1},
        {"install again", [&] { binding.install(); }, true, 1},
        {"disable", [&] { binding.setEnabled(false); }, false, 1},
        {"enable", [&] { binding.setEnabled(true); }, true, 2},
        {"uninstall", [&] { binding.uninstall(); }, false, 2},
        {"uninstall again", [&] { binding.uninstall(); }, false, 2},
        {"assignment while off", [&] { binding.setAssignment(&fader); }, false, 2},
        {"reinstall", [&] { binding.install(); }, true, 3},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(binding.isConnected(), step.connected) << step.what;
        // States the rule itself, next to the expected value from the table.
        EXPECT_EQ(binding.isConnected(), binding.isInstalled() && binding.isEnabled()) << step.what;
        EXPECT_EQ(delegate.binds, step.binds) << step.what;
    }
    // From "disable" and "uninstall"; the second uninstall finds nothing connected and adds none.
    EXPECT_EQ(delegate.unbinds, 2);
}

TEST_F(BindingTest, SurfaceInputIsDroppedWhileTheProjectIsBusy)
{
    FakeAssignment fader;
    FakeDelegate delegate;
    ControlSurfaceBinding binding(&fader, &delegate);
    binding.install();
    binding.setEnabled(true);
    ASSERT_TRUE(canApplySurfaceInput());
    EXPECT_TRUE(binding.setValueFromControl(0.1));
    {
        // Input is refused for as long as this scope keeps the macro open, whether absolute or
        // relative.
        UndoMacroScope macro(QStringLiteral("Edit"));
        EXPECT_FALSE(canApplySurfaceInput());
        fader.receiveValue(0.2);
        EXPECT_FALSE(binding.setValueFromDeltaControl(1));
    }
    UnitOfWork* unitOfWork = project->dataSet()->unitOfWork();
    ASSERT_NE(unitOfWork, nullptr);
    unitOfWork->setIgnoringChanges(true);
    fader.receiveValue(0.3);
    unitOfWork->setIgnoringChanges(false);
    fader.receiveValue(0.4);
    // The 0.2 fell inside the macro and the 0.3 while changes were ignored. Neither was queued for
    // later.
    EXPECT_EQ(delegate.values, (QVariantList{0.1, 0.4}));
}

TEST(BindingGateTest, SurfaceInputIsDroppedWithNoWorkspaceWindowOpen)
{
    // Uses TEST and a suite name of its own, because BindingTest's fixture would open a window and
    // GoogleTest does not allow both kinds in one suite.
    ASSERT_TRUE(WorkspaceWindowContext::instance()->windows().isEmpty());
    FakeAssignment fader;
    FakeDelegate delegate;
    ControlSurfaceBinding binding(&fader, &delegate);
    binding.install();
    binding.setEnabled(true);
    fader.receiveValue(0.5);
    EXPECT_TRUE(delegate.values.isEmpty());
    EXPECT_FALSE(canApplySurfaceInput());
}

TEST_F(BindingTest, SmallDelegatesBlankControlsAndHoldModifiers)
{
    ControlSurfaceEditState state;
    FakeAssignment display;
    auto* blank = new NullBindingDelegate;
    ControlSurfaceBinding blanking(&display, blank);
    blank->setParent(&blanking);
    display.setValue(QStringLiteral("old"));
    blanking.install();
    blanking.setEnabled(true);
    // First "old", then an invalid value sent on connecting, which is what blanks the control.
    ASSERT_EQ(display.sent.size(), 2);
    EXPECT_FALSE(display.sent.last().isValid());

    FakeAssignment shiftRaw;
    auto* shift = new ModifierBindingDelegate(ControlSurfaceEditState::ModifierShift);
    shift->setEditState(&state);
    ControlSurfaceBinding holding(&shiftRaw, shift);
    shift->setParent(&holding);
    holding.install();
    holding.setEnabled(true);
    // The modifier is held from the true value until the false one; it does not toggle.
    shiftRaw.receiveValue(true);
    EXPECT_TRUE(state.isModifierPressed(ControlSurfaceEditState::ModifierShift));
    shiftRaw.receiveValue(false);
    EXPECT_FALSE(state.isModifierPressed(ControlSurfaceEditState::ModifierShift));
}

TEST_F(BindingTest, PressedSiblingsAreTheHeldButtonsOfDelegatesOfTheSameClass)
{
    FakeDevice device;
    ControlSurfaceEditState& state = *device.editState();
    ControlSurfaceDefaultBindings defaults(nullptr, nullptr);
    ControlSurfaceBindingsController controller(&device, &defaults, nullptr);
    // The controller enters itself in the device's edit state on construction, without a call from
    // the test.
    EXPECT_EQ(state.bindingsController(), &controller);
    auto* innerA = new FakeAssignment(QVariant(1));
    auto* innerB = new FakeAssignment(QVariant(2));
    auto* innerC = new FakeAssignment(QVariant(3));
    ControlSurfaceButtonAssignment a(innerA), b(innerB), c(innerC);
    auto* da = new FakeDelegate;
    auto* db = new FakeDelegate;
    auto* dc = new NullBindingDelegate;
    // The element type is spelled out because a bare braced list of two delegate classes has no
    // type to deduce.
    for (ControlSurfaceBindingDelegate* d : QList<ControlSurfaceBindingDelegate*>{da, db, dc})
        d->setEditState(&state);
    defaults.rootGroup()->addBinding(new ControlSurfaceBinding(&a, da));
    defaults.rootGroup()->addBinding(new ControlSurfaceBinding(&b, db));
    defaults.rootGroup()->addBinding(new ControlSurfaceBinding(&c, dc));
    innerA->receiveValue(1);
    innerC->receiveValue(1);
    // The third button is held too, but its delegate is of another class. The delegate asking
    // counts as one of its own siblings.
    EXPECT_EQ(da->siblingsHeld(), QList<ControlSurfaceBindingDelegate*>{da});
    innerB->receiveValue(1);
    EXPECT_EQ(db->siblingsHeld(), (QList<ControlSurfaceBindingDelegate*>{da, db}));
    // These delegates were given no parent, so the test frees them itself.
    delete da;
    delete db;
    delete dc;
}

TEST_F(BindingTest, TheControllerSwitchesBindingsOffWhileAWindowIsBlockedAndRebindsInstalledOnes)
{
    FakeDevice device;
    ControlSurfaceDefaultBindings defaults(nullptr, nullptr);
    FakeAssignment fader;
    auto* delegate = new FakeDelegate;
    auto* binding = new ControlSurfaceBinding(&fader, delegate);
    delegate->setParent(binding);
    defaults.rootGroup()->addBinding(binding);
    // Installed but not enabled: enabling is left to the controller made next, which connects the
    // binding and causes the first bind.
    binding->install();
    ControlSurfaceBindingsController controller(&device, &defaults, nullptr);
    ASSERT_TRUE(binding->isConnected());
    EXPECT_EQ(delegate->binds, 1);
    EXPECT_EQ(controller.allBindings(), QList<ControlSurfaceBinding*>{binding});

    ASSERT_TRUE(activate(project->windows().first()));
    {
        QDialog modal;
        // Set before show(), since Qt applies modality when the dialog is shown.
        modal.setModal(true);
        modal.show();
        ASSERT_EQ(WorkspaceWindowContext::instance()->blockedWindowCount(), 1);
        EXPECT_FALSE(binding->isConnected());
        // Rebinding re-installs without connecting while blocked.
        controller.rebindBindings();
        EXPECT_FALSE(binding->isConnected());
        EXPECT_TRUE(binding->isInstalled());
        modal.hide();
    }
    EXPECT_TRUE(binding->isConnected());
    // The second bind comes from unblocking alone; the rebind during the block added none.
    EXPECT_EQ(delegate->binds, 2);
    controller.rebindBindings();
    EXPECT_EQ(delegate->binds, 3);
    // One unbind when the dialog opened and one in the rebind just above.
    EXPECT_EQ(delegate->unbinds, 2);
}
