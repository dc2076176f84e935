/*
 * Checks what property descriptors do with a value: show it as text, read typed text back, clamp
 * it, carry a relative edit over, and expose curves, validators and change signals. Most tests are
 * tables whose rows name a kind; descriptorOfKind() turns that name into a descriptor, and a loop
 * makes the call and compares the result. The same ranges come back in several tables, such as
 * "float" ending at 2000 or "int" ending at 10 with 11 as its infinity value, so changing the
 * descriptor behind a kind shifts expectations in more than one test. The signal, enum and integer
 * tests near the end build their own descriptors, so their limits can be read next to the rows.
 */
#include "DescriptorFixtures.h"

#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/TextPropertyDescriptor.h"

#include <QSignalSpy>
#include <QValidator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// One call of valueToString() and the text it must give. The value's QVariant type matters: the
// rows pass float, int, unsigned, bool, text, bytes or double, as suits the kind.
struct ToStringCase
{
    const char* kind;
    QVariant value;
    // Negative asks for as many decimals as the value needs, 0 gives the default form, and a
    // positive number is the count of characters to fit into.
    int maximumLength;
    // Decides whether the space before a unit stays for the float kinds: 1500 Hz reads "1.50 kHz"
    // with it and "1.50kHz" without. Integer and data texts show their space even when this is
    // false, as in "5 voices" and "19.5 kB".
    bool keepSpace;
    const char* expected;
};

// Names a row in the failure output. Byte arrays are given by their size, since the largest one in
// the table holds 20,000,000 bytes and would swamp the message.
std::string describe(const ToStringCase& c)
{
    std::ostringstream out;
    out << c.kind << " value "
        << (c.value.type() == QVariant::ByteArray ? QString::number(c.value.toByteArray().size()) + " bytes"
                                                  : c.value.toString())
               .toStdString()
        << " length " << c.maximumLength << (c.keepSpace ? " keep space" : "");
    return out.str();
}

} // namespace

TEST(PropertyDescriptorTest, ValueToStringOfEveryKind)
{
    // Some rows worked out: data sizes divide by 1024, so 20000 bytes are 19.53 and read "19.5
    // kB", while 1023 stays in bytes. 3725 s is 3600 + 2 * 60 + 5, hence "1h02m05s"; with 5
    // characters the seconds go, and length 0 switches to the colon form. "5 voices" is 8
    // characters long, so it survives a length of 8 but shrinks to "5" at 7. The enum has no name
    // for 9 and falls back to the number.
    const ToStringCase cases[] = {
        // Default units: thousands get "k", significant digits follow the magnitude.
        { "float", 1500.0f, 0, false, "1.50k" },
        { "float", 0.5f, 0, false, "0.50" },
        { "float", 123.456f, 0, false, "123" },
        { "float", 12.3456f, 0, false, "12.3" },
        { "float", 1.23456f, 0, false, "1.23" },
        { "float", -0.0004f, 0, false, "0.00" },
        // Negative length: as many decimals as the value needs.
        { "float", 0.5f, -1, false, "0.5" },
        { "float", 0.125f, -1, false, "0.125" },
        { "float", 1500.0f, -1, false, "1.5k" },
        // Default units over 0..1 never estimate a width: full digits at any length.
        { "unitRange", 0.5f, 1, false, "0.50" },
        { "frequency", 1500.0f, 0, true, "1.50 kHz" },
        { "frequency", 1500.0f, 0, false, "1.50kHz" },
        { "frequency", 440.0f, 0, true, "440 Hz" },
        // 20..20000 Hz needs 8 characters for 3 digits, fewer digits below that.
        { "frequency", 1234.0f, 8, false, "1.23kHz" },
        { "frequency", 1234.0f, 7, false, "1.2kHz" },
        { "frequency", 1234.0f, 5, false, "1kHz" },
        { "decibel", -80.0f, 0, false, "-oodB" },
        { "decibel", -80.0f, 0, true, "-oo dB" },
        { "decibel", -120.0f, 5, false, "-oodB" },
        { "decibel", -6.0f, 0, true, "-6.00 dB" },
        { "millisecond", 250.0f, 0, false, "250ms" },
        { "millisecond", 1500.0f, 0, true, "1.50 sec" },
        { "percentage", 42.4f, 0, false, "42%" },
        { "semitone", 2.0f, 0, true, "2.00 st" },
        { "angle", 90.4f, 0, true, "90 Deg" },
        { "angle", 90.4f, 0, false, "90Deg" },
        { "labelledPercentage", 0.0f, 0, false, "Off" },
        { "labelledPercentage", 100.0f, 0, false, "Full" },
        { "labelledPercentage", 42.6f, 0, false, "43%" },
        { "fraction", 0.25f, 0, false, "25%" },
        { "metres", 12.5f, 0, false, "12.5m" },
        { "metres", 12.5f, 0, true, "12.5 m" },
        { "ratio", 4.0f, 0, false, "1:4.0" },
        { "plainNumber", 120.0f, 0, false, "120" },
        { "plainNumber", 120.5f, 0, false, "120.50" },
        // Integers: "oo" above the maximum; the unit goes when the text does not fit.
        { "int", 11, 0, false, "oo voices" },
        { "int", 11, -1, false, "oo" },
        { "int", 5, 0, false, "5 voices" },
        { "int", 5, 8, true, "5 voices" },
        { "int", 5, 7, true, "5" },
        { "enum", 6, 0, false, "Low" },
        { "enum", 9, 0, false, "9" },
        { "flags", 3u, 0, false, "<...>" },
        { "bool", true, 0, false, "On" },
        { "bool", false, 0, false, "Off" },
        { "text", QString("Lead"), 0, false, "Lead" },
        { "data", QByteArray(), 0, false, "No data" },
        { "data", QByteArray(1023, 'x'), 0, false, "1023 Bytes" },
        { "data", QByteArray(1024, 'x'), 0, false, "1.00 kB" },
        { "data", QByteArray(20000, 'x'), 0, false, "19.5 kB" },
        { "data", QByteArray(200000, 'x'), 0, false, "195 kB" },
        { "data", QByteArray(2000000, 'x'), 0, false, "1.91 MB" },
        { "data", QByteArray(20000000, 'x'), 0, false, "19.1 MB" },
        { "timeline", 5.5, 8, false, "5.5sec" },
        { "timeline", 3725.0, 8, false, "1h02m05s" },
        { "timeline", 3725.0, 5, false, "1h02m" },
        { "timeline", 40000.0, -1, false, "11h06m40s" },
        { "timeline", 45.0, -1, false, "00m45s" },
        { "timeline", 3725.0, 0, false, "01:02:05" },
        { "timeline", 61.25, 0, false, "01:01.250" },
    };
    for (const ToStringCase& c : cases) {
        SCOPED_TRACE(describe(c));
        PropertyDescriptor* descriptor = descriptorOfKind(c.kind);
        // Has to be an ASSERT: the descriptor is dereferenced next, so a kind that yields null
        // must end the test here.
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->valueToString(c.value, c.maximumLength, c.keepSpace).toStdString(),
            std::string(c.expected));
    }
}

namespace {

// One typed text and what valueFromString() must make of it, both the returned value and the
// success flag.
struct FromStringCase
{
    const char* kind;
    const char* text;
    // Checked apart from the value, because a rejected number is expected to come back as 0, which
    // can also be a proper value.
    bool ok;
    // Compared as a number unless invalid (then the result must be invalid too).
    QVariant expected;
};

} // namespace

TEST(PropertyDescriptorTest, ValueFromStringOfWhatUsersType)
{
    // Units match in either case, and "2s" shows that the start of "st" is enough for semitones. A
    // scaled unit is undone: "1.5 sec" gives 1500 ms and "25%" of a fraction gives 0.25. A ratio
    // is the second number over the first, so "2:8" gives 4, and "0:8" is refused because it would
    // divide by zero. "-oo" stands for the decibel minimum of -80 and "oo" for the integer
    // infinity value 11. Kinds that cannot be typed at all expect an invalid QVariant instead of
    // 0.
    const FromStringCase cases[] = {
        { "float", "1500", true, 1500.0 },
        { "float", "1.5k", true, 1500.0 },
        { "float", "1.5 K", true, 1500.0 },
        { "float", "  2.5  ", true, 2.5 },
        { "float", "", false, 0.0 },
        { "float", "1 2 3", false, 0.0 },
        { "float", "abc", false, 0.0 },
        { "float", "1.5 M", false, 0.0 },
        { "frequency", "1.2k", true, 1200.0 },
        { "frequency", "1.2 kHz", true, 1200.0 },
        { "frequency", "1.2KHZ", true, 1200.0 },
        { "frequency", "1200", true, 1200.0 },
        { "frequency", "440Hz", true, 440.0 },
        { "frequency", "1.2 MHz", false, 0.0 },
        { "decibel", "-oo", true, -80.0 },
        { "decibel", "- oo dB", true, -80.0 },
        { "decibel", "-OO", true, -80.0 },
        { "decibel", "-6 dB", true, -6.0 },
        { "decibel", "-6", true, -6.0 },
        { "decibel", "-6 dBFS", false, 0.0 },
        { "millisecond", "1.5 sec", true, 1500.0 },
        { "millisecond", "250ms", true, 250.0 },
        { "millisecond", "2 SEC", true, 2000.0 },
        { "semitone", "2s", true, 2.0 },
        { "semitone", "-3.5 st", true, -3.5 },
        { "percentage", "42%", true, 42.0 },
        { "angle", "90 Deg", true, 90.0 },
        { "labelledPercentage", "42%", true, 42.0 },
        { "fraction", "25%", true, 0.25 },
        { "metres", "12 m", true, 12.0 },
        { "metres", "12 km", false, 0.0 },
        { "ratio", "2:8", true, 4.0 },
        { "ratio", "0:8", false, QVariant() },
        { "ratio", "x:8", false, QVariant() },
        { "ratio", "1:2:3", false, QVariant() },
        { "ratio", "3", true, 3.0 },
        { "plainNumber", "128", true, 128.0 },
        { "int", "oo", true, 11 },
        { "int", "OO voices", true, 11 },
        { "int", "7 voices", true, 7 },
        { "int", "7voices", true, 7 },
        { "int", "7 VOICES", true, 7 },
        { "int", "7 cats", false, 0 },
        { "int", "7.5", false, 0 },
        { "enum", "high", true, 7 },
        { "enum", "OFF", true, 5 },
        { "enum", "medium", false, 0 },
        { "bool", "On", false, QVariant() },
        { "flags", "A", false, QVariant() },
        { "data", "12 Bytes", false, QVariant() },
        { "text", "  ", true, QString("  ") },
        // A timeline position cannot be typed, not even in the form it is shown in.
        { "timeline", "1h02m05s", false, QVariant() },
        { "timeline", "12.5sec", false, QVariant() },
        { "timeline", "0", false, QVariant() },
        { "timeline", "abc", false, QVariant() },
    };
    for (const FromStringCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " \"" + c.text + "\"");
        PropertyDescriptor* descriptor = descriptorOfKind(c.kind);
        ASSERT_NE(descriptor, nullptr);
        // Starts as the opposite of the expected answer, so a descriptor that never writes the
        // flag fails the row.
        bool ok = !c.ok;
        const QVariant value = descriptor->valueFromString(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok);
        // The kind of comparison follows the expected value: invalid must stay invalid, text must
        // match exactly, and anything else is compared as a number, which lets int and float
        // results share the table.
        if (!c.expected.isValid())
            EXPECT_FALSE(value.isValid()) << value.toString().toStdString();
        else if (c.expected.type() == QVariant::String)
            EXPECT_EQ(value.toString(), c.expected.toString());
        else
            EXPECT_NEAR(value.toDouble(), c.expected.toDouble(), 1e-4);
    }
}

TEST(PropertyDescriptorTest, TextOfAValueReadsBackAsTheValue)
{
    // Bool, flags, data and timeline are absent because their shown text cannot be read back, as
    // the parsing table expects. The end values -80 dB and 11 voices are included on purpose: they
    // travel as "-oo" and "oo" and must still return as numbers.
    const std::pair<const char*, QList<QVariant>> cases[] = {
        { "float", { 0.5f, 12.25f, 1500.0f, 1999.5f } },
        { "frequency", { 20.0f, 440.0f, 1234.5f, 20000.0f } },
        { "decibel", { -80.0f, -6.5f, 0.0f, 10.0f } },
        { "millisecond", { 250.0f, 1500.0f } },
        { "semitone", { -12.0f, 0.5f } },
        { "percentage", { 42.0f } },
        { "angle", { 90.0f } },
        { "labelledPercentage", { 42.0f } },
        { "fraction", { 0.25f } },
        { "metres", { 12.5f } },
        { "ratio", { 4.0f } },
        { "plainNumber", { 120.0f, 12.25f } },
        { "int", { 3, 11 } },
        { "enum", { 5, 6, 7 } },
        { "text", { QString("Lead Vocal") } },
    };
    for (const auto& c : cases) {
        PropertyDescriptor* descriptor = descriptorOfKind(c.first);
        ASSERT_NE(descriptor, nullptr);
        for (const QVariant& value : c.second) {
            for (bool keepSpace : { false, true }) {
                // A length of -1 keeps the decimals the value needs. The default form would lose
                // them: 12.25 would be cut to three significant digits and could not come back
                // within the tolerance.
                const QString text = descriptor->valueToString(value, -1, keepSpace);
                SCOPED_TRACE(std::string(c.first) + " " + text.toStdString());
                bool ok = false;
                const QVariant back = descriptor->valueFromString(text, &ok);
                EXPECT_TRUE(ok);
                if (value.type() == QVariant::String)
                    EXPECT_EQ(back.toString(), value.toString());
                else
                    EXPECT_NEAR(back.toDouble(), value.toDouble(), 1e-3);
            }
        }
    }
}

TEST(PropertyDescriptorTest, ClampValueKeepsValuesInRange)
{
    // Flags traced in bits: the mask is 11, or 1011. 0xFF lies above it and becomes the whole
    // mask, while 6, or 0110, keeps just the bit they share and becomes 2. The enum runs from 5 to
    // 7, so 0 rises to 5 and 9 drops to 7.
    const struct
    {
        const char* kind;
        QVariant value;
        QVariant expected;
    } cases[] = {
        { "float", 2500.0f, 2000.0f },
        { "float", -1.0f, 0.0f },
        { "float", 700.0f, 700.0f },
        { "decibel", -100.0f, -80.0f },
        { "decibel", 12.0f, 10.0f },
        { "semitone", -30.0f, -24.0f },
        // Infinity allowed: no upper limit.
        { "int", 50, 50 },
        { "int", -3, 0 },
        { "enum", 9, 7 },
        { "enum", 0, 5 },
        // Flags: the mask for too large a value, else only the known bits.
        { "flags", 0xFFu, 11u },
        { "flags", 6u, 2u },
        { "text", QString("x"), QString("x") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value.toString().toStdString());
        const QVariant clamped = descriptorOfKind(c.kind)->clampValue(c.value);
        // Comparing as text lets one check serve floats, integers, flags and strings; the type of
        // the clamped value is not compared here.
        EXPECT_EQ(clamped.toString(), c.expected.toString());
    }
    // The counterpart of the row that leaves 50 alone: with the infinity flag false, the maximum
    // of 10 holds.
    IntPropertyDescriptor bounded("Voices", 1u, 0, 10, false, QString());
    EXPECT_EQ(bounded.clampValue(50).toInt(), 10);
}

// Covers an edit made to one value and applied to another: offsetValue() gets the other value, the
// edited value after the change, and the distance it moved.
TEST(PropertyDescriptorTest, OffsetValueCarriesARelativeEditOver)
{
    // In the first row 200 + 100 gives 300, and the 600 plays no part. In the second 1950 + 100
    // would be 2050 and stops at the range's end, 2000. The angle ignores its delta: 10 becomes
    // 90, not 40.
    const struct
    {
        const char* kind;
        QVariant other;
        QVariant newValue;
        QVariant delta;
        double expected;
    } cases[] = {
        // A linear value curve moves the other value by the same distance.
        { "float", 200.0f, 600.0f, 100.0f, 300.0 },
        { "float", 1950.0f, 600.0f, 100.0f, 2000.0 },
        { "decibel", -10.0f, -3.0f, 3.0f, -7.0 },
        { "int", 4, 7, 2, 6.0 },
        // Angles and non-numeric kinds take the new value.
        { "angle", 10.0f, 90.0f, 30.0f, 90.0 },
        { "bool", false, true, 1, 1.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_NEAR(
            descriptorOfKind(c.kind)->offsetValue(c.other, c.newValue, c.delta).toDouble(), c.expected, 1e-3);
    }
}

TEST(PropertyDescriptorTest, NumericKindsTakeRangeUnitsAndControlPointsFromTheirCurves)
{
    // The cast is unchecked, here and below, so a kind used in this test must keep naming a
    // descriptor of the class it is cast to.
    auto* volume = static_cast<FloatPropertyDescriptor*>(descriptorOfKind("decibel"));
    EXPECT_FLOAT_EQ(volume->minimum(), -80.0f);
    EXPECT_FLOAT_EQ(volume->maximum(), 10.0f);
    EXPECT_EQ(volume->combiningBehavior(), DecibelAdditive);
    EXPECT_FALSE(volume->hasDefaultUnits());
    // -90 lies below the minimum, so the text must read "-oo" without the caller clamping first.
    EXPECT_EQ(volume->numberText(-90.0f), "-oo");
    // The control curve has a flat step at 0 dB; the value curve stays a straight line.
    ASSERT_NE(volume->controlCurve(), volume->valueCurve());
    EXPECT_EQ(volume->valueCurve()->segmentCount(), 1);
    EXPECT_EQ(volume->controlCurve()->segmentCount(), 3);
    // Steps 0.01 along the control from where 0 dB begins and must still read 0 dB, which shows
    // that the middle segment is flat and wide enough to hold the control at that value.
    EXPECT_FLOAT_EQ(volume->controlCurve()->valueAt(volume->controlCurve()->positionAt(0.0f) + 0.01f), 0.0f);

    auto* wet = static_cast<FloatPropertyDescriptor*>(descriptorOfKind("percentage"));
    // Compares pointers: without a special control shape both getters return the very same curve
    // object.
    EXPECT_EQ(wet->controlCurve(), wet->valueCurve());
    EXPECT_FLOAT_EQ(wet->originValue(), 0.0f);

    auto* pitch = static_cast<FloatPropertyDescriptor*>(descriptorOfKind("semitone"));
    EXPECT_FLOAT_EQ(pitch->originValue(), 0.0f);
    EXPECT_EQ(pitch->combiningBehavior(), Additive);

    auto* amount = static_cast<FloatPropertyDescriptor*>(descriptorOfKind("float"));
    EXPECT_TRUE(amount->hasDefaultUnits());
    // Default units: the text that fits one character, which falls back to the fewest digits.
    EXPECT_EQ(amount->numberText(1500.0f), "2k");
    EXPECT_EQ(amount->unitText(1500.0f), "");
    auto* cutoff = static_cast<FloatPropertyDescriptor*>(descriptorOfKind("frequency"));
    EXPECT_EQ(cutoff->numberText(1500.0f), "2");
    // The unit text brings its own leading space, so number and unit can be joined as they are:
    // "2" and " kHz".
    EXPECT_EQ(cutoff->unitText(1500.0f), " kHz");

    auto* voices = static_cast<IntPropertyDescriptor*>(descriptorOfKind("int"));
    EXPECT_EQ(voices->combiningBehavior(), None);
    // One point per integer plus the infinity point at maximum + 3.
    EXPECT_FLOAT_EQ(voices->valueCurve()->valueAt(7.0f), 7.0f);
    // The maximum is 10, so the infinity point sits at 13 and yields 11, one above the maximum.
    // This is the same 11 that the text tables show as "oo".
    EXPECT_FLOAT_EQ(voices->valueCurve()->valueAt(13.0f), 11.0f);
    auto* mode = static_cast<NumericPropertyDescriptor*>(descriptorOfKind("enum"));
    // Enum positions count from 0 while the values start at 5: position 0 is 5, 1 is 6 and 2 is 7.
    EXPECT_FLOAT_EQ(mode->valueCurve()->valueAt(2.0f), 7.0f);
}

TEST(PropertyDescriptorTest, TextValidatorRejectsBlankNamesUnlessAllowed)
{
    // The unique_ptr takes ownership of the validator, so it is deleted when the test ends.
    std::unique_ptr<QValidator> validator(descriptorOfKind("text")->createValidator());
    ASSERT_NE(validator, nullptr);
    const struct
    {
        const char* text;
        QValidator::State state;
    } cases[] = {
        { "Lead", QValidator::Acceptable },
        { " a ", QValidator::Acceptable },
        { "   ", QValidator::Invalid },
        { "", QValidator::Invalid },
    };
    for (const auto& c : cases) {
        // validate() takes the text and the cursor position by non-const reference, so both need
        // to be named variables, made afresh for each row.
        QString text = QString::fromLatin1(c.text);
        int position = 0;
        const QValidator::State state = validator->validate(text, position);
        // Only acceptable against not acceptable is compared; a validator answering Intermediate
        // for a blank name would pass as well.
        EXPECT_EQ(state == QValidator::Acceptable, c.state == QValidator::Acceptable) << c.text;
    }
    TextPropertyDescriptor blankAllowed("Notes", 1);
    // Null is a normal answer meaning that there is nothing to validate, so callers have to check
    // for it before use.
    EXPECT_EQ(blankAllowed.createValidator(), nullptr);
    EXPECT_EQ(descriptorOfKind("float")->createValidator(), nullptr);
}

TEST(PropertyDescriptorTest, DisplayNameAndDefaultSignalEvenWhenUnchanged)
{
    TextPropertyDescriptor descriptor("Name", 0);
    // Both spies have to be attached before the first setter runs, since a spy records only the
    // signals emitted after it was created.
    QSignalSpy names(&descriptor, &PropertyDescriptor::displayNameChanged);
    QSignalSpy defaults(&descriptor, &PropertyDescriptor::defaultValueChanged);
    // Sets the name the descriptor already has. It still counts, which is why two signals are
    // expected below and the one carrying "Title" is at index 1.
    descriptor.setDisplayName("Name");
    descriptor.setDisplayName("Title");
    descriptor.setDefaultValue(QString());
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names.at(1).at(0).toString(), "Title");
    EXPECT_EQ(defaults.count(), 1);
    // Reads the name through Qt's property system, by its string name, rather than through a
    // getter; code that binds to "displayName" by name depends on it.
    EXPECT_EQ(descriptor.property("displayName").toString(), "Title");
}

TEST(PropertyDescriptorTest, EnumNamesValuesAndControlPositions)
{
    // The type of the fourth argument picks its meaning: the int 3 makes the values start at 3, so
    // A is 3 and B is 4, while the bool true reverses the control and leaves the values at 0 to 2.
    const EnumPropertyDescriptor plain(QStringLiteral("Mode"), 0,
        { QStringLiteral("None"), QStringLiteral("Mono"), QStringLiteral("Stereo") });
    const EnumPropertyDescriptor offset(
        QStringLiteral("Pick"), 3, { QStringLiteral("A"), QStringLiteral("B") }, 3);
    const EnumPropertyDescriptor reversed(QStringLiteral("Order"), 0,
        { QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High") }, true);

    const struct
    {
        // A reference, because descriptors are QObjects and cannot be copied into the table; they
        // are declared above it and so outlive it.
        const EnumPropertyDescriptor& descriptor;
        int value;
        const char* text;
    } texts[] = {
        { plain, 1, "Mono" },
        { plain, 7, "7" },
        { plain, -1, "-1" },
        { offset, 4, "B" },
        { offset, 3, "A" },
        { offset, 0, "0" },
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.descriptor.valueToString(t.value), QString::fromLatin1(t.text)) << t.value;

    // The failed parse of "Quad" returns 0, which is also the value of "None", so only the flag
    // tells the two apart.
    const struct
    {
        const EnumPropertyDescriptor& descriptor;
        const char* text;
        int value;
        bool ok;
    } parses[] = {
        { plain, "stereo", 2, true },
        { plain, "Quad", 0, false },
        { offset, "a", 3, true },
    };
    for (const auto& p : parses) {
        bool ok = !p.ok;
        EXPECT_EQ(p.descriptor.valueFromString(QString::fromLatin1(p.text), &ok).toInt(), p.value) << p.text;
        EXPECT_EQ(ok, p.ok) << p.text;
    }

    EXPECT_EQ(plain.clampValue(9).toInt(), 2);
    EXPECT_EQ(plain.clampValue(-4).toInt(), 0);
    EXPECT_EQ(offset.clampValue(0).toInt(), 3);
    EXPECT_EQ(plain.combiningBehavior(), int(None));

    EXPECT_FALSE(plain.reversed());
    // Positions run from 0 to 1 across the list of names, and the result is the value, not the
    // index: the end of the offset list gives 4. Reversal swaps the ends, so 0 gives 2 and 1 gives
    // 0, while the middle stays at 1.
    EXPECT_EQ(plain.valueAtPosition(0.0), 0);
    EXPECT_EQ(plain.valueAtPosition(1.0), 2);
    EXPECT_EQ(offset.valueAtPosition(1.0), 4);
    EXPECT_TRUE(reversed.reversed());
    EXPECT_EQ(reversed.valueAtPosition(0.0), 2);
    EXPECT_EQ(reversed.valueAtPosition(1.0), 0);
    EXPECT_EQ(reversed.valueAtPosition(0.5), 1);
}

TEST(PropertyDescriptorTest, IntegerLimitsTextsAndTheNoLimitStep)
{
    // With the flag true there is one step past the maximum of 64, and that step, 65, means no
    // limit. 64 itself still prints as a number.
    const IntPropertyDescriptor instances(QStringLiteral("Max Instances"), 65u, 1, 64, true, QString());
    const IntPropertyDescriptor bounded(QStringLiteral("Voices"), 4u, 1, 64, false, QString());
    const IntPropertyDescriptor delay(QStringLiteral("Delay"), 0u, 0, 100, false, QStringLiteral(" ms"));

    EXPECT_EQ(instances.valueToString(64), "64");
    EXPECT_EQ(instances.valueToString(65), "oo");
    EXPECT_EQ(delay.valueToString(5), "5 ms");

    // "5 s" fails because "s" is not how " ms" starts, and "ms" alone fails for want of a number.
    // Parsing leaves the range alone, so a caller that needs a legal value must clamp afterwards.
    const struct
    {
        const IntPropertyDescriptor& descriptor;
        const char* text;
        int value;
        bool ok;
    } parses[] = {
        { instances, "oo", 65, true },
        { instances, "Oo", 65, true },
        { instances, "70", 70, true }, // not clamped by parsing
        { instances, "-3", -3, true },
        { delay, "5 ms", 5, true },
        { delay, "5ms", 5, true },
        { delay, "5 MS", 5, true },
        { delay, "5 s", 0, false },
        { delay, "1 2 3", 0, false },
        { delay, "", 0, false },
        { delay, "ms", 0, false },
    };
    for (const auto& p : parses) {
        bool ok = !p.ok;
        EXPECT_EQ(p.descriptor.valueFromString(QString::fromLatin1(p.text), &ok).toInt(), p.value) << p.text;
        EXPECT_EQ(ok, p.ok) << p.text;
    }

    const struct
    {
        const IntPropertyDescriptor& descriptor;
        QVariant value;
        int expected;
    } clamps[] = {
        { instances, 70, 70 }, // no upper bound with the no-limit step
        { instances, 0, 1 },
        { bounded, 70, 64 },
        // Fractions are cut toward zero, not rounded.
        { bounded, 2.7, 2 },
        { delay, 99.9f, 99 },
        { delay, -0.5, 0 },
    };
    for (const auto& c : clamps) {
        const QVariant clamped = c.descriptor.clampValue(c.value);
        // The type is checked as well as the number: a double 2.7 handed back unchanged would be
        // rounded to 3 by toInt(), whereas the clamp must return a real int, already cut to 2.
        EXPECT_EQ(clamped.type(), QVariant::Int);
        EXPECT_EQ(clamped.toInt(), c.expected) << c.value.toString().toStdString();
    }
}
