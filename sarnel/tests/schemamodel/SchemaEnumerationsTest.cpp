/*
 * Pins down how schema texts become enumeration values, which texts count as true, and how values
 * are converted to a data type. The tests call schemaEnumFromText, schemaTruth and
 * convertToDataType directly, without loading a model, and share no state, so their order does not
 * matter. Expected values are written out, so a changed text, code or fallback shows up here.
 */
#include "SchemaEnumerations.h"
#include "DataTypeConversion.h"

#include <QColor>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The expected value is a plain int so that the table fixes the numeric codes themselves and not
// just the enumerator names.
struct EnumCase
{
    const char* text;
    int expected;
};

TEST(SchemaEnumerations, EveryDataTypeTextIsRecognised)
{
    // Renumbering a data type fails here even if text and enumerator still match. The last valid
    // code is 12, which makes 13 an unknown one in the conversion test below.
    const EnumCase cases[] = {
        { "variant", 0 },
        { "string", 1 },
        { "float", 2 },
        { "double", 3 },
        { "bool", 4 },
        { "int", 5 },
        { "uint", 6 },
        { "enum", 7 },
        { "flags", 8 },
        { "color", 9 },
        { "guid", 10 },
        { "stringlist", 11 },
        { "bytearray", 12 },
        // Letter case matters, and unknown or empty texts give "no type".
        { "String", -1 },
        { "BOOL", -1 },
        { "", -1 },
        { "text", -1 },
    };
    // The second argument is what comes back for an unrecognised text; Invalid equals the -1 in
    // the table.
    for (const EnumCase& c : cases)
        EXPECT_EQ(schemaEnumFromText(QString::fromLatin1(c.text), DataType::Invalid), c.expected) << c.text;
}

TEST(SchemaEnumerations, RelationshipEnumerationTexts)
{
    // With Invalid as fallback, any other result proves that the text was recognised.
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("toone"), Cardinality::Invalid), Cardinality::ToOne);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("tomany"), Cardinality::Invalid), Cardinality::ToMany);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("ToOne"), Cardinality::Invalid), Cardinality::Invalid);
    // The fallback is ToMany here, so the result shows that "invalid" is itself a known text and
    // not a miss.
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("invalid"), Cardinality::ToMany), Cardinality::Invalid);

    // None is a value of its own, distinct from Invalid. Using None as fallback would make this
    // check pass even for an unknown text.
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("none"), Ordering::Invalid), Ordering::None);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("ordered"), Ordering::Invalid), Ordering::Ordered);

    EXPECT_EQ(schemaEnumFromText(QStringLiteral("none"), EncodingMethod::Invalid), EncodingMethod::None);
    EXPECT_EQ(
        schemaEnumFromText(QStringLiteral("reference"), EncodingMethod::Invalid), EncodingMethod::Reference);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("embed"), EncodingMethod::Invalid), EncodingMethod::Embed);

    EXPECT_EQ(schemaEnumFromText(QStringLiteral("onload"), LoadingMethod::Invalid), LoadingMethod::OnLoad);
    EXPECT_EQ(
        schemaEnumFromText(QStringLiteral("precached"), LoadingMethod::Invalid), LoadingMethod::PreCached);

    EXPECT_EQ(schemaEnumFromText(QStringLiteral("sever"), NullifyBehavior::Invalid), NullifyBehavior::Sever);
    EXPECT_EQ(
        schemaEnumFromText(QStringLiteral("cascade"), NullifyBehavior::Invalid), NullifyBehavior::Cascade);

    EXPECT_EQ(schemaEnumFromText(QStringLiteral("none"), CopyBehavior::Invalid), CopyBehavior::None);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("deep"), CopyBehavior::Invalid), CopyBehavior::Deep);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("shallow"), CopyBehavior::Invalid), CopyBehavior::Shallow);

    EXPECT_EQ(
        schemaEnumFromText(QStringLiteral("persistent"), StorageType::Invalid), StorageType::Persistent);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("transient"), StorageType::Invalid), StorageType::Transient);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("value"), PropertyType::Invalid), PropertyType::Value);
    EXPECT_EQ(schemaEnumFromText(QStringLiteral("filereference"), PropertyType::Invalid),
        PropertyType::FileReference);
}

// Only the empty text, "0" and "false" in any letter case are false. Everything else is true, even
// "no".
TEST(SchemaEnumerations, TruthRule)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        { "", false },
        { "0", false },
        { "false", false },
        { "FALSE", false },
        { "False", false },
        { "true", true },
        { "1", true },
        { "yes", true },
        { "optional", true },
        { "no", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(schemaTruth(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(DataTypeConversion, ConvertsTextToEachType)
{
    // The input may be something other than text: here an int becomes a string.
    EXPECT_EQ(convertToDataType(DataType::String, 12).toString(), QStringLiteral("12"));
    // Float and double are told apart by userType(), since a comparison of the numbers would not
    // reveal the wrong one.
    EXPECT_EQ(convertToDataType(DataType::Float, QStringLiteral("0.5")).userType(), QMetaType::Float);
    EXPECT_FLOAT_EQ(convertToDataType(DataType::Float, QStringLiteral("0.5")).toFloat(), 0.5f);
    EXPECT_EQ(convertToDataType(DataType::Double, QStringLiteral("2.25")).userType(), QMetaType::Double);
    EXPECT_EQ(convertToDataType(DataType::Bool, QStringLiteral("false")), QVariant(false));
    EXPECT_EQ(convertToDataType(DataType::Bool, QStringLiteral("0")), QVariant(false));
    EXPECT_EQ(convertToDataType(DataType::Bool, QStringLiteral("True")), QVariant(true));
    EXPECT_EQ(convertToDataType(DataType::Int, QStringLiteral("-3")), QVariant(-3));
    // Text that is not a number gives a valid 0 and not an invalid QVariant, so the result alone
    // does not show that parsing failed.
    EXPECT_EQ(convertToDataType(DataType::Int, QStringLiteral("abc")), QVariant(0));
    // Enum and flags values are converted to plain ints.
    EXPECT_EQ(convertToDataType(DataType::Enum, QStringLiteral("2")), QVariant(2));
    EXPECT_EQ(convertToDataType(DataType::Flags, QStringLiteral("5")), QVariant(5));
    EXPECT_EQ(convertToDataType(DataType::UInt, QStringLiteral("7")).userType(), QMetaType::UInt);
    EXPECT_EQ(convertToDataType(DataType::StringList, QStringLiteral("a")), QVariant(QStringList { "a" }));
    // Byte arrays are read as base64 text, not taken over character by character.
    EXPECT_EQ(
        convertToDataType(DataType::ByteArray, QStringLiteral("aGVsbG8=")), QVariant(QByteArray("hello")));
    // A fresh id is turned into text and back, so the check does not depend on one chosen value.
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(convertToDataType(DataType::Guid, id.toString()).toUuid(), id);
}

TEST(DataTypeConversion, ColorsFromNamesAndInvalidNames)
{
    const QVariant red = convertToDataType(DataType::Color, QStringLiteral("#ff0000"));
    ASSERT_EQ(red.userType(), QMetaType::QColor);
    EXPECT_EQ(red.value<QColor>(), QColor(255, 0, 0));
    const QVariant none = convertToDataType(DataType::Color, QStringLiteral("notacolour"));
    // An unknown colour name still gives a QVariant of colour type; only the QColor inside is
    // invalid. Callers have to ask the colour, not the QVariant.
    ASSERT_EQ(none.userType(), QMetaType::QColor);
    EXPECT_FALSE(none.value<QColor>().isValid());
}

TEST(DataTypeConversion, InvalidValuesAndUnknownCodesPassUnchanged)
{
    // A missing value stays missing and does not turn into 0, unlike the unreadable text "abc"
    // above.
    EXPECT_FALSE(convertToDataType(DataType::Int, QVariant()).isValid());
    const QVariant text(QStringLiteral("1.5"));
    EXPECT_EQ(convertToDataType(DataType::Invalid, text), text);
    // One past the last data type code: the value is handed back unchanged instead of being
    // dropped.
    EXPECT_EQ(convertToDataType(13, text), text);
    EXPECT_EQ(convertToDataType(DataType::Variant, text), text);
}

} // namespace
