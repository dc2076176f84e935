// What the strips of a Mackie device show: scribble-strip texts and popups, V-pot rings,
// LCD meters and the 7-segment display, as the bytes the fake units receive.
#include "ControlSurfaces/MackieControlSurfaceDevice.h"
#include "ControlSurfaces/MackieStripData.h"
#include "ControlSurfaces/MidiPorts.h"
#include "MackieTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ControlSurfaceControlId;

namespace {

using MackieStripDataTest = MackieUnitsTest;

// Frames a body as one system exclusive message: five fixed leading bytes, the body, then the
// closing 0xF7. Expected LCD and meter-mode messages are built through it, so a test states just
// the part that varies.
QByteArray sysex(std::initializer_list<int> body)
{
    return bytes({0xF0, 0x00, 0x00, 0x66, 0x14}) + bytes(body) + bytes({0xF7});
}

// Builds the expected LCD write at a character offset. The text goes in at index 7, after the five
// leading bytes, 0x12 and the offset, which keeps 0xF7 last. Offsets 0 to 55 are the upper row and
// 56 to 111 the lower, with seven characters to a strip.
QByteArray lcdWrite(int offset, const QByteArray& text)
{
    return sysex({0x12, offset}).insert(7, text);
}

} // namespace

// Checks the text layer directly, so no case waits for bytes to be sent. In these cases the
// seventh character stays blank and the text is centred in the other six, with an odd blank going
// to the right: "7" gets (6 - 1) / 2 = 2 leading blanks, "[OFF]" none.
TEST_F(MackieStripDataTest, StripTextsAreShortenedAndCentredInTheirSevenCharacters)
{
    MackieControlSurfaceDevice device({units.first()});
    struct Case
    {
        int id;
        QVariant value;
        const char* field;
    };
    // Long values are cut, not rounded: 1234.567 ends as 1234.5. A long plain name loses letters
    // from its middle to fit six, while one in angle brackets keeps its spelling and is cut at the
    // end.
    const Case cases[] = {
        {LowerText, 0.123f, " 0.12  "},
        {LowerText, 1234.567f, "1234.5 "},
        {LowerText, true, " [ON]  "},
        {LowerText, false, "[OFF]  "},
        {UpperText, QStringLiteral("Reverb Return"), "RvrbRt "},
        {UpperText, QStringLiteral("<Send>"), "<Send> "},
        {UpperText, QStringLiteral("<Reverb>"), "<Rever "},
        {UpperText, QVariant(), "       "},
        {LowerText, 7, "  7    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        device.stripAssignment(c.id, 2)->setValue(c.value);
        const int row = c.id == UpperText ? 0 : 1;
        // Strip 2 starts at 2 * 7 = 14 in the upper row and at 56 + 14 = 70 in the lower.
        EXPECT_EQ(device.lcdString(0)->layer(0).mid(row * 56 + 14, 7), QString::fromLatin1(c.field));
    }
}

TEST_F(MackieStripDataTest, TheLcdReceivesOnlyChangedCharactersAsOneBytePrintableAscii)
{
    MackieExtendedControlSurfaceDevice device(units);
    int before = devices.written(1).size();
    // Strip 8 is the first strip of the second unit; its display is blanked when first used.
    device.stripAssignment(UpperText, 8)->setValue(QStringLiteral("\u00e9"));
    // The accented letter must arrive as one byte below 0x80, since a second byte would shift the
    // characters after it. It lands at offset 2 because one character centred in six has two
    // blanks before it.
    EXPECT_TRUE(wroteNext(1, before, lcdWrite(0, QByteArray(112, ' ')) + lcdWrite(2, "?")));
    before = devices.written(1).size();
    device.stripAssignment(UpperText, 9)->setValue(QStringLiteral("Fx"));
    // Strip 9 is the second strip of the second unit, so its field starts at 7; "Fx" centred in
    // six starts two further on, at 9. The blanks around it are already on the display and are not
    // sent again.
    EXPECT_TRUE(wroteNext(1, before, lcdWrite(9, "Fx")));

    // The first unit's display was made, and blanked, together with the second's.
    before = devices.written(0).size();
    device.assignment(TitleText)->setValue(QStringLiteral("Mix"));
    EXPECT_TRUE(wroteNext(0, before, lcdWrite(26, "Mix")));
    // The title is centred over 55 characters, one fewer than the row holds: 26 + 3 + 26 = 55.
    EXPECT_EQ(device.lcdString(1)->layer(0).left(55), QString(26, ' ') + "Mix" + QString(26, ' '));
}

TEST_F(MackieStripDataTest, TheRingShowsStylePositionAndCentre)
{
    MackieControlSurfaceDevice device({units.first()});
    struct Case
    {
        int strip;
        QVariant reference;
        QVariant centre;
        QVariant pot;
        // Expected data byte: 64 for the centre LED, plus 16 times the style, plus the position.
        // Strip 6 gives 64 + 16 + 1 = 81.
        int ring;
    };
    const Case cases[] = {
        {3, 0.5f, false, 0.5f, 22},   // style 1 and the integer part of 6.25
        {4, 0.0f, false, 0.0f, 33},   // style 2, position 0 lights one LED
        {5, 0.7f, false, 1.0f, 11},   // style 0, position 1 lights eleven
        {6, 0.5f, true, 0.0f, 81},    // centre LED, style 1, position 0
        {7, 0.7f, true, QVariant(), 64}, // no value: the centre LED alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        device.stripAssignment(PotReference, c.strip)->setValue(c.reference);
        device.stripAssignment(PotCenterLight, c.strip)->setValue(c.centre);
        const int before = devices.written(0).size();
        device.stripAssignment(Pot, c.strip)->setValue(c.pot);
        // Setting the reference and the centre light may leave ring messages of their own still to
        // be sent after the count was taken, so the check looks at the last message and not at
        // everything written.
        EXPECT_TRUE(wroteEnding(0, before, bytes({0xB0, 0x30 + c.strip, c.ring})))
            << devices.written(0).mid(before).toHex().constData();
    }
}

TEST_F(MackieStripDataTest, AChangedValueTextSuspendsTheStripsMeterForHalfASecond)
{
    MackieControlSurfaceDevice device({units.first()});
    MackieStripData* strip = device.stripData(2);
    device.stripAssignment(LowerText, 2)->setValue(QStringLiteral("Vol"));
    // Setting "Vol" starts a suspension too. It has to run out first, or enabling the meter would
    // not be answered by the plain mode message expected below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->isOverrideActive(); }, 2000));
    int before = devices.written(0).size();
    device.stripAssignment(MeterEnable, 2)->setValue(true);
    EXPECT_TRUE(wroteNext(0, before, sysex({0x20, 0x02, 0x03})));
    before = devices.written(0).size();
    device.stripAssignment(MeterLevel, 2)->setValue(1.0f);
    // The data byte carries the strip in its high four bits and the level in its low four: 0x2D is
    // strip 2 at 13, and 0x26 further down is strip 2 at 6 for a level of 0.5.
    EXPECT_TRUE(wroteNext(0, before, bytes({0xD0, 0x2D})));

    before = devices.written(0).size();
    device.stripAssignment(LowerText, 2)->setValue(-3.5f);
    EXPECT_TRUE(strip->isOverrideActive());
    // Meter off, the covered field again, then the changed characters of the new text.
    const QByteArray suspended = sysex({0x20, 0x02, 0x00}) + lcdWrite(56 + 14, " Vol   ");
    // "-3.50" has five characters and so no leading blank. It differs from " Vol   " in the first
    // five places, and the two blanks at the end are left out of the write.
    EXPECT_TRUE(wroteNext(0, before, suspended + lcdWrite(56 + 14, "-3.50")));
    before = devices.written(0).size();
    // A level that arrives during the suspension is dropped. The exact comparison below would fail
    // if a 0xD0 message came before the one that turns the meter on again.
    device.stripAssignment(MeterLevel, 2)->setValue(0.5f);
    QElapsedTimer suspension;
    suspension.start();
    EXPECT_TRUE(wroteNext(0, before, sysex({0x20, 0x02, 0x03})));
    // The timer starts after the wait for the suspending bytes, so part of the half second has
    // already gone by; the lower bound is therefore 300 ms.
    EXPECT_GE(suspension.elapsed(), 300);
    EXPECT_FALSE(strip->isOverrideActive());
    before = devices.written(0).size();
    device.stripAssignment(MeterLevel, 2)->setValue(0.5f);
    // Strip 3 never had its meter enabled, so its level is expected to add nothing to strip 2's
    // message.
    device.stripAssignment(MeterLevel, 3)->setValue(0.5f);
    EXPECT_TRUE(wroteNext(0, before, bytes({0xD0, 0x26})));
}

TEST_F(MackieStripDataTest, TheSignalLightIsSentOnlyWhenItChanges)
{
    MackieControlSurfaceDevice device({units.first()});
    ControlSurfaceAssignment* signal = device.stripAssignment(MeterSignal, 1);
    const QByteArray on = bytes({0x90, 0x69, 0x7F});
    const QByteArray off = bytes({0x90, 0x69, 0x00});
    struct Step
    {
        QVariant value;
        QByteArray sent;
    };
    // Any level above zero lights the LED, so 0.8 after 0.3 sends nothing. No value counts as
    // dark, so it sends nothing after 0.0.
    for (const Step& step : {Step{0.3f, on}, Step{0.8f, {}}, Step{0.0f, off}, Step{QVariant(), {}}, Step{true, on}}) {
        SCOPED_TRACE(step.value.toString().toStdString());
        const int before = devices.written(0).size();
        signal->setValue(step.value);
        // With nothing expected, wroteNext is satisfied at once. The pause gives an unwanted
        // message time to show up before the comparison.
        if (step.sent.isEmpty())
            QTest::qWait(50);
        EXPECT_TRUE(wroteNext(0, before, step.sent));
    }
}

TEST_F(MackieStripDataTest, TheNucleusNeverSuspendsAMeter)
{
    SslNucleusControlSurfaceDevice device(units);
    device.stripAssignment(MeterEnable, 0)->setValue(true);
    int before = devices.written(0).size();
    device.stripAssignment(LowerText, 0)->setValue(QStringLiteral("Gain"));
    EXPECT_FALSE(device.stripData(0)->isOverrideActive());
    // The lower row starts at 56 and "Gain" has (6 - 4) / 2 = 1 leading blank, hence 57. Earlier
    // bytes, such as the meter mode, may precede it, so just the ending is compared.
    EXPECT_TRUE(wroteEnding(0, before, lcdWrite(57, "Gain")));
    EXPECT_FALSE(devices.written(0).mid(before).contains(sysex({0x20, 0x00, 0x00})));
    before = devices.written(0).size();
    device.stripAssignment(MeterEnable, 0)->setValue(false);
    EXPECT_TRUE(wroteNext(0, before, sysex({0x20, 0x00, 0x00})));
    // Compares again after a pause, to show that turning the meter off by hand is not followed by
    // a rewrite of the field or a second mode message.
    QTest::qWait(50);
    EXPECT_EQ(devices.written(0).mid(before), sysex({0x20, 0x00, 0x00}));
}

TEST_F(MackieStripDataTest, ThePopupShowsOnlyWhileTheSurfaceMovesTheStrip)
{
    MackieControlSurfaceDevice device({units.first()});
    ControlSurfaceAssignment* name = device.stripAssignment(UpperPopupText, 1);
    ControlSurfaceAssignment* value = device.stripAssignment(LowerPopupText, 1);
    device.stripAssignment(UpperText, 1)->setValue(QStringLiteral("Bus"));
    name->setValue(QStringLiteral("Volume"));
    value->setValue(0.25f);
    MackieLcdString* lcd = device.lcdString(0);
    // Strip 1's fields start at 7 and at 56 + 7 = 63. Popup texts set by the program stay hidden,
    // and the lower field is blank because the strip was given no LowerText.
    EXPECT_EQ(lcd->compose(7, 0, 7), QStringLiteral(" Bus   "));
    EXPECT_EQ(lcd->compose(63, 0, 7), QString(7, ' '));
    EXPECT_FALSE(device.stripData(1)->isPopupActive());

    // As a delegate does: the fader's value from the surface comes back as the popup text.
    ControlSurfaceAssignment* fader = device.stripAssignment(Fader, 1);
    QObject::connect(fader, &ControlSurfaceAssignment::valueChanged, value,
                     [value](const QVariant& v) { value->setValue(v.toFloat()); });
    QSignalSpy moved(fader, &ControlSurfaceAssignment::valueChanged);
    // A pitch bend on channel 1 moves the fader of strip 1. Its data bytes hold the low seven bits
    // first: 0x40 * 128 + 0 = 8192, about half of the range, which the popup shows as 0.50.
    devices.inject(0, bytes({0xE1, 0x00, 0x40}));
    ASSERT_TRUE(moved.wait(1000));
    EXPECT_TRUE(device.stripData(1)->isPopupActive());
    EXPECT_EQ(lcd->compose(7, 0, 7), QStringLiteral("Volume "));
    EXPECT_EQ(lcd->compose(63, 0, 7), QStringLiteral(" 0.50  "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !device.stripData(1)->isPopupActive(); }, 2000));
    EXPECT_EQ(lcd->compose(7, 0, 7), QStringLiteral(" Bus   "));
    EXPECT_EQ(lcd->compose(63, 0, 7), QString(7, ' '));
}

TEST_F(MackieStripDataTest, TheSevenSegmentDisplaySendsChangedDigitsRightToLeft)
{
    MackieControlSurfaceDevice device({units.first()});
    // Position 0 is the rightmost digit, at controller 0x40. The mask keeps the low six bits of
    // the character: '3' stays 0x33 and a blank stays 0x20.
    auto digit = [](int position, char c) { return bytes({0xB0, 0x40 + position, c & 0x3F}); };
    int before = devices.written(0).size();
    device.assignment(TimecodeText)->setValue(QStringLiteral("1:02:03"));
    EXPECT_TRUE(wroteNext(0, before, digit(0, '3') + digit(1, '0') + digit(2, ':') + digit(3, '2') + digit(4, '0')
                                         + digit(5, ':') + digit(6, '1')));
    // The pending flush must be over before the next text is set, so that the next count starts
    // from a display that has been sent completely.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !device.segmentString()->isFlushPending(); }, 1000));
    before = devices.written(0).size();
    device.assignment(TimecodeText)->setValue(QStringLiteral("1:02:04"));
    EXPECT_TRUE(wroteNext(0, before, digit(0, '4')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !device.segmentString()->isFlushPending(); }, 1000));
    before = devices.written(0).size();
    device.assignment(AssignmentText)->setValue(QStringLiteral("12"));
    // The assignment digits follow the same right-to-left order at positions 10 and 11, so '2'
    // goes out before '1'.
    EXPECT_TRUE(wroteNext(0, before, digit(10, '2') + digit(11, '1')));
}

TEST_F(MackieStripDataTest, OpeningAPortSendsTheDisplaysWhole)
{
    MackieControlSurfaceDevice device({units.first()});
    device.stripAssignment(UpperText, 0)->setValue(QStringLiteral("Drums"));
    device.assignment(TimecodeText)->setValue(QStringLiteral("7"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !device.lcdString(0)->isFlushPending(); }, 1000));
    units.first()->setPropertyValue("outputPort", -1);
    const int before = devices.written(0).size();
    units.first()->setPropertyValue("outputPort", 0);
    QByteArray lcd(112, ' ');
    lcd.replace(0, 7, "Drums  ");
    QByteArray digits;
    // After reopening, all twelve digits are expected, blanks included, although just one of them
    // holds a character. The unit may show anything by then, so sending differences would not be
    // enough.
    for (int i = 0; i < 12; ++i)
        digits += bytes({0xB0, 0x40 + i, (i == 0 ? '7' : ' ') & 0x3F});
    EXPECT_TRUE(wroteNext(0, before, lcdWrite(0, lcd) + digits));
}
