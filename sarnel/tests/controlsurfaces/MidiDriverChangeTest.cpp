// Ports opened under one device driver keep their handles when the driver changes (the fake
// devices of a test go, the system's come back): those handles must never reach the new one.
#include "ControlSurfaces/MidiPorts.h"
#include "FakeMidiDevices.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(MidiDriverChange, PortsOfAnEarlierDriverCloseWithoutReachingTheNewOne)
{
    MidiOutput output;
    MidiInput input;
    {
        FakeMidiDevices devices { { QStringLiteral("In") }, { QStringLiteral("Out") } };
        ASSERT_TRUE(output.openPort(0, QString()));
        ASSERT_TRUE(input.openPort(0, QString()));
        ASSERT_TRUE(output.isConnected());
    }
    // A second set of fake devices stands in for the system's: it hands out the same handles.
    FakeMidiDevices next { { QStringLiteral("In 2") }, { QStringLiteral("Out 2") } };
    // Whatever the stale port is asked to send goes nowhere.
    output.sendMessage(QByteArray("\x90\x10\x7f", 3));
    output.closePort();
    input.closePort();
    EXPECT_FALSE(output.isConnected());
    EXPECT_FALSE(input.isConnected());
    EXPECT_TRUE(next.written(0).isEmpty());
    // The new driver's own ports work as before.
    ASSERT_TRUE(output.openPort(0, QString()));
    ASSERT_TRUE(output.sendMessage(QByteArray("\x90\x11\x7f", 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.written(0).size() >= 3; }, 2000));
    EXPECT_EQ(next.written(0), QByteArray("\x90\x11\x7f", 3));
    output.closePort();
}
