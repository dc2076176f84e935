/*
 * Checks Mackie control surface devices at the level of MIDI bytes, on one unit or on two joined
 * into a single surface. Strips are numbered through the units, eight to each, while the bytes
 * count from the start of their own unit, so most checks name both a unit and a message. Output is
 * compared from a position noted before the action, because what a unit has written keeps adding
 * up. Input is injected on a unit and arrives later, so those tests wait for a signal before they
 * look. The last tests cover rebinding, the values that differ between devices, and the settings
 * panel.
 */
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/MackieControlSurfaceDevice.h"
#include "ControlSurfaces/MidiPortComboBox.h"
#include "ControlSurfaces/MidiPorts.h"
#include "MackieTestSupport.h"
#include "Workspace/FlashingTimer.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ControlSurfaceControlId;

namespace {

using MackieDeviceTest = MackieUnitsTest;

} // namespace

TEST_F(MackieDeviceTest, ControlsSendOnTheUnitOfTheirStrip)
{
    MackieExtendedControlSurfaceDevice device(units);
    EXPECT_EQ(device.editState()->stripCount, 16);
    MackieControlSurfaceDevice single({units.first()});
    struct Case
    {
        ControlSurfaceDevice* device;
        int id;
        int strip; // -1: a device-wide control
        QVariant value;
        int unit;
        QByteArray sent;
    };
    // Strip 11 is the fourth strip of unit 1, and Solo notes start at 0x08, so it sends 0x0B
    // there. Mute starts at 0x10 and Select at 0x18, which gives 0x13 for strip 3 and 0x1F for
    // strip 15. The master fader is on the last unit, Save and ProfilerWindow on the first.
    const Case cases[] = {
        {&device, Solo, 11, true, 1, bytes({0x90, 0x0B, 0x7F})},
        {&device, Solo, 11, false, 1, bytes({0x90, 0x0B, 0x00})},
        {&device, Mute, 3, true, 0, bytes({0x90, 0x13, 0x7F})},
        {&device, Select, 15, true, 1, bytes({0x90, 0x1F, 0x7F})},
        {&device, Fader, 2, 0.0f, 0, bytes({0xE2, 0x00, 0x00})},
        {&device, MasterFader, -1, 0.0f, 1, bytes({0xE8, 0x00, 0x00})},
        {&single, MasterFader, -1, 0.0f, 0, bytes({0xE8, 0x00, 0x00})},
        {&device, Save, -1, true, 0, bytes({0x90, 0x50, 0x7F})},
        {&device, ProfilerWindow, -1, true, 0, bytes({0x90, 0x3B, 0x7F})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("id %1 strip %2").arg(c.id).arg(c.strip).toStdString());
        ControlSurfaceAssignment* assignment
            = c.strip < 0 ? c.device->assignment(c.id) : c.device->stripAssignment(c.id, c.strip);
        // A control the device lacks yields a null assignment object, not a null pointer, so the
        // type has to be tested before the bytes mean anything.
        ASSERT_EQ(qobject_cast<NullControlSurfaceAssignment*>(assignment), nullptr);
        EXPECT_EQ(assignment->protocol(), units.at(c.unit));
        // Earlier cases wrote to the same unit, so only the bytes after this point belong to this
        // one.
        const int before = devices.written(c.unit).size();
        assignment->setValue(c.value);
        EXPECT_TRUE(wroteNext(c.unit, before, c.sent)) << devices.written(c.unit).mid(before).toHex().constData();
    }
    for (int missing : {int(FaderButton), int(FaderReference), 70})
        EXPECT_NE(qobject_cast<NullControlSurfaceAssignment*>(device.stripAssignment(missing, 0)), nullptr);
    EXPECT_TRUE(device.assignment(JogWheel)->isRelative());
    EXPECT_TRUE(device.stripAssignment(Pot, 9)->isRelative());
}

TEST_F(MackieDeviceTest, PressesArriveFromTheUnitOfTheirStripAndATouchedFaderStopsFollowing)
{
    MackieExtendedControlSurfaceDevice device(units);
    ControlSurfaceAssignment* solo = device.stripAssignment(Solo, 11);
    QSignalSpy pressed(solo, &ControlSurfaceAssignment::valueChanged);
    // The same bytes on unit 0 mean strip 3 and must not reach this assignment; only those from
    // unit 1 may.
    devices.inject(0, bytes({0x90, 0x0B, 0x7F}));
    devices.inject(1, bytes({0x90, 0x0B, 0x7F}));
    ASSERT_TRUE(pressed.wait(1000));
    // Gives a press wrongly taken from unit 0 time to arrive, which counting at once could miss.
    QTest::qWait(60);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.first().first(), QVariant(true));

    ControlSurfaceAssignment* touch = device.stripAssignment(FaderTouch, 2);
    // The test has not requested this fader itself, so the lookup must find one that already
    // exists.
    ControlSurfaceAssignment* fader = device.findStripAssignment(Fader, 2);
    ASSERT_NE(fader, nullptr);
    QSignalSpy touched(touch, &ControlSurfaceAssignment::valueChanged);
    // Touch notes start at 0x68, so 0x6A is fader 2. Output is off while the fader is held, so
    // that the motor does not work against the hand, and returns on release.
    devices.inject(0, bytes({0x90, 0x6A, 0x7F}));
    ASSERT_TRUE(touched.wait(1000));
    EXPECT_FALSE(fader->isOutputEnabled());
    devices.inject(0, bytes({0x90, 0x6A, 0x00}));
    ASSERT_TRUE(touched.wait(1000));
    EXPECT_TRUE(fader->isOutputEnabled());
}

TEST_F(MackieDeviceTest, LightsGivenTrueBlinkWithTheFlashingTimerAndAnythingElseTurnsThemOff)
{
    MackieControlSurfaceDevice device({units.first()});
    auto* rude = qobject_cast<MackieMidiAssignment*>(device.assignment(RudeSolo));
    ASSERT_NE(rude, nullptr);
    // The application's timer runs on its own: the test drives the flashes itself.
    EXPECT_TRUE(QObject::disconnect(FlashingTimer::instance(), &FlashingTimer::flashChanged, &device,
                                    &MackieControlSurfaceDevice::flashButtons));
    const QByteArray on = bytes({0x90, 0x73, 0x7F});
    const QByteArray off = bytes({0x90, 0x73, 0x00});
    // Taken once and not moved on, so each check below compares the whole sequence written since
    // the light was set.
    int before = devices.written(0).size();
    rude->setValue(true);
    EXPECT_TRUE(device.isFlashing(rude));
    device.flashButtons(true);
    EXPECT_TRUE(wroteNext(0, before, on));
    device.flashButtons(false);
    EXPECT_TRUE(wroteNext(0, before, on + off));
    // A float 1.0 is not a bool true, so it ends the blinking. Off is sent once more although the
    // last flash had already left the light dark.
    rude->setValue(QVariant(1.0f));
    EXPECT_FALSE(device.isFlashing(rude));
    EXPECT_TRUE(wroteNext(0, before, on + off + off));
    device.flashButtons(true);
    // A stray write would need time to show up, so the test waits before it confirms that this
    // flash added nothing.
    QTest::qWait(50);
    EXPECT_EQ(devices.written(0).mid(before), on + off + off);
}

TEST_F(MackieDeviceTest, OpeningAPortOfAnyUnitRebinds)
{
    MackieExtendedControlSurfaceDevice device(units);
    QSignalSpy rebind(&device, &ControlSurfaceDevice::rebindRequired);
    // Setting a port to -1 gives no signal; going from -1 to a port gives one. The same holds for
    // the input of the other unit, which brings the count to 2.
    units.last()->setPropertyValue("outputPort", -1);
    EXPECT_EQ(rebind.count(), 0);
    units.last()->setPropertyValue("outputPort", 1);
    EXPECT_EQ(rebind.count(), 1);
    units.first()->setPropertyValue("inputPort", -1);
    units.first()->setPropertyValue("inputPort", 0);
    EXPECT_EQ(rebind.count(), 2);
}

TEST_F(MackieDeviceTest, TheNucleusStepsFinerMetersFromTheStartAndLacksTwoControls)
{
    MackieExtendedControlSurfaceDevice mackie(units);
    SslNucleusControlSurfaceDevice nucleus(units);
    struct Case
    {
        MackieControlSurfaceDevice* device;
        int coarse, fine, ticks;
        bool meteringDisabled;
        int valueRow;
        bool hasMeteringMode;
    };
    // The Nucleus has half the Mackie's step counts and ticks, starts with metering on and reports
    // -1 as its value row.
    for (const Case& c : {Case{&mackie, 400, 2000, 20, true, 1, true}, Case{&nucleus, 200, 1000, 10, false, -1, false}}) {
        const ControlSurfaceEditState& state = *c.device->editState();
        EXPECT_EQ(state.coarseStepCount, c.coarse);
        EXPECT_EQ(state.fineStepCount, c.fine);
        EXPECT_EQ(state.ticksPerStep, c.ticks);
        EXPECT_EQ(c.device->startsWithMeteringDisabled(), c.meteringDisabled);
        EXPECT_EQ(c.device->valueRow(), c.valueRow);
        // Both metering controls are present or absent together, so one expected flag serves for
        // the two checks.
        const bool metering = !qobject_cast<NullControlSurfaceAssignment*>(c.device->assignment(MeteringMode));
        const bool signal = !qobject_cast<NullControlSurfaceAssignment*>(c.device->stripAssignment(MeterSignal, 1));
        EXPECT_EQ(metering, c.hasMeteringMode);
        EXPECT_EQ(signal, c.hasMeteringMode);
    }
}

TEST_F(MackieDeviceTest, TheSettingsPanelChoosesEachUnitsPorts)
{
    MackieControlSurfaceDevice single({units.first()});
    MackieExtendedControlSurfaceDevice pair(units);
    // The panels are made without a parent, so the test owns them; declared after the devices,
    // they are destroyed before them.
    std::unique_ptr<QWidget> one(single.createSettingsWidget());
    std::unique_ptr<QWidget> two(pair.createSettingsWidget());
    auto labels = [](QWidget* panel) {
        QStringList texts;
        for (QLabel* label : panel->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(labels(one.get()), (QStringList{"Input Port:", "Output Port:"}));
    EXPECT_EQ(labels(two.get()),
              (QStringList{"Input Port 1:", "Output Port 1:", "Input Port 2:", "Output Port 2:"}));
    // Two units with an input and an output each make four boxes.
    EXPECT_EQ(two->findChildren<MidiPortComboBox*>().size(), 4);
}
