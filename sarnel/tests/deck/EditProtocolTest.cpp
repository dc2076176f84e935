// The edit protocol of property controls driven by mouse input on a dial bound to a bus volume:
// one undo step per gesture, resets, modulator texts, scoping into the snapshot and the
// modulation ring.
#include "DeckTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "LinearCurveStrategy.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/RandomizerModulator.h"
#include "Model/MixerMaster.h"
#include "Model/Sound.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

// A dial control of the plainest kind: the dial's gestures go to the edit protocol.
class TestDialControl : public SinglePropertyControlGraphicsWidget
{
public:
    // Wires the dial to the protocol: a press begins the gesture, the values that follow are
    // applied within it, a double click resets and the ring edits the modulation. The dial is a
    // child item of the control and is deleted with it.
    TestDialControl(float minimum, float maximum)
        : dial(new DialGraphicsWidget(QColor(250, 217, 71), this))
    {
        dial->setGeometry(QRectF(0, 0, 60, 60));
        dial->setReadOnly(false);
        dial->setCurveStrategy(std::make_shared<LinearCurveStrategy>(minimum, maximum));
        QObject::connect(dial, &DialGraphicsWidget::mousePressed, this, &TestDialControl::beginValueChange);
        QObject::connect(dial, &DialGraphicsWidget::valueChanged, this, [this](float value) { applyValueChange(value); });
        QObject::connect(dial, &DialGraphicsWidget::doubleClicked, this, &TestDialControl::resetValue);
        QObject::connect(dial, &DialGraphicsWidget::modulationPercentageEdited, this,
            &TestDialControl::applyModulationChange);
    }

    void updateControlValue(const QVariant& value) override
    {
        // The way back from the property to the dial. An invalid value would convert to 0, which
        // lies inside a range such as -80 to 10, so the dial keeps its last value instead.
        if (value.isValid())
            dial->setValue(value.toFloat());
    }
    void updateControlForScopeChanged(bool scopedIn) override { dial->setInScope(scopedIn); }

    DialGraphicsWidget* dial;
};

// The tests watch an edit in three places: the property on the bus, the value on the dial and the
// steps on the undo stack. The control's range of -80 to 10 sets the numbers they expect, 90 dB
// over 200 pixels or 0.45 dB a pixel.
class EditProtocolTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        control = new TestDialControl(-80.0f, 10.0f);
        control->setGeometry(QRectF(100, 100, 60, 60));
        scene->addItem(control);
        control->setContext(editorContext, ControlContext::SnapshotInView);
        // The cast gives access to scoping, curves and modulators, which the tests query directly.
        volume = qobject_cast<AutomatablePropertyAccessor*>(bus->createPropertyAccessor("volume", nullptr));
        ASSERT_NE(volume, nullptr);
        control->setPropertyAccessor(volume);
    }

    float busVolume() const { return bus->floatPropertyValue("volume"); }
    // Names the last step that is done, not one that was undone. With nothing done the index is 0
    // and the text is empty.
    QString topText() const { return undoStack()->text(undoStack()->index() - 1); }

    // The middle of the dial, which covers 100 to 160 both ways.
    const QPointF centre { 130, 130 };
    TestDialControl* control = nullptr;
    AutomatablePropertyAccessor* volume = nullptr;
};

TEST_F(EditProtocolTest, ADragIsOneStepThatUndoRevertsAndASecondDragIsAnother)
{
    ASSERT_EQ(volume->displayName(), QStringLiteral("Volume"));
    // Starts at the bottom of the range so that the drag can cross all of it. The steps are
    // counted only afterwards, which leaves this edit out.
    control->applyValueChange(-80.0f);
    ASSERT_FLOAT_EQ(busVolume(), -80.0f);
    const int before = undoStack()->count();

    // 20 moves of 10 pixels: 20 values of 4.5 dB each.
    QSignalSpy values(control->dial, &DialGraphicsWidget::valueChanged);
    drag(centre, 200);
    EXPECT_EQ(values.count(), 20);
    EXPECT_FLOAT_EQ(busVolume(), 10.0f);
    // All 20 values belong to the gesture that the press began, so they share one step and its
    // undo returns to the value before the press.
    EXPECT_EQ(undoStack()->count(), before + 1);
    EXPECT_EQ(topText(), QStringLiteral("Set Volume"));
    undoStack()->undo();
    EXPECT_FLOAT_EQ(busVolume(), -80.0f);
    EXPECT_FLOAT_EQ(control->dial->value(), -80.0f) << "the control follows the property";
    undoStack()->redo();
    EXPECT_FLOAT_EQ(busVolume(), 10.0f);

    drag(centre, -100);
    // 100 pixels down are 45 dB less: 10 - 45 = -35.
    EXPECT_FLOAT_EQ(busVolume(), -35.0f);
    EXPECT_EQ(undoStack()->count(), before + 2);
    undoStack()->undo();
    EXPECT_FLOAT_EQ(busVolume(), 10.0f);

    // A double click resets to the default as a step of its own.
    doubleClick(centre);
    EXPECT_FLOAT_EQ(busVolume(), 0.0f);
    EXPECT_EQ(topText(), QStringLiteral("Reset Volume"));
    undoStack()->undo();
    EXPECT_FLOAT_EQ(busVolume(), 10.0f);
}

TEST_F(EditProtocolTest, BindingTheBoundAccessorAgainKeepsIt)
{
    // A QPointer turns null when its object is deleted, so it shows whether the control destroyed
    // the accessor it was just given.
    QPointer<PropertyAccessor> kept(volume);
    control->setPropertyAccessor(volume);
    ASSERT_FALSE(kept.isNull());
    // Checks that the binding still works in both directions, to the bus and back to the dial.
    control->applyValueChange(-20.0f);
    EXPECT_FLOAT_EQ(busVolume(), -20.0f);
    EXPECT_FLOAT_EQ(control->dial->value(), -20.0f);
}

TEST_F(EditProtocolTest, UnboundControlsIgnoreEdits)
{
    control->setPropertyAccessor(nullptr);
    const int before = undoStack()->count();
    // The dial may still send its signals, but without an accessor they must neither change the
    // bus nor add a step.
    drag(centre, 50);
    control->resetValue();
    control->applyModulationChange(50.0f);
    EXPECT_EQ(undoStack()->count(), before);
    EXPECT_FLOAT_EQ(busVolume(), 0.0f);
}

TEST_F(EditProtocolTest, EditingOutsideTheSnapshotScopesInFirstInTheSameGesture)
{
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_NE(mixer, nullptr);
    // Snapshots hold the properties of the project mixer's strips.
    volume = qobject_cast<AutomatablePropertyAccessor*>(mixer->masterBus()->createPropertyAccessor("volume", nullptr));
    ASSERT_NE(volume, nullptr);
    control->setPropertyAccessor(volume);
    // Set after the binding, so the control has to notice the change of snapshot by itself.
    editorContext->setSnapshotInView(snapshot);
    ASSERT_FALSE(volume->isScopedIn()) << "the new snapshot holds no bus volume";
    EXPECT_FALSE(control->dial->isInScope());
    const int before = undoStack()->count();
    drag(centre, 40);
    EXPECT_TRUE(volume->isScopedIn());
    EXPECT_TRUE(control->dial->isInScope());
    ASSERT_EQ(undoStack()->count(), before + 1);
    // The gesture's step starts with the scope-in.
    EXPECT_EQ(topText(), QStringLiteral("Scope In Volume"));
    // One undo takes back the whole gesture, including the scope-in.
    undoStack()->undo();
    EXPECT_FALSE(volume->isScopedIn());
}

TEST_F(EditProtocolTest, ModulatorPropertiesNameTheirSteps)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    RandomizerModulator* randomizer = nullptr;
    {
        // The block ends the macro before the edits below, which thus become steps of their own.
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        ASSERT_NE(randomizer, nullptr);
        randomizer->attachTo(sound, QStringLiteral("volume"));
    }
    // Stands outside the scene and gets no mouse input; the protocol's methods are called
    // directly.
    TestDialControl amount(0.0f, 80.0f);
    amount.setContext(editorContext);
    amount.setPropertyAccessor(randomizer->createPropertyAccessor("amount", nullptr));
    amount.applyValueChange(30.0f);
    // The step is named after the modulator as such, not after its property.
    EXPECT_EQ(topText(), QStringLiteral("Set Modulator"));
    EXPECT_FLOAT_EQ(randomizer->amount(), 30.0f);
    amount.resetValue();
    EXPECT_EQ(topText(), QStringLiteral("Reset Modulator"));
}

TEST_F(EditProtocolTest, EditingAPropertyDrivenByACurveMovesTheCurve)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    AutomationCurve* curve = nullptr;
    QList<AutomationPoint*> points;
    {
        UndoMacroScope edit(QStringLiteral("Automate"));
        AutomationTrack* track = sound->createAutomationTrack(QStringLiteral("volume"));
        ASSERT_NE(track, nullptr);
        curve = project->make<AutomationCurve>("AutomationCurve");
        // The sound's parameter is the curve's axis, so the points below lie at 0 and 4 on it,
        // with volumes of -20 and -10.
        curve->setParameterAndAutomationTrack(sound->parameter(), track);
        for (const auto& spec : {std::make_pair(0.0, -20.0f), std::make_pair(4.0, -10.0f)}) {
            auto* point = project->make<AutomationPoint>("AutomationPoint");
            point->setPosition(spec.first);
            point->setValue(spec.second);
            curve->addAutomationPoint(point);
            points << point;
        }
    }
    // Hides the fixture's member of the same name, which belongs to the bus.
    auto* volume = qobject_cast<AutomatablePropertyAccessor*>(sound->createPropertyAccessor("volume", nullptr));
    control->setPropertyAccessor(volume);
    // Without a curve the drag would simply set the volume and the test would prove nothing.
    ASSERT_TRUE(volume->hasAutomationCurves());
    const float first = points.at(0)->value();
    const int before = undoStack()->count();
    // 40 pixels down are 18 dB on this dial. The check below asks only for the direction, not for
    // the amount.
    drag(centre, -40);
    EXPECT_EQ(undoStack()->count(), before + 1);
    EXPECT_EQ(topText(), QStringLiteral("Move Automation Curve"));
    EXPECT_LT(points.at(0)->value(), first) << "the drag down lowers the curve";
    undoStack()->undo();
    EXPECT_FLOAT_EQ(points.at(0)->value(), first);
}

TEST_F(EditProtocolTest, TheRingLeavesPropertiesThatTakeNoModulatorsAlone)
{
    // A modulator's own amount takes no modulators of its own.
    RandomizerModulator* randomizer = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        ASSERT_NE(randomizer, nullptr);
        // Gives the bus volume one modulator, the number that the last line expects to find
        // unchanged.
        randomizer->attachTo(bus, QStringLiteral("volume"));
    }
    auto* amount = qobject_cast<AutomatablePropertyAccessor*>(randomizer->createPropertyAccessor("amount", nullptr));
    ASSERT_NE(amount, nullptr);
    control->setPropertyAccessor(amount);
    ASSERT_FALSE(amount->isModulatable());
    const int before = undoStack()->count();
    // With Alt the drag is meant for the modulation ring, not for the value.
    drag(centre, 100, Qt::AltModifier);
    // Calls the protocol directly as well, so the refusal is checked even if the dial sent
    // nothing.
    control->applyModulationChange(50.0f);
    EXPECT_EQ(undoStack()->count(), before);
    EXPECT_TRUE(amount->modulators().isEmpty());
    EXPECT_EQ(bus->modulatorsForProperty(QStringLiteral("volume")).size(), 1);
}

} // namespace
