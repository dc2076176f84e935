/*
 * Checks MIDI message helpers as plain functions, then drives MidiInput and MidiOutput against
 * FakeMidiDevices, which stands in for the system driver while it exists. Output bytes go from
 * queueMessage through the output thread to the fake, so tests poll for them; sendMessage is
 * checked directly after the call. Input bytes injected into the fake come back through the
 * received signal once the event loop runs a flush. Each port test creates the fake before its
 * ports, so that the ports are destroyed first and still find the driver they opened.
 */
#include "ControlSurfaces/MidiMessage.h"
#include "ControlSurfaces/MidiPorts.h"
#include "FakeMidiDevices.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes ints because a braced list of char would reject constants such as 0x90 as narrowing where
// char is signed.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// The size counts both framing bytes: sysex(5) is F0 11 11 11 F7. It must be at least 2, since
// with 1 the end byte would overwrite the start byte.
QByteArray sysex(int size, char fill = 0x11)
{
    QByteArray m(size, fill);
    m[0] = char(0xF0);
    m[size - 1] = char(0xF7);
    return m;
}

// Waits until the output thread has written the bytes expected.
bool waitForWritten(FakeMidiDevices& devices, int device, int size)
{
    // Polls for up to five seconds. The size is read once more at the end, so bytes that arrive
    // just at the deadline still count, and more bytes than asked for also pass.
    QElapsedTimer clock;
    clock.start();
    while (devices.written(device).size() < size && clock.elapsed() < 5000)
        QThread::yieldCurrentThread();
    return devices.written(device).size() >= size;
}

} // namespace

TEST(MidiMessageTest, KeysAndValues)
{
    // A note's key is its status and first data byte, 0x90 and 0x68 giving 0x9068. A pitch bend's
    // key is the status alone, because both of its data bytes carry the value.
    EXPECT_EQ(midiKey(bytes({0x90, 0x68, 0x7F})), 0x9068u);
    EXPECT_EQ(midiKey(bytes({0xE2, 0x00, 0x40})), 0xE2u);
    EXPECT_EQ(midiKey(QByteArray()), 0u);
    EXPECT_EQ(midiKeyLength(bytes({0xF1, 0x10})), 2);
    EXPECT_EQ(midiKeyLength(bytes({0xF8})), 1);
    // A message that starts with a data byte has no key, while a system-exclusive message is key
    // over its whole length.
    EXPECT_EQ(midiKeyLength(bytes({0x10, 0x20})), 0);
    EXPECT_EQ(midiKeyLength(sysex(5)), 5);
    EXPECT_TRUE(sameMidiControl(bytes({0x90, 0x10, 0x7F}), bytes({0x90, 0x10, 0x00})));
    EXPECT_FALSE(sameMidiControl(bytes({0x90, 0x10, 0x7F}), bytes({0x90, 0x11, 0x7F})));
    // System-exclusive messages do not count as the same control even when equal, which fits the
    // batch test below, where both duplicates are sent.
    EXPECT_FALSE(sameMidiControl(sysex(4), sysex(4)));
    const std::pair<int, int> lengths[] = {{0x90, 3}, {0xB0, 3}, {0xC0, 2}, {0xD0, 2}, {0xE0, 3}, {0xF0, 0},
                                           {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}};
    for (const auto& [status, length] : lengths)
        EXPECT_EQ(midiShortMessageLength(status), length) << status;

    // A bend's value is the second data byte times 128 plus the first. Values within 15 of either
    // end snap to it: 0x0F gives 15 and reads 0, and 0x70, 0x7F gives 16368 of 16383 and reads 1.
    // For relative values, bit 0x40 is the sign and the low six bits are the size, so 0x41 is -1
    // and 0x7F is -63. Bends have no relative value, and a controller cut short reads 0 both ways.
    struct Case
    {
        QByteArray m;
        float absolute;
        float relative;
    };
    const Case cases[] = {
        {bytes({0xE0, 0x0F, 0x00}), 0.0f, 0.0f},
        {bytes({0xE0, 0x10, 0x00}), 16.0f / 16383.0f, 0.0f},
        {bytes({0xE0, 0x70, 0x7F}), 1.0f, 0.0f},
        {bytes({0x90, 0x30, 0x7F}), 1.0f, -63.0f},
        {bytes({0xB0, 0x10, 0x41}), 65.0f / 127.0f, -1.0f},
        {bytes({0xB0, 0x10, 0x05}), 5.0f / 127.0f, 5.0f},
        {bytes({0xB0, 0x10}), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(midiAbsoluteValue(c.m), c.absolute) << c.m.toHex().toStdString();
        EXPECT_FLOAT_EQ(midiRelativeValue(c.m), c.relative) << c.m.toHex().toStdString();
    }
    // Half of 16383 is 8191.5, which is cut to 8191: low byte 0x7F, high byte 0x3F. Rounding up
    // would give 0x00, 0x40 instead.
    QByteArray bend = bytes({0xE0, 0, 0});
    setMidiAbsoluteValue(bend, 0.5f);
    EXPECT_EQ(bend, bytes({0xE0, 0x7F, 0x3F}));
    QByteArray note = bytes({0x90, 0x30, 0});
    setMidiAbsoluteValue(note, 1.0f);
    EXPECT_EQ(note, bytes({0x90, 0x30, 0x7F}));
    // A clock message has no value byte, so setting a value must leave it unchanged and must not
    // make it longer.
    QByteArray clock = bytes({0xF8});
    setMidiAbsoluteValue(clock, 1.0f);
    EXPECT_EQ(clock, bytes({0xF8}));
}

TEST(MidiMessageTest, ABatchKeepsTheNewestValueOfEachControlInOrder)
{
    // The survivor keeps the place of the newest message, not of the first: in the note case the
    // controller moves ahead because the earlier note is dropped. Channel pressures with different
    // values all stay, unlike bends.
    const QByteArray sx = sysex(6);
    struct Case
    {
        const char* what;
        QList<QByteArray> batch;
        QList<QByteArray> sent;
    };
    const Case cases[] = {
        {"three pitch bends",
         {bytes({0xE0, 1, 1}), bytes({0xE0, 2, 2}), bytes({0xE0, 3, 3})},
         {bytes({0xE0, 3, 3})}},
        {"three channel pressures",
         {bytes({0xD0, 0x01}), bytes({0xD0, 0x11}), bytes({0xD0, 0x21})},
         {bytes({0xD0, 0x01}), bytes({0xD0, 0x11}), bytes({0xD0, 0x21})}},
        {"note, controller, note",
         {bytes({0x90, 0x10, 0x7F}), bytes({0xB0, 0x10, 0x05}), bytes({0x90, 0x10, 0x00})},
         {bytes({0xB0, 0x10, 0x05}), bytes({0x90, 0x10, 0x00})}},
        {"duplicate system-exclusive", {sx, sx}, {sx, sx}},
        {"bends on two channels",
         {bytes({0xE0, 1, 1}), bytes({0xE1, 2, 2}), bytes({0xE0, 3, 3})},
         {bytes({0xE1, 2, 2}), bytes({0xE0, 3, 3})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiOutputThread::coalesce(c.batch), c.sent) << c.what;
}

TEST(MidiPortsTest, OutputSendsQueuedMessagesOnItsThreadAndChecksWhatItSends)
{
    FakeMidiDevices devices({}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    MidiOutput output;
    QSignalSpy errors(&output, &MidiBase::errorDetected);
    // Queuing is refused while no port is open, and a failed open must leave the output
    // unconnected.
    EXPECT_FALSE(output.queueMessage(bytes({0x90, 0x10, 0x7F})));
    EXPECT_FALSE(output.openPort(7, QString()));
    EXPECT_EQ(output.errorText(), QStringLiteral("MidiOutput::openPort: the 'portNumber' argument (7) is invalid."));
    EXPECT_EQ(output.errorType(), int(MidiInvalidPortNumber));
    EXPECT_FALSE(output.isConnected());

    QSignalSpy opened(&output, &MidiBase::portOpened);
    ASSERT_TRUE(output.openPort(1, QString()));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(output.deviceName(), QStringLiteral("B"));
    EXPECT_EQ(output.portCount(), 3);
    // A second open fails, even for the same port, but must not disturb the connection that
    // exists.
    EXPECT_FALSE(output.openPort(1, QString()));
    EXPECT_EQ(output.errorText(), QStringLiteral("MidiOutput::openPort: a valid connection already exists."));
    EXPECT_TRUE(output.isConnected());

    // 1,024 bytes, framing included, is the longest message accepted; the cases below show 1,025
    // refused.
    const QByteArray largest = sysex(1024);
    EXPECT_TRUE(output.queueMessage(bytes({0x90, 0x10, 0x7F})));
    EXPECT_TRUE(output.queueMessage(largest));
    // queueMessage returns before the bytes are written, so the comparison has to wait for all
    // 1,027 of them. It also proves that the queue keeps its order.
    ASSERT_TRUE(waitForWritten(devices, 1, 3 + 1024));
    EXPECT_EQ(devices.written(1), bytes({0x90, 0x10, 0x7F}) + largest);

    struct Case
    {
        QByteArray message;
        bool sent;
        const char* error;
    };
    const Case cases[] = {
        {sysex(1025), false, "MidiOutput::sendMessage: message is longer than static buffer."},
        {QByteArray(), false, "MidiOutput::sendMessage: message argument is empty."},
        {bytes({0x90, 1, 2, 3}), false, "MidiOutput::sendMessage: message size is greater than 3 bytes (and not sysex)."},
        {bytes({0xC0, 0x05}), true, nullptr},
    };
    for (const Case& c : cases) {
        // Counting from here shows that a refused message raises exactly one error and an accepted
        // one none.
        const int before = errors.count();
        EXPECT_EQ(output.sendMessage(c.message), c.sent) << c.message.size();
        if (c.error) {
            EXPECT_EQ(output.errorText(), QLatin1String(c.error));
        }
        EXPECT_EQ(errors.count(), before + (c.error ? 1 : 0));
    }
    EXPECT_EQ(devices.writes(1).last(), bytes({0xC0, 0x05}));

    QSignalSpy closed(&output, &MidiBase::portClosed);
    EXPECT_TRUE(output.closePort());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(output.deviceName().isEmpty());
    // Closing a closed port succeeds but does not announce it again, so the count stays at 1.
    EXPECT_TRUE(output.closePort());
    EXPECT_EQ(closed.count(), 1);
    // Reopening restarts the thread.
    ASSERT_TRUE(output.openPort(0, QString()));
    EXPECT_TRUE(output.queueMessage(bytes({0xB0, 0x01, 0x02})));
    EXPECT_TRUE(waitForWritten(devices, 0, 3));
}

TEST(MidiPortsTest, WithNoDevicesCountsAreZeroAndOpeningFails)
{
    FakeMidiDevices devices({}, {});
    MidiInput input;
    MidiOutput output;
    // Starts at -1 so that a count of 0 proves the call wrote its result.
    int count = -1;
    EXPECT_TRUE(input.getPortCount(&count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(input.openPort(0, QString()));
    EXPECT_EQ(input.errorText(), QStringLiteral("MidiInput::openPort: no MIDI input sources found."));
    EXPECT_EQ(input.errorType(), int(MidiNoDevicesFound));
    EXPECT_FALSE(output.openPort(0, QString()));
    EXPECT_EQ(output.errorText(), QStringLiteral("MidiOutput::openPort: no MIDI output destinations found."));
    EXPECT_FALSE(output.openVirtualPort(QStringLiteral("v")));
    EXPECT_EQ(output.errorType(), int(MidiWarning));
    QString name;
    EXPECT_FALSE(input.getPortName(2, &name));
    EXPECT_EQ(input.errorText(), QStringLiteral("MidiInput::getPortName: the 'portNumber' argument (2) is invalid."));
}

TEST(MidiPortsTest, HandlesOfAnEarlierDriverAreRefusedByTheSystemDriver)
{
    using namespace MidiDeviceLayer;
    // Declared outside the block so that the handles outlive the fake devices, which are destroyed
    // at its end.
    void* in = nullptr;
    void* out = nullptr;
    {
        FakeMidiDevices devices({QStringLiteral("In")}, {QStringLiteral("Out")});
        ASSERT_EQ(inOpen(&in, 0, [](void*, int, uintptr_t) {}, nullptr), int(NoError));
        ASSERT_EQ(outOpen(&out, 0), int(NoError));
    }
    // ALSA is in use again and never opened these: a port left open by code that outlived its
    // driver gets an error instead of having the handle taken for an ALSA stream.
    EXPECT_EQ(outShortMsg(out, 0x7F3090), int(InvalidHandle));
    EXPECT_EQ(outClose(out), int(InvalidHandle));
    EXPECT_EQ(inStart(in), int(InvalidHandle));
    EXPECT_EQ(inReset(in), int(InvalidHandle));
    EXPECT_EQ(inClose(in), int(InvalidHandle));
}

TEST(MidiPortsTest, InputArrivesAsWholeMessagesInBatchesOnTheGuiThread)
{
    FakeMidiDevices devices({QStringLiteral("In")}, {});
    MidiInput input;
    QList<QByteArray> received;
    QList<qint64> batchTimes;
    QElapsedTimer clock;
    // The slot is connected before the spy below, so each message is already in the list when the
    // spy records it.
    QObject::connect(&input, &MidiInput::received, &input, [&](const QByteArray& m) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        received.append(m);
        batchTimes.append(clock.elapsed());
    });
    ASSERT_TRUE(input.openPort(0, QString()));
    EXPECT_EQ(input.deviceName(), QStringLiteral("In"));
    // Running status, a program change, a clock byte inside a system-exclusive message, and one
    // longer than a buffer, which arrives in 1,024-byte pieces.
    const QByteArray longSysex = sysex(1500);
    QSignalSpy flushed(&input, &MidiInput::received);
    clock.start();
    devices.inject(0, bytes({0x90, 0x30, 0x7F, 0x31, 0x40, 0xC1, 0x05, 0xF0, 0x01, 0xF8, 0x02, 0xF7}));
    devices.inject(0, longSysex);
    // Nothing reaches the GUI thread before the next flush tick.
    EXPECT_TRUE(received.isEmpty());
    // The wait ends at the first message, but the event loop returns only after the running flush
    // has finished, so the whole batch is in the list by then.
    ASSERT_TRUE(flushed.wait(1000));
    // The second note gets back the status 0x90 it was sent without. The clock byte comes out
    // before the system-exclusive message it interrupted, and the 1,500 bytes arrive as 1,024 and
    // 476.
    const QList<QByteArray> expected = {bytes({0x90, 0x30, 0x7F}), bytes({0x90, 0x31, 0x40}), bytes({0xC1, 0x05}),
                                        bytes({0xF8}), bytes({0xF0, 0x01, 0x02, 0xF7}), longSysex.left(1024),
                                        longSysex.mid(1024)};
    EXPECT_EQ(received, expected);
    // All of one injection came in one batch: within a few milliseconds of handling, not a
    // flush interval apart (a slowed-down run takes more than a millisecond for the batch).
    EXPECT_LE(batchTimes.last() - batchTimes.first(), 5);
    EXPECT_LE(batchTimes.first(), MidiInput::flushInterval + 100);

    QSignalSpy closed(&input, &MidiBase::portClosed);
    EXPECT_TRUE(input.closePort());
    EXPECT_EQ(closed.count(), 1);
    // The buffers given back by the reset queue nothing.
    input.flush();
    EXPECT_EQ(received.size(), expected.size());
    ASSERT_TRUE(input.openPort(0, QString()));
    devices.inject(0, bytes({0xB0, 0x10, 0x41}));
    ASSERT_TRUE(flushed.wait(1000));
    EXPECT_EQ(received.last(), bytes({0xB0, 0x10, 0x41}));
}

TEST(MidiPortsTest, ANewDeviceIsAnnouncedByEveryPortButNotOnTheFirstCheck)
{
    FakeMidiDevices devices({}, {QStringLiteral("A")});
    MidiOutput first, second;
    QSignalSpy firstChanged(&first, &MidiBase::portCountChanged);
    QSignalSpy secondChanged(&second, &MidiBase::portCountChanged);
    first.checkPortCount();
    second.checkPortCount();
    EXPECT_EQ(firstChanged.count() + secondChanged.count(), 0);
    devices.setOutputs({QStringLiteral("A"), QStringLiteral("B")});
    // The shared watch checks every port within its interval.
    ASSERT_TRUE(firstChanged.wait(MidiBase::portCountInterval + 1000));
    // Both ports may be told in the same tick; waiting for a signal that has already come would
    // time out.
    if (secondChanged.isEmpty()) {
        ASSERT_TRUE(secondChanged.wait(1000));
    }
    EXPECT_EQ(firstChanged.count(), 1);
    EXPECT_EQ(secondChanged.count(), 1);
}
