/*
 * Checks the edit state by itself, without a device: modifier keys held on several controls at
 * once, and named flags. A modifier counts as held until as many releases as presses have come,
 * and its signal marks the changes between held and free. Flags are made through the state, which
 * also stays their parent.
 */
#include "ControlSurfaces/ControlSurfaceEditState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(EditStateTest, ModifierPressesAreCountedAcrossControls)
{
    ControlSurfaceEditState state;
    QSignalSpy spy(&state, &ControlSurfaceEditState::modifierPressed);
    struct Step
    {
        bool pressed;
        bool held;
        int emitted;
        bool lastReported;
    };
    // Two presses, two releases, then a stray release that is reported again.
    for (const Step& step : {Step{true, true, 1, true}, Step{true, true, 1, true}, Step{false, true, 1, true},
                             Step{false, false, 2, false}, Step{false, false, 3, false}}) {
        // The count runs 1, 2, 1, 0: the first press and the last release signal, the two steps
        // between stay silent.
        state.setModifierPressed(ControlSurfaceEditState::ModifierControl, step.pressed);
        EXPECT_EQ(state.isModifierPressed(ControlSurfaceEditState::ModifierControl), step.held);
        ASSERT_EQ(spy.count(), step.emitted);
        EXPECT_EQ(spy.last().at(1).toBool(), step.lastReported);
    }
    EXPECT_FALSE(state.isModifierPressed(ControlSurfaceEditState::ModifierShift));
    state.setModifierPressed(ControlSurfaceEditState::ModifierControl, true);
    // One press is enough to signal again, so the stray release did not push the count below zero.
    EXPECT_EQ(spy.count(), 4);
}

TEST(EditStateTest, FlagsAreFiledByNameAndReadableAsChecked)
{
    ControlSurfaceEditState state;
    EXPECT_EQ(state.valueTextLength, 6);
    EXPECT_EQ(state.coarseStepCount, 400);
    EXPECT_EQ(state.fineStepCount, 2000);
    EXPECT_EQ(state.ticksPerStep, 20);
    EditStateFlag* flip = state.createFlag(QStringLiteral("Flip"));
    EXPECT_EQ(state.flag(QStringLiteral("Flip")), flip);
    QSignalSpy changed(flip, &EditStateFlag::checkedChanged);
    flip->setProperty("checked", true);
    flip->setChecked(true);
    // Both writes signal, although the second changes nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(flip->property("checked").toBool());
    // A second flag under the name replaces the first in the table; the first lives on.
    EditStateFlag* again = state.createFlag(QStringLiteral("Flip"));
    EXPECT_EQ(state.flag(QStringLiteral("Flip")), again);
    // As a child of the state, the replaced flag is deleted with it.
    EXPECT_EQ(flip->parent(), &state);
}
