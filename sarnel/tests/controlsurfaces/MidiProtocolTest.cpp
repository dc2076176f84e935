/*
 * Runs one MIDI protocol object over fake devices, from its port properties down to the bytes
 * written. Setting a port number opens or closes a device, a stored device name can veto the
 * opening, and the chooser works through the same properties. Assignments turn incoming bytes into
 * value or step signals and queue outgoing values as three-byte messages. Input arrives through
 * the event loop and output is written some time after the call, so the tests wait on a signal or
 * on the number of bytes before they compare.
 */
#include "ControlSurfaces/MidiControlSurfaceAssignment.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiPortComboBox.h"
#include "ControlSurfaces/MidiPorts.h"
#include "FakeMidiDevices.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "SurfaceTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The classes must be known before the first model of this executable is read.
const bool classesRegistered = (registerControlSurfaceClasses(), true);

// Takes ints so that status bytes from 0x80 up can be listed without a narrowing error; the cast
// keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// A MIDI protocol object of an open project, over fake devices.
class MidiProtocolTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        ASSERT_TRUE(classesRegistered);
        project = openProject();
        Model* model = project->dataSet()->model();
        Entity* entity = model->entity(QStringLiteral("MidiControlSurfaceProtocol"));
        ASSERT_NE(entity, nullptr);
        object = ManagedObjectFactory(model).create(*entity, QUuid::createUuid());
        protocol = qobject_cast<MidiControlSurfaceProtocol*>(object.data());
        ASSERT_NE(protocol, nullptr);
        ASSERT_NE(protocol->input(), nullptr);
    }

    // The size is the total written since the devices were made, not an increase, so callers keep
    // a running sum. The loop yields without running the event loop, and gives up after five
    // seconds.
    bool waitForWrite(int device, int size)
    {
        QElapsedTimer clock;
        clock.start();
        while (devices.written(device).size() < size && clock.elapsed() < 5000)
            QThread::yieldCurrentThread();
        return devices.written(device).size() >= size;
    }

    // Declared before the protocol object and so destroyed after it: the ports can still close on
    // the devices they were opened on.
    FakeMidiDevices devices{{QStringLiteral("In A"), QStringLiteral("In B"), QStringLiteral("In C")},
                            {QStringLiteral("Out A"), QStringLiteral("Out B")}};
    WorkspaceWindowController* project = nullptr;
    // Holds the object; the protocol pointer below is a typed view of it and is valid no longer
    // than this.
    ManagedObjectPtr object;
    MidiControlSurfaceProtocol* protocol = nullptr;
};

} // namespace

TEST_F(MidiProtocolTest, APortNumberOpensItsDeviceAndStoresTheName)
{
    EXPECT_FALSE(protocol->input()->isConnected());
    QSignalSpy applied(protocol, &MidiControlSurfaceProtocol::inputPortApplied);
    protocol->setPropertyValue("inputPort", 2);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(protocol->input()->isConnected());
    EXPECT_EQ(protocol->stringPropertyValue("inputPortName"), QStringLiteral("In C"));
    // The protocol counts as connected once both of its ports are open; the input alone is not
    // enough.
    EXPECT_FALSE(protocol->isConnected());
    protocol->setPropertyValue("outputPort", 1);
    EXPECT_TRUE(protocol->isConnected());
    protocol->setPropertyValue("inputPort", -1);
    EXPECT_FALSE(protocol->input()->isConnected());
    // Closing the port keeps the stored name, so the device last used is still known.
    EXPECT_EQ(protocol->stringPropertyValue("inputPortName"), QStringLiteral("In C"));
}

TEST_F(MidiProtocolTest, AStoredNameThatNoLongerMatchesLeavesThePortClosedUntilTheDeviceReturns)
{
    protocol->setPropertyValue("outputPortName", QStringLiteral("X"));
    // Port 1 exists, but it is "Out B" and the stored name is "X". The name wins over the number,
    // so nothing is opened.
    protocol->setPropertyValue("outputPort", 1);
    EXPECT_FALSE(protocol->output()->isConnected());
    // A device is plugged in: the port is reapplied five seconds after the count check.
    protocol->output()->checkPortCount();
    devices.setOutputs({QStringLiteral("Out A"), QStringLiteral("X"), QStringLiteral("Out C")});
    QSignalSpy applied(protocol, &MidiControlSurfaceProtocol::outputPortApplied);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(applied.wait(MidiBase::portCountInterval + MidiControlSurfaceProtocol::reapplyDelay + 2000));
    // Allows 50 ms of timer inaccuracy below the nominal delay.
    EXPECT_GE(clock.elapsed(), MidiControlSurfaceProtocol::reapplyDelay - 50);
    EXPECT_TRUE(protocol->output()->isConnected());
    EXPECT_EQ(protocol->output()->deviceName(), QStringLiteral("X"));
}

TEST_F(MidiProtocolTest, AssignmentsDecodeTheirControlAndQueueValues)
{
    protocol->setPropertyValue("inputPort", 0);
    protocol->setPropertyValue("outputPort", 0);
    ASSERT_TRUE(protocol->isConnected());
    MidiControlSurfaceAssignment note(bytes({0x90, 0x30, 0x7F}), protocol);
    MidiControlSurfaceAssignment encoder(bytes({0xB0, 0x10, 0x00}), protocol);
    encoder.setRelativeControl(true);
    EXPECT_EQ(note.description(), QStringLiteral("9030"));
    EXPECT_EQ(note.key(), QVariant(0x9030u));
    EXPECT_EQ(note.protocol(), protocol);
    EXPECT_TRUE(note.matches(&note));
    MidiControlSurfaceAssignment otherNote(bytes({0x90, 0x31, 0x7F}), protocol);
    EXPECT_FALSE(note.matches(&otherNote));

    QSignalSpy noteValues(&note, &ControlSurfaceAssignment::valueChanged);
    QSignalSpy encoderSteps(&encoder, &ControlSurfaceAssignment::deltaValueChanged);
    // One batch holds three messages. The one for note 0x31 matches neither assignment, and the
    // encoder's comes last, so once its step has arrived the note's value must have been handled
    // too.
    devices.inject(0, bytes({0x90, 0x30, 0x40, 0x90, 0x31, 0x7F, 0xB0, 0x10, 0x41}));
    ASSERT_TRUE(encoderSteps.wait(1000));
    ASSERT_EQ(noteValues.count(), 1);
    EXPECT_FLOAT_EQ(noteValues.first().first().toFloat(), 64.0f / 127.0f);
    // In 0x41 the bit 0x40 gives the direction and the low bits the size, so this is one step
    // back.
    EXPECT_FLOAT_EQ(encoderSteps.first().first().toFloat(), -1.0f);

    struct Case
    {
        QVariant value;
        QByteArray queued;
    };
    // An int is sent as it is, a float is scaled by 127 and cut (0.5 * 127 = 63.5 gives 0x3F),
    // true becomes 0x7F and no value becomes 0.
    const Case cases[] = {
        {QVariant(64), bytes({0x90, 0x30, 0x40})},
        {QVariant(0.5f), bytes({0x90, 0x30, 0x3F})},
        {QVariant(true), bytes({0x90, 0x30, 0x7F})},
        {QVariant(), bytes({0x90, 0x30, 0x00})},
    };
    int expectedSize = 0;
    for (const Case& c : cases) {
        note.sendValue(c.value);
        expectedSize += 3;
        ASSERT_TRUE(waitForWrite(0, expectedSize));
        EXPECT_EQ(devices.writes(0).last(), c.queued) << c.value.typeName();
    }
    // A double is not a value a MIDI control takes.
    note.sendValue(QVariant(0.5));
    // Serves as a marker: once its three bytes are there, a message for the double before it would
    // have made the total six larger instead of three.
    note.sendValue(QVariant(true));
    ASSERT_TRUE(waitForWrite(0, expectedSize + 3));
    EXPECT_EQ(devices.written(0).size(), expectedSize + 3);
}

TEST_F(MidiProtocolTest, TheChooserListsDevicesShowsAMissingOneAndWarnsWhenAChoiceFails)
{
    const auto entries = [](const QComboBox& box) {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts.append(box.itemText(i));
        return texts;
    };
    protocol->setPropertyValue("outputPortName", QStringLiteral("X"));
    protocol->setPropertyValue("outputPort", 1);
    ASSERT_FALSE(protocol->output()->isConnected());
    MidiPortComboBox chooser(protocol, protocol->output());
    // "None" comes first, so output n is at index n + 1. The stored name that matches no device is
    // added at the end.
    EXPECT_EQ(entries(chooser), (QStringList{QStringLiteral("None"), QStringLiteral("Out A"), QStringLiteral("Out B"),
                                             QStringLiteral("Disconnected: X")}));
    EXPECT_EQ(chooser.currentText(), QStringLiteral("Disconnected: X"));

    // An explicit choice clears the stored name and opens by number.
    AnsweringInterceptor answers;
    chooser.setCurrentIndex(chooser.findText(QStringLiteral("Out B")));
    EXPECT_TRUE(protocol->output()->isConnected());
    EXPECT_EQ(protocol->stringPropertyValue("outputPortName"), QStringLiteral("Out B"));
    // "None" and the two outputs: the entry for the missing device is gone once a real one has
    // been chosen.
    EXPECT_EQ(entries(chooser).size(), 3);
    EXPECT_EQ(chooser.currentText(), QStringLiteral("Out B"));
    EXPECT_TRUE(answers.titles.isEmpty());

    chooser.setCurrentIndex(0);
    EXPECT_FALSE(protocol->output()->isConnected());
    EXPECT_EQ(protocol->intPropertyValue("outputPort"), -1);
    EXPECT_EQ(chooser.currentText(), QStringLiteral("None"));

    // A device that has gone away between listing and choosing: the port's error is shown.
    chooser.setCurrentIndex(2);
    // The chooser still stands on "Out B", which no longer exists. The choice is applied by a
    // direct call, because setting the index it already has would signal no change.
    devices.setOutputs({QStringLiteral("Out A")});
    chooser.setPortFromSettingsPanel();
    ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Connection Error")});
    EXPECT_EQ(answers.texts.first(), protocol->output()->errorText());
    EXPECT_FALSE(protocol->output()->isConnected());
}
