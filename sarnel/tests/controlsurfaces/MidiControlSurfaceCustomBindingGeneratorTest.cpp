// Learning a custom binding from a moved MIDI control while a control is selected in the
// binding overlay, and what a bindable knows of the custom bindings that drive it.
#include "BindableTestSupport.h"
#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/MidiControlSurfaceAssignment.h"
#include "MackieTestSupport.h"
#include "UndoStack.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A Mackie surface named "Desk" on the first fake unit, with a collection of the project,
// and a control selected in the overlays.
class LearningTest : public MackieUnitsTest
{
protected:
    // The base class must run first, because makeSurface needs its project and units. The bindable
    // is made once the surface exists and is selected last, so a learned message has a target from
    // then on.
    void SetUp() override
    {
        MackieUnitsTest::SetUp();
        desk = makeSurface("MackieControlSurface", QStringLiteral("Desk"), {units.first()});
        ASSERT_NE(desk, nullptr);
        generator = qobject_cast<MidiControlSurfaceCustomBindingGenerator*>(desk->generator());
        ASSERT_NE(generator, nullptr);
        control = std::make_unique<TestBindableControl>();
        bindable = std::make_unique<ControlSurfaceBindable>(control.get());
        selection()->setBindable(bindable.get());
    }

    // The selection belongs to a shared manager that outlives the test, so it is cleared before
    // its bindable is destroyed. The bindable goes before the control it points to, and both go
    // before the base class takes the surfaces down.
    void TearDown() override
    {
        selection()->setBindable(nullptr);
        bindable.reset();
        control.reset();
        MackieUnitsTest::TearDown();
    }

    static ControlSurfaceBindableSelection* selection()
    {
        return ControlSurfaceBindingViewManager::instance()->selection();
    }

    // The single custom binding's assignment, looking through a button.
    MidiControlSurfaceAssignment* learnedControl(bool* button = nullptr) const
    {
        // Gives null unless there is exactly one binding, so a non-null result also tells the
        // caller that no second one was added. In the null case the button flag is left as it was.
        const QList<ControlSurfaceCustomBinding*> bindings = bindable->customBindings();
        if (bindings.size() != 1)
            return nullptr;
        ControlSurfaceAssignment* assignment = bindings.first()->binding()->assignment();
        // A button binding wraps the MIDI assignment in another object. The cast gives null for a
        // plain one, which is then used directly.
        auto* wrapper = qobject_cast<ControlSurfaceButtonAssignment*>(assignment);
        if (button)
            *button = wrapper != nullptr;
        return qobject_cast<MidiControlSurfaceAssignment*>(wrapper ? wrapper->innerAssignment() : assignment);
    }

    ControlSurface* desk = nullptr;
    MidiControlSurfaceCustomBindingGenerator* generator = nullptr;
    // Declared before the bindable, which keeps a raw pointer to it: members are destroyed in
    // reverse order, so the control is still there when the bindable goes.
    std::unique_ptr<TestBindableControl> control;
    std::unique_ptr<ControlSurfaceBindable> bindable;
};

} // namespace

TEST_F(LearningTest, AMovedControlIsLearnedAsButtonPlainRelativeOrAbsolute)
{
    struct Case
    {
        QByteArray message;
        bool button;
        bool relative;
        const char* description;
    };
    // The value byte decides the kind. On the same note 0x7F makes a button and 0x40 a plain
    // control; on the same controller 0x41 makes a relative control and 0x01 a plain one.
    const Case cases[] = {
        {bytes({0x90, 0x30, 0x7F}), true, false, "Desk: [9030] (button)"},
        {bytes({0x90, 0x30, 0x40}), false, false, "Desk: [9030]"},
        {bytes({0xB0, 0x10, 0x41}), false, true, "Desk: [b010] (relative)"},
        {bytes({0xB0, 0x10, 0x01}), false, false, "Desk: [b010]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toHex().toStdString());
        // The spy must exist before the message is injected, since the binding is made later,
        // while wait runs the event loop.
        QSignalSpy changed(bindable.get(), &ControlSurfaceBindable::bindingsChanged);
        // Arriving at the unit's input, on the GUI thread after the input's batch.
        devices.inject(0, c.message);
        ASSERT_TRUE(changed.wait(1000));
        bool button = false;
        MidiControlSurfaceAssignment* learned = learnedControl(&button);
        ASSERT_NE(learned, nullptr);
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(learned->isRelative(), c.relative);
        EXPECT_EQ(learned->message(), c.message);
        EXPECT_EQ(learned->protocol(), units.first());
        EXPECT_EQ(bindable->bindingDescriptions(), QStringList{QString::fromLatin1(c.description)});
        EXPECT_TRUE(bindable->customBindings().first()->binding()->isInstalled());
        // Empties the mapping so that the next case, which may use the same note or controller, is
        // learned anew.
        bindable->clearMapping();
        EXPECT_FALSE(bindable->hasCustomBindings());
    }
}

TEST_F(LearningTest, ReleasesZerosAndNoSelectionLearnNothing)
{
    // The last byte decides: the pitch bend has 5 in its low data byte and still counts as zero.
    // learn is called directly here, so the result can be checked without waiting.
    for (const QByteArray& message : {bytes({0x90, 0x30, 0x00}), bytes({0xB0, 0x10, 0x00}), bytes({0xE0, 0x05, 0x00})})
        generator->learn(message, units.first());
    EXPECT_FALSE(bindable->hasCustomBindings());
    selection()->setBindable(nullptr);
    generator->learn(bytes({0x90, 0x30, 0x7F}), units.first());
    // With nothing selected there is no bindable to ask, so the check looks into the surface's own
    // collection.
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());
    // A control with nothing to bind gives no delegate.
    selection()->setBindable(bindable.get());
    control->bindable = false;
    generator->learn(bytes({0x90, 0x30, 0x7F}), units.first());
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());
}

TEST_F(LearningTest, TheSameControlIsLearnedOnceAndAnotherReplacesIt)
{
    generator->learn(bytes({0x90, 0x30, 0x7F}), units.first());
    ASSERT_EQ(bindable->customBindings().size(), 1);
    ControlSurfaceCustomBinding* first = bindable->customBindings().first();
    generator->learn(bytes({0x90, 0x30, 0x7F}), units.first());
    // Comparing the pointer shows that the existing binding was kept and not replaced by an equal
    // one; the delegate count confirms that no second delegate was made.
    EXPECT_EQ(bindable->customBindings(), QList<ControlSurfaceCustomBinding*>{first});
    EXPECT_EQ(control->delegatesMade, 1);

    generator->learn(bytes({0xB0, 0x10, 0x01}), units.first());
    // Starts as true so that the false expected below must have been written by learnedControl.
    bool button = true;
    MidiControlSurfaceAssignment* learned = learnedControl(&button);
    ASSERT_NE(learned, nullptr);
    EXPECT_FALSE(button);
    // The key joins the status byte and the control number, 0xB0 * 256 + 0x10 = 0xB010, and leaves
    // out the value byte.
    EXPECT_EQ(learned->key(), QVariant(0xB010u));
    EXPECT_EQ(desk->customBindingsObject()->customBindingSet().size(), 1);
    // Turned the other way the encoder is a relative control, which is another binding.
    generator->learn(bytes({0xB0, 0x10, 0x41}), units.first());
    learned = learnedControl();
    ASSERT_NE(learned, nullptr);
    EXPECT_TRUE(learned->isRelative());
}

TEST_F(LearningTest, ABindableListsTheBindingsOfEverySurfaceAndReportsTheirMessages)
{
    ControlSurface* second = makeSurface("MackieControlSurface", QStringLiteral("Side"), {units.last()});
    ASSERT_NE(second, nullptr);
    // Made once both surfaces run, as the overlay makes its bindables.
    ControlSurfaceBindable both(control.get());
    selection()->setBindable(&both);
    generator->learn(bytes({0xE0, 0x00, 0x40}), units.first());
    // Learning on the second surface leaves the first one's binding in place, so a new control
    // replaces just the binding of its own surface.
    qobject_cast<MidiControlSurfaceCustomBindingGenerator*>(second->generator())
        ->learn(bytes({0xB0, 0x11, 0x41}), units.last());
    // Must come before the messages injected below, which would otherwise be open to learning. It
    // also keeps the shared selection from pointing to a local object once the test ends.
    selection()->setBindable(nullptr);
    QStringList lines = both.bindingDescriptions();
    lines.sort();
    // The pitch bend is described by its status byte alone, because both of its data bytes are
    // value; the controller also shows its number. The lines are sorted so that the order of the
    // surfaces does not matter.
    EXPECT_EQ(lines, (QStringList{"Desk: [e0]", "Side: [b011] (relative)"}));
    ASSERT_EQ(both.customBindingsForProtocol(units.last()).size(), 1);
    EXPECT_EQ(ControlSurfaceBindable::surfaceForCustomBinding(both.customBindingsForProtocol(units.last()).first()),
              second);

    // A fader position and an encoder step both count as messages on the control.
    QSignalSpy messages(&both, &ControlSurfaceBindable::messageReceived);
    devices.inject(0, bytes({0xE0, 0x00, 0x20}));
    ASSERT_TRUE(messages.wait(1000));
    devices.inject(1, bytes({0xB0, 0x11, 0x02}));
    ASSERT_TRUE(messages.wait(1000));
    EXPECT_EQ(messages.count(), 2);

    // Another bindable of the same control finds both; another control's finds none.
    ControlSurfaceBindable again(control.get());
    EXPECT_EQ(again.customBindings().size(), 2);
    TestBindableControl other;
    ControlSurfaceBindable unrelated(&other);
    EXPECT_FALSE(unrelated.hasCustomBindings());
    // Clearing a bindable without bindings must not add a step to the undo stack, so the count is
    // taken just before.
    const int steps = project->dataSet()->undoStack()->count();
    unrelated.clearMapping();
    EXPECT_EQ(project->dataSet()->undoStack()->count(), steps);

    // Clearing through one bindable empties both surfaces' collections, and the other bindable of
    // the same control sees it at once.
    both.clearMapping();
    EXPECT_TRUE(desk->customBindingsObject()->customBindingSet().isEmpty());
    EXPECT_TRUE(second->customBindingsObject()->customBindingSet().isEmpty());
    EXPECT_FALSE(again.hasCustomBindings());
}
