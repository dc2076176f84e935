/*
 * Checks the device side of control surfaces on a fake device: assignments made on demand and then
 * kept, the order of steps in a reconnect, the limits of bank offsets, and the exchange of
 * bindings by a flip flag. The tests share nothing; each builds its own device or edit state.
 * Signals are caught with spies or lambdas, so that both their number and the moment they come can
 * be checked. In the flip test the flag lives in the device's edit state, and a separate edit
 * object turns each write of it into a swap of assignments.
 */
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "SurfaceTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ControlSurfaceControlId;

TEST(DeviceTest, AssignmentsAreMadeOnceAndMissingControlsShareOneNullAssignment)
{
    FakeDevice device(8);
    // These two controls are absent from the device. Asking for them still yields an object, of
    // the null kind, so a caller gets no null pointer.
    device.missing = {Signal, Play};
    ControlSurfaceAssignment* save = device.assignment(Save);
    EXPECT_EQ(device.assignment(Save), save);
    EXPECT_EQ(save->parent(), &device);
    EXPECT_EQ(save->key(), QVariant(int(Save)));

    ControlSurfaceAssignment* play = device.assignment(Play);
    ASSERT_NE(play, nullptr);
    EXPECT_NE(qobject_cast<NullControlSurfaceAssignment*>(play), nullptr);
    EXPECT_EQ(device.assignment(Play), play);

    // findStripAssignment() only looks up and gives null for what was never asked for;
    // stripAssignment() creates the entry on first use.
    EXPECT_EQ(device.findStripAssignment(Fader, 3), nullptr);
    ControlSurfaceAssignment* fader = device.stripAssignment(Fader, 3);
    EXPECT_EQ(device.findStripAssignment(Fader, 3), fader);
    EXPECT_EQ(device.stripAssignment(Fader, 3), fader);
    EXPECT_NE(device.stripAssignment(Fader, 4), fader);
    EXPECT_NE(qobject_cast<NullControlSurfaceAssignment*>(device.stripAssignment(Signal, 0)), nullptr);
    // Save and the faders of strips 3 and 4. Repeated requests and the missing controls add
    // nothing to the count.
    EXPECT_EQ(device.made, 3);
}

TEST(DeviceTest, ReconnectShowsTheDisplaysAgainThenAsksForARebind)
{
    FakeDevice device;
    int resendsAtRebind = -1;
    QObject::connect(&device, &ControlSurfaceDevice::rebindRequired, [&] { resendsAtRebind = device.resends; });
    device.reconnect();
    // The value is copied while the signal is being sent: 1 means the resend was already done, -1
    // would mean no signal came.
    EXPECT_EQ(resendsAtRebind, 1);
    const ControlSurfaceEditState& state = *device.editState();
    EXPECT_EQ(state.stripCount, 0);
    EXPECT_EQ(state.valueTextLength, 6);
    EXPECT_EQ(state.coarseStepCount, 400);
    EXPECT_EQ(state.fineStepCount, 2000);
    EXPECT_EQ(state.ticksPerStep, 20);
    EXPECT_TRUE(device.startsWithMeteringDisabled());
}

TEST(DeviceTest, OffsetsClampToTheLastFullPageOnlyWhenAsked)
{
    ControlSurfaceEditState state;
    EditStateObjectOffset* bank = state.createOffset(QStringLiteral("bank"), 8, true);
    EditStateObjectOffset* free = state.createOffset(QStringLiteral("free"), 8, false);
    EXPECT_EQ(state.offset(QStringLiteral("bank")), bank);
    QSignalSpy changed(bank, &LinkGroupOffset::offsetChanged);
    struct Case
    {
        int count;
        int expected;
    };
    // With pages of 8, 20 objects allow a last offset of 20 - 8 = 12; for 5 objects the difference
    // is negative and the offset stops at 0. The unclamped one keeps 18, past both counts.
    for (const Case& c : {Case{20, 12}, Case{5, 0}}) {
        bank->setOffset(18);
        free->setOffset(18);
        bank->setObjectCount(c.count);
        free->setObjectCount(c.count);
        EXPECT_EQ(bank->offset(), c.expected) << c.count;
        EXPECT_EQ(free->offset(), 18) << c.count;
    }
    // Only setOffset signals, also with an unchanged value.
    EXPECT_EQ(changed.count(), 2);
    bank->setOffset(0);
    bank->setOffset(0);
    EXPECT_EQ(changed.count(), 4);
    LinkGroupOffset constant;
    constant.setObjectCount(30);
    EXPECT_EQ(constant.offset(), 0);
}

TEST(DeviceTest, EachWriteOfTheFlipFlagSwapsFaderAndPotBindingsOfEveryStrip)
{
    FakeDevice device(2);
    // Bindings of the test's own, without the built-in layout.
    ControlSurfaceDefaultBindings defaults(nullptr, nullptr);
    ControlSurfaceEditState& state = *device.editState();
    EditStateFlag* flip = state.createFlag(QStringLiteral("stripsFlip"));
    ControlSurfaceFlipEdit edit(flip, &defaults, &device);
    // Each strip has a pot, a fader, their buttons and the pot's reference; the fader's
    // reference is never made, so that pair swaps nothing.
    QList<ControlSurfaceBinding*> bindings;
    QList<ControlSurfaceAssignment*> before;
    for (int strip = 0; strip < 2; ++strip) {
        // The order of this list fixes the places used below: within a strip, pot is 0, fader 1,
        // their buttons 2 and 3, the reference 4.
        for (int id : {Pot, Fader, PotButton, FaderButton, PotReference}) {
            ControlSurfaceAssignment* assignment = device.stripAssignment(id, strip);
            auto* binding = new ControlSurfaceBinding(assignment, new NullBindingDelegate);
            defaults.rootGroup()->addBinding(binding);
            bindings.append(binding);
            before.append(assignment);
        }
    }
    auto assignments = [&] {
        QList<ControlSurfaceAssignment*> now;
        for (ControlSurfaceBinding* binding : bindings)
            now.append(binding->assignment());
        return now;
    };

    flip->setChecked(true);
    for (int strip = 0; strip < 2; ++strip) {
        // Five bindings per strip, so strip 1 starts at index 5.
        const int at = strip * 5;
        EXPECT_EQ(bindings[at]->assignment(), device.stripAssignment(Fader, strip));
        EXPECT_EQ(bindings[at + 1]->assignment(), device.stripAssignment(Pot, strip));
        EXPECT_EQ(bindings[at + 2]->assignment(), device.stripAssignment(FaderButton, strip));
        EXPECT_EQ(bindings[at + 3]->assignment(), device.stripAssignment(PotButton, strip));
        EXPECT_EQ(bindings[at + 4]->assignment(), before[at + 4]);
    }
    // Writing the same value flips back.
    flip->setProperty("checked", true);
    // The swap hangs on the write and not on the value: two writes of true cancel out and each
    // binding is back on its first assignment.
    EXPECT_EQ(assignments(), before);
    // The delegates were created by this test without a parent, so it deletes them itself.
    for (ControlSurfaceBinding* binding : bindings)
        delete binding->delegate();
}
