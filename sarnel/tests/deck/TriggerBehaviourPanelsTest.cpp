// The trigger-behaviour panels of an instrument: delay type and quantization buttons, polyphony,
// and the autopitch modulator's dials; and the quantization tables the model and runtime share.
#include "DeckTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckItemHelpers.h"
#include "Deck/DialControl.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Model/Marker.h"
#include "Model/Module.h"
#include "Model/Quantization.h"
#include "Model/Runtime/RuntimeModule.h"
#include "Model/TimelineRuler.h"

namespace {

// Builds each trigger-behaviour panel for a model object, clicks its buttons through the scene and
// compares the stored values with what is lit, visible and laid out. Buttons are found by the
// property their group edits and by their id, which is the value they store, not by their text.
// The fixture's `show` has to run before a click, because clicks use scene positions. One test
// needs no panel and checks the quantization and time signature functions directly.
class TriggerBehaviourPanelsTest : public DeckTest
{
protected:
    // The context is set before the preferred width is read, and the pending events run before
    // returning so that the layout has settled. The scene takes the panel over, but the tests
    // delete it themselves at their end, which also removes it from the scene.
    void show(DeckPanel* panel)
    {
        scene->addItem(panel);
        panel->setContext(editorContext, ControlContext::SnapshotInDeck);
        panel->setPos(0, 0);
        panel->resize(panel->effectiveSizeHint(Qt::PreferredSize).width(), 300);
        QCoreApplication::processEvents();
    }
    // The button of the value among the groups bound to the property.
    SimpleButtonGraphicsWidget* buttonFor(DeckPanel* panel, const QByteArray& property, int value)
    {
        // A property may be spread over several groups, so the search goes on past a matching
        // group that lacks the value. Null means that no button offers it.
        for (ButtonGroupControl* control : itemsBelow<ButtonGroupControl>(panel)) {
            if (control->propertyAccessor()->propertyName() != property)
                continue;
            ButtonGroup* group = control->buttonGroup()->group();
            for (SimpleButtonGraphicsWidget* button : group->buttons()) {
                if (group->id(button) == value)
                    return button;
            }
        }
        return nullptr;
    }
    void click(QGraphicsWidget* item)
    {
        const QPointF centre = item->mapToScene(item->rect().center());
        press(centre);
        release(centre);
        // Lets the updates triggered by the click finish before the test reads the panel.
        QCoreApplication::processEvents();
    }
    // Collects the ids over all groups of the property, so two groups each keeping a button lit
    // would show up as two entries.
    QStringList litButtons(DeckPanel* panel, const QByteArray& property)
    {
        QStringList lit;
        for (ButtonGroupControl* control : itemsBelow<ButtonGroupControl>(panel)) {
            if (control->propertyAccessor()->propertyName() != property)
                continue;
            ButtonGroup* group = control->buttonGroup()->group();
            for (SimpleButtonGraphicsWidget* button : group->buttons()) {
                if (button->isChecked())
                    lit << QString::number(group->id(button));
            }
        }
        return lit;
    }
};

TEST_F(TriggerBehaviourPanelsTest, TheDelayTypeShowsOneSectionAndTheHiddenOneTakesNoHeight)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    sound->setDelayType(Module::Tempo);
    auto* panel = new DelayAndQuantizationDeckWidget(sound);
    show(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Delay & Quantization"));
    EXPECT_TRUE(panel->quantizationSection()->isVisible());
    EXPECT_FALSE(panel->delaySection()->isVisible());
    // Being invisible is not enough: a hidden section must also ask for no height, or it would
    // leave a gap.
    EXPECT_EQ(panel->delaySection()->preferredHeight(), 0);

    const int steps = undoStack()->count();
    click(buttonFor(panel, "delayType", Module::Time));
    EXPECT_EQ(sound->delayType(), int(Module::Time));
    // The click must make exactly one undo step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_TRUE(panel->delaySection()->isVisible());
    EXPECT_FALSE(panel->quantizationSection()->isVisible());
    EXPECT_EQ(panel->quantizationSection()->preferredHeight(), 0);

    // The undo changes only the model; the panel has to swap the sections back and give the shown
    // one its height again.
    undoStack()->undo();
    EXPECT_TRUE(panel->quantizationSection()->isVisible());
    EXPECT_GT(panel->quantizationSection()->effectiveSizeHint(Qt::PreferredSize).height(), 0);
    delete panel;
}

TEST_F(TriggerBehaviourPanelsTest, TheBarButtonsStoreTheirIntervalAndOnlyItsButtonIsLit)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    sound->setDelayType(Module::Tempo);
    auto* panel = new DelayAndQuantizationDeckWidget(sound);
    show(panel);
    EXPECT_EQ(litButtons(panel, "quantizationInterval"), QStringList{"0"}) << "Off lights only its own button";
    // The ids follow the interval list, not the number on the button: the button reading "1"
    // stores 2 and the one reading "2" stores 1.
    const struct
    {
        int pressed;
        int stored;
    } cases[] = {
        {2, 2}, // the button "1"
        {1, 1}, // the button "2"
        {12, 12},
        {4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        SimpleButtonGraphicsWidget* button = buttonFor(panel, "quantizationInterval", c.pressed);
        // `click` uses the item without a check, so a missing button has to stop the test here.
        ASSERT_NE(button, nullptr);
        click(button);
        EXPECT_EQ(sound->intPropertyValue("quantizationInterval"), c.stored);
        // Exactly one entry is expected, so the button pressed in the round before must have gone
        // dark, whichever group it sits in.
        EXPECT_EQ(litButtons(panel, "quantizationInterval"), QStringList{QString::number(c.stored)});
    }
    // The texts on the two lowest bar buttons, read from where they sit: "1" is right of "2".
    SimpleButtonGraphicsWidget* one = buttonFor(panel, "quantizationInterval", 2);
    SimpleButtonGraphicsWidget* two = buttonFor(panel, "quantizationInterval", 1);
    EXPECT_GT(one->scenePos().x(), two->scenePos().x());
    delete panel;
}

TEST_F(TriggerBehaviourPanelsTest, QuantizationTablesOfTheModelAndTheRuntime)
{
    EXPECT_EQ(quantizationIntervalNames().value(1), QStringLiteral("Two Bars"));
    EXPECT_EQ(quantizationIntervalNames().value(2), QStringLiteral("One Bar"));
    // Compares addresses, not contents: the model must hand out the same list object, so the two
    // cannot drift apart.
    EXPECT_EQ(&Module::quantizationIntervalNames(), &quantizationIntervalNames()) << "one list";
    // Unit 1 counts whole bars and unit 2 counts eighths: interval 1 is two bars, and interval 4
    // is three eighths, labelled "3/8". Interval 0 is off with unit 0, and values outside the
    // list, 13 and -1, give the same result as off.
    const struct
    {
        int interval;
        int unit;
        int multiplier;
        const char* label;
    } cases[] = {
        {0, 0, 0, "1"}, {1, 1, 2, "2"}, {2, 1, 1, "1"}, {3, 2, 4, "1/2"}, {4, 2, 3, "3/8"}, {5, 2, 2, "1/4"},
        {6, 2, 1, "1/8"}, {7, 1, 3, "3"}, {12, 1, 8, "8"}, {13, 0, 0, "1"}, {-1, 0, 0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        EXPECT_EQ(runtimeQuantization(c.interval), qMakePair(c.unit, c.multiplier));
        EXPECT_EQ(RuntimeModule::quantizationForInterval(c.interval), qMakePair(c.unit, c.multiplier));
        EXPECT_EQ(quantizationIntervalLabel(c.interval), QString::fromLatin1(c.label));
    }
    // Lengths are in beats of the time signature: three eighths are 3 beats in 6/8, where the beat
    // is an eighth, while one eighth in 4/4 is half a beat.
    EXPECT_EQ(quantizationLengthInBeats(4, 6, 8), 3.0) << "dotted quarter in 6/8";
    EXPECT_EQ(quantizationLengthInBeats(2, 6, 8), 6.0) << "one bar in 6/8";
    EXPECT_EQ(quantizationLengthInBeats(6, 4, 4), 0.5) << "eighth in 4/4";
    // Two bars of 3/4 make 2 x 3 = 6 beats.
    EXPECT_EQ(TimelineRuler::quantizationBeats(1, 3, 4), 6.0);
    // The beat unit drops to the nearest power of two not above it, held between 1 and 16: 15
    // gives 8, 32 gives 16 and 0 gives 1.
    const QList<QPair<int, int>> snaps{{3, 2}, {5, 4}, {12, 8}, {32, 16}, {1, 1}, {0, 1}, {4, 4}, {15, 8}, {16, 16}};
    for (const auto& s : snaps)
        EXPECT_EQ(snapBeatUnit(s.first), s.second) << s.first;
    // Beats per bar are held between 1 and 99.
    EXPECT_EQ(clampBeatsPerBar(0), 1);
    EXPECT_EQ(clampBeatsPerBar(150), 99);
    EXPECT_EQ(clampBeatsPerBar(7), 7);
    // Both rules at once: 0 beats rise to 1 and the unit 12 drops to 8.
    EXPECT_EQ(TempoMarker::validTimeSignature(0, 12), qMakePair(1, 8));
}

TEST_F(TriggerBehaviourPanelsTest, PolyphonyOffersOldestAndNoneOnly)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    // Starts from a stored value the panel offers no button for; it must light nothing instead of
    // marking a wrong choice.
    sound->setVoiceStealing(1);
    auto* panel = new PolyphonyPanel(sound);
    show(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Polyphony"));
    EXPECT_EQ(buttonFor(panel, "voiceStealing", 1), nullptr);
    EXPECT_TRUE(litButtons(panel, "voiceStealing").isEmpty()) << "Quietest has no button";
    click(buttonFor(panel, "voiceStealing", 3));
    EXPECT_EQ(sound->intPropertyValue("voiceStealing"), 3);
    click(buttonFor(panel, "voiceStealing", 0));
    EXPECT_EQ(sound->intPropertyValue("voiceStealing"), 0);
    QList<DeckDialControl*> dials = itemsBelow<DeckDialControl>(panel);
    ASSERT_EQ(dials.size(), 1);
    // The only dial left is the one for the voice limit.
    EXPECT_EQ(dials.first()->propertyAccessor()->propertyName(), QByteArray("maxVoices"));
    delete panel;
}

TEST_F(TriggerBehaviourPanelsTest, TheAutopitchDialsSitWithEqualRoomAroundThem)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    auto* modulator = project->make<ManagedObject>("AutopitchModulator");
    ASSERT_NE(modulator, nullptr);
    auto* panel = new AutopitchModulatorPanel(modulator);
    show(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Autopitch"));
    EXPECT_EQ(panel->modulator(), modulator);
    // Two heights show that the spacing is worked out from the panel's size. If the dials keep
    // their height, the extra 82 is shared by three gaps, about 27 each.
    for (double height : {178.0, 260.0}) {
        panel->resize(panel->size().width(), height);
        QCoreApplication::processEvents();
        QList<DeckDialControl*> dials = itemsBelow<DeckDialControl>(panel);
        ASSERT_EQ(dials.size(), 2);
        const QRectF root = dials.at(0)->geometry();
        const QRectF pitch = dials.at(1)->geometry();
        EXPECT_EQ(dials.at(0)->propertyAccessor()->propertyName(), QByteArray("root"));
        EXPECT_EQ(dials.at(1)->propertyAccessor()->propertyName(), QByteArray("pitchAtMinimum"));
        // The outer gaps are measured from an inset of 6 at the top and bottom edge; the middle
        // gap runs from one dial to the next.
        const double above = root.top() - 6;
        const double between = pitch.top() - root.bottom();
        const double below = height - 6 - pitch.bottom();
        // A tolerance of 1 leaves room for rounding in the layout.
        EXPECT_NEAR(above, between, 1.0) << height;
        EXPECT_NEAR(between, below, 1.0) << height;
    }
    delete panel;
}

} // namespace
