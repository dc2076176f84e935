/*
 * Covers the values of managed properties: conversion to a declared data type, the text form,
 * defaults, edit commands, change events and the marking of files as modified. A value set by name
 * on the object becomes an undoable command inside a macro and is applied at once outside one,
 * while applyValue writes straight to the property. The last two tests attach a registry, a file
 * mapper and a UnitOfWork to the fixture's data set and follow an edit from the property to the
 * file that has to be saved.
 */
#include "ObjectModelTestSupport.h"

#include "DataTypeConversion.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedPropertyChangeEvent.h"
#include "TestObjects.h"
#include "UndoMacroScope.h"
#include "UnitOfWork.h"

#include <QColor>
#include <QSignalSpy>

namespace {
struct ConversionCase
{
    const char* label;
    int type;
    QVariant input;
    QVariant expected;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase>
{
};

// The label is used unchanged as the test name, so it may hold only letters, digits and
// underscores.
std::string caseName(const ::testing::TestParamInfo<ConversionCase>& info)
{
    return info.param.label;
}
} // namespace

TEST_P(ConversionTest, ConvertsToTheDataType)
{
    const ConversionCase& c = GetParam();
    const QVariant result = convertToDataType(c.type, c.input);
    // The type is compared on its own because variants of different number types can be equal: an
    // int 42 equals an unsigned 42, and a conversion to the wrong type would pass the second
    // check.
    EXPECT_EQ(result.userType(), c.expected.userType()) << c.label;
    EXPECT_EQ(result, c.expected) << c.label;
}

// Besides the plain conversions, the rows fix the edge cases: type codes outside the known range
// leave the input as it is, and text that can't be converted gives 0 for a number and an invalid
// colour for a colour. Enum and flags values are held as int. The byte array needs its explicit
// length, since its first byte is zero and would end a C string.
INSTANTIATE_TEST_SUITE_P(DataTypes, ConversionTest,
    ::testing::Values(ConversionCase { "InvalidStaysInvalid", DataType::Int, QVariant(), QVariant() },
        ConversionCase {
            "UnknownCodeUnchanged", -1, QVariant(QStringLiteral("7")), QVariant(QStringLiteral("7")) },
        ConversionCase {
            "CodePastRangeUnchanged", 13, QVariant(QStringLiteral("7")), QVariant(QStringLiteral("7")) },
        ConversionCase { "VariantUnchanged", DataType::Variant, QVariant(3), QVariant(3) },
        ConversionCase { "String", DataType::String, QVariant(12), QVariant(QStringLiteral("12")) },
        ConversionCase { "Float", DataType::Float, QVariant(QStringLiteral("0.5")), QVariant(0.5f) },
        ConversionCase { "Double", DataType::Double, QVariant(QStringLiteral("0.25")), QVariant(0.25) },
        ConversionCase { "Bool", DataType::Bool, QVariant(QStringLiteral("true")), QVariant(true) },
        ConversionCase { "Int", DataType::Int, QVariant(QStringLiteral("42")), QVariant(42) },
        ConversionCase { "IntFromText", DataType::Int, QVariant(QStringLiteral("many")), QVariant(0) },
        ConversionCase { "UInt", DataType::UInt, QVariant(QStringLiteral("9")), QVariant(9u) },
        ConversionCase { "Enum", DataType::Enum, QVariant(QStringLiteral("2")), QVariant(2) },
        ConversionCase { "Flags", DataType::Flags, QVariant(QStringLiteral("6")), QVariant(6) },
        ConversionCase {
            "Color", DataType::Color, QVariant(QStringLiteral("#ff0000")), QVariant(QColor(Qt::red)) },
        ConversionCase {
            "BadColor", DataType::Color, QVariant(QStringLiteral("no colour")), QVariant(QColor()) },
        ConversionCase { "Guid", DataType::Guid,
            QVariant(QStringLiteral("{12345678-1234-1234-1234-123456789abc}")),
            QVariant(QUuid(QStringLiteral("{12345678-1234-1234-1234-123456789abc}"))) },
        ConversionCase { "StringList", DataType::StringList, QVariant(QStringLiteral("a")),
            QVariant(QStringList { QStringLiteral("a") }) },
        ConversionCase { "ByteArrayFromBase64", DataType::ByteArray, QVariant(QStringLiteral("AAEC")),
            QVariant(QByteArray("\x00\x01\x02", 3)) }),
    caseName);

TEST_F(ObjectModelTest, ValueTextRoundTrips)
{
    ManagedObjectPtr folder = createFolder();
    ManagedProperty* gain = folder->property("gain");
    gain->applyValue(0.1f);
    // A float is written with nine significant digits, the number that is enough to read any float
    // back exactly, and a double with seventeen. Trailing zeros are dropped, so 2.0 becomes "2".
    EXPECT_EQ(gain->valueText(), QVariant(QStringLiteral("0.100000001")));
    EXPECT_EQ(convertToDataType(DataType::Float, gain->valueText()), QVariant(0.1f));
    gain->applyValue(2.0f);
    EXPECT_EQ(gain->valueText(), QVariant(QStringLiteral("2")));

    ManagedProperty* precise = folder->property("precise");
    precise->applyValue(0.1);
    EXPECT_EQ(precise->valueText(), QVariant(QStringLiteral("0.10000000000000001")));
    EXPECT_EQ(convertToDataType(DataType::Double, precise->valueText()), QVariant(0.1));

    ManagedProperty* blob = folder->property("blob");
    const QByteArray bytes("\x00\xff\x10", 3);
    blob->applyValue(convertToDataType(DataType::ByteArray, QString::fromLatin1(bytes.toBase64())));
    EXPECT_EQ(blob->value().toByteArray(), bytes);
    // Bytes have no text form of their own, so they are written as base64, the form in which the
    // conversion above takes them in.
    EXPECT_EQ(blob->valueText(), QVariant(QString::fromLatin1(bytes.toBase64())));

    ManagedProperty* notes = folder->property("notes");
    notes->applyValue(QStringList { QStringLiteral("x"), QStringLiteral("y") });
    // A list stays a list of strings and is not joined into one text.
    EXPECT_EQ(notes->valueText(), QVariant(QStringList { QStringLiteral("x"), QStringLiteral("y") }));
    EXPECT_EQ(folder->property("count")->valueText(), QVariant(QString())); // unset, no default
}

TEST_F(ObjectModelTest, DefaultsAreResolvedToTheDataType)
{
    ManagedObjectPtr folder = createFolder();
    // The default already has the declared type, a float here, and not the text of a schema file.
    // A property without a default gives an invalid value until it is set.
    EXPECT_EQ(folder->property("gain")->value(), QVariant(1.0f));
    EXPECT_EQ(folder->property("enabled")->value(), QVariant(true));
    EXPECT_FALSE(folder->property("count")->value().isValid());
}

TEST_F(ObjectModelTest, SetValueCommandOnlyForChanges)
{
    ManagedObjectPtr folder = createFolder();
    ManagedProperty* gain = folder->property("gain");
    // The default is the effective value: no command, and the property stays unset.
    EXPECT_EQ(gain->setValueCommand(1.0f), nullptr);
    EXPECT_FALSE(gain->isSet());
    // Byte arrays always make a command.
    std::unique_ptr<EditCommand> bytes(folder->property("blob")->setValueCommand(QByteArray()));
    // The caller owns the returned command, hence the unique_ptr. It is never run, so the property
    // is not changed.
    EXPECT_NE(bytes, nullptr);
    // Only an invalid value clears a set property.
    gain->applyValue(0.5f);
    EXPECT_TRUE(gain->isSet());
    gain->applyValue(QVariant());
    EXPECT_FALSE(gain->isSet());
    // Once cleared, the property shows its default again and not the 0.5 it held before.
    EXPECT_EQ(gain->value(), QVariant(1.0f));
}

TEST_F(ObjectModelTest, ApplyValueDeliversTheChangeEvent)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    auto* recorder = static_cast<Item*>(item.data());
    // Creating and linking the item may already have written to the log, so it is emptied to leave
    // only the change under test.
    recorder->log.clear();
    QSignalSpy indexes(item.data(), &ManagedObject::propertyChangedAtIndex);
    item->setPropertyValue("label", QStringLiteral("kick"));
    EXPECT_EQ(recorder->log, QStringList({ QStringLiteral("property:label") }));
    ASSERT_EQ(indexes.count(), 1);
    // The signal carries the index from the property's description, which lets a listener find the
    // property without comparing names.
    EXPECT_EQ(indexes.first().first().toInt(), item->property("label")->description()->index);
}

// Counts the property change events an object receives, as an observer would.
class PropertyEventCounter : public QObject
{
public:
    int count = 0;
    // An event filter sees each event before the object does. Returning false passes it on, so
    // counting does not keep the object from handling its own change.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == ManagedPropertyChangeEvent::eventType())
            ++count;
        return false;
    }
};

TEST_F(ObjectModelTest, UnobservedStoreAnnouncesNothingOnlyForPlainObjects)
{
    // A plain generic object: stored, no event.
    ManagedObjectPtr generic(
        model->entity(QStringLiteral("Item"))->createGenericInstance(QUuid::createUuid()));
    PropertyEventCounter genericEvents;
    generic->installEventFilter(&genericEvents);
    QSignalSpy genericIndexes(generic.data(), &ManagedObject::propertyChangedAtIndex);
    // Nothing listens on a plain generic object in the way a model class does, so the value is
    // stored without an event or a signal, even though a filter and a spy are attached here.
    generic->property("label")->storeUnobserved(QStringLiteral("kick"));
    EXPECT_EQ(generic->property("label")->storedValue(), QVariant(QStringLiteral("kick")));
    EXPECT_EQ(genericEvents.count, 0);
    EXPECT_EQ(genericIndexes.count(), 0);
    // An invalid value clears the property, just as with applyValue.
    generic->property("label")->storeUnobserved(QVariant());
    EXPECT_FALSE(generic->property("label")->isSet());

    // A model class handles its changes: it is announced as applyValue does.
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    auto* recorder = static_cast<Item*>(item.data());
    recorder->log.clear();
    PropertyEventCounter itemEvents;
    item->installEventFilter(&itemEvents);
    QSignalSpy indexes(item.data(), &ManagedObject::propertyChangedAtIndex);
    // The same call on an Item, whose class handles its changes: the log, the filter and the
    // signal must each report it exactly once.
    item->property("label")->storeUnobserved(QStringLiteral("snare"));
    EXPECT_EQ(item->stringPropertyValue("label"), QStringLiteral("snare"));
    EXPECT_EQ(recorder->log, QStringList({ QStringLiteral("property:label") }));
    EXPECT_EQ(itemEvents.count, 1);
    EXPECT_EQ(indexes.count(), 1);
}

TEST_F(ObjectModelTest, TransientChangeInMacroIsNotUndone)
{
    ManagedObjectPtr folder = createFolder();
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        folder->setPropertyValue("notes", QStringLiteral("kept"));
        folder->setPropertyValue("count", 3);
    }
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    // The edit of "notes" is not recorded even inside a macro and survives the undo. Only "count"
    // goes back, from 3 to unset, which reads as 0.
    EXPECT_EQ(folder->stringPropertyValue("notes"), QStringLiteral("kept"));
    EXPECT_EQ(folder->intPropertyValue("count"), 0);
}

TEST_F(ObjectModelTest, CloneKeepsTheOldValue)
{
    ManagedObjectPtr folder = createFolder();
    folder->setPropertyValue("count", 2);
    std::unique_ptr<EditCommand> command(folder->property("count")->setValueCommand(5));
    command->redo();
    // Cloned while the property already holds 5. The copy has to carry over the old value 2 from
    // the command: if it read the property anew, its undo would leave 5.
    std::unique_ptr<EditCommand> copy(command->clone());
    command->undo();
    EXPECT_EQ(folder->intPropertyValue("count"), 2);
    copy->redo();
    EXPECT_EQ(folder->intPropertyValue("count"), 5);
    copy->undo();
    EXPECT_EQ(folder->intPropertyValue("count"), 2);
}

TEST_F(ObjectModelTest, UndoablePropertyEditsCountTheFileModified)
{
    auto* registry = new ManagedObjectDataSetRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr folder = createFolder();
    auto* mapper
        = new ManagedObjectFileMapper(registry, folder.data(), QStringLiteral("Metadata/Folder/f.xml"));
    // Ties the folder's id to the mapper, so an edit of the folder counts as a change of that
    // file.
    registry->addFileMapper(mapper, { folder->id() });
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        folder->setPropertyValue("count", 1);
    }
    EXPECT_TRUE(registry->isFileModified(mapper));
    stack()->undo();
    // Undo takes the change back out of the file's count, so a file whose edits are all undone
    // needs no saving. Redo adds it again.
    EXPECT_FALSE(registry->isFileModified(mapper));
    stack()->redo();
    EXPECT_TRUE(registry->isFileModified(mapper));
    // An edit outside a macro is applied at once and stays to be saved.
    stack()->undo();
    EXPECT_FALSE(registry->isFileModified(mapper));
    folder->setPropertyValue("count", 4);
    EXPECT_TRUE(registry->isFileModified(mapper));
}

TEST_F(ObjectModelTest, PersistentChangesReachTheUnitOfWork)
{
    auto* registry = new ManagedObjectDataSetRegistry(dataSet);
    dataSet->setRegistry(registry);
    UnitOfWork unit;
    dataSet->setUnitOfWork(&unit);
    ManagedObjectPtr folder = createFolder();
    auto* mapper = new ManagedObjectFileMapper(registry, folder.data(), QStringLiteral("f.xml"));
    registry->addFileMapper(mapper, { folder->id() });
    // Linking the folder already touched the files of the workspace and the folder.
    folder->setPropertyValue("notes", QStringLiteral("transient"));
    // A change of a transient property leaves the file out of the edited ones, since there is
    // nothing new to save.
    EXPECT_FALSE(unit.editedFiles().contains(mapper));
    folder->setPropertyValue("count", 1);
    EXPECT_TRUE(unit.editedFiles().contains(mapper));
    // The spy is connected before the event loop runs, so the signal can't be missed. The wait
    // runs the loop for up to two seconds, and once the session has finished the set of edited
    // files must be empty.
    QSignalSpy finished(&unit, &UnitOfWork::sessionFinished);
    EXPECT_TRUE(finished.wait(2000));
    EXPECT_TRUE(unit.editedFiles().isEmpty());
    // The unit lives on the test's stack, while the data set belongs to the fixture and outlasts
    // it. Detaching it keeps the data set from holding a pointer to a destroyed unit.
    dataSet->setUnitOfWork(nullptr);
}
