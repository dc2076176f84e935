/*
 * Checks how an accessor reads, writes, resets and watches one property of an object, how a write
 * spreads to equivalent objects, and how descriptor sets keep their names, order and ownership.
 * The fixture joins three buses, a selection and a bulk edit model; the accessor's list of
 * equivalents is awaited in the event loop before a test writes. Volume writes then go through the
 * accessor and are checked on the buses themselves. The descriptor set tests manage the lifetime
 * of their descriptors by hand.
 */
#include "AccessTestSupport.h"

#include "BulkEditEvaluator.h"
#include "BulkEditModel.h"
#include "BulkEditWatcher.h"
#include "LinearCurveStrategy.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedProperty.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/TextPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "RootObserverNode.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Supplies no observer tree, so the equivalents seen in these tests come from the base class's own
// rule.
class BaseRuleEvaluator : public BulkEditEvaluator
{
public:
    using BulkEditEvaluator::BulkEditEvaluator;

protected:
    RootObserverNode* createObserverTree(ManagedObject*) override { return nullptr; }
};

class ReadOnlyAccessor : public PropertyAccessor
{
public:
    using PropertyAccessor::PropertyAccessor;
    bool isReadOnly() const override { return true; }
};

using Objects = QList<ManagedObject*>;

} // namespace

class PropertyAccessorTest : public AccessTest
{
protected:
    void SetUp() override
    {
        AccessTest::SetUp();
        bulkEditModel = new BulkEditModel;
        // The evaluator is not kept in a variable: constructing it with the model registers it
        // there, which is how the next line can reach it through evaluators().
        new BaseRuleEvaluator(bulkEditModel);
        bulkEditModel->evaluators().first()->setSelectionModel(&selection);
        a = bus("A");
        b = bus("B");
        c = bus("C");
    }

    void TearDown() override
    {
        // The model goes before the selection is cleared, so clearing starts no evaluation. The
        // selection holds references to its objects and lets them go before the base fixture is
        // torn down.
        delete bulkEditModel;
        selection.clearCurrentAndSelection();
        AccessTest::TearDown();
    }

    // An accessor of a's property with b and c selected as equivalent objects.
    PropertyAccessor* multiSelectionAccessor(const QByteArray& property)
    {
        selection.setCurrent(a);
        selection.setSelection({ a, b, c });
        auto* accessor = new PropertyAccessor(a, property, &owner);
        accessor->setBulkEditModel(bulkEditModel);
        // The wait runs the event loop, in which the equivalents may still arrive. The count is 2
        // for three selected objects because a, the accessor's own object, is not among its
        // equivalents.
        const bool ready = QTest::qWaitFor([&] { return accessor->analogousAccessors().size() == 2; }, 5000);
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
        // function that returns one. After a timeout the caller still gets the accessor, with its
        // list incomplete.
        EXPECT_TRUE(ready);
        return accessor;
    }

    float volume(ManagedObject* object) const { return object->floatPropertyValue("volume"); }

    // Parent of the accessors from multiSelectionAccessor(). As a fixture member it is destroyed
    // after TearDown(), so those accessors outlive the bulk edit model they were given.
    QObject owner;
    ManagedObjectSelectionModel selection;
    BulkEditModel* bulkEditModel = nullptr;
    TestBus* a = nullptr;
    TestBus* b = nullptr;
    TestBus* c = nullptr;
};

TEST_F(PropertyAccessorTest, MultiSelectionWriteEditsEveryEquivalentObjectInOneUndoStep)
{
    PropertyAccessor* accessor = multiSelectionAccessor("volume");
    // A start value unlike the others' 0 lets the undo check below tell whether each object gets
    // its own old value back. It is set before the spy exists, so its change is not counted.
    b->setPropertyValue("volume", -20.0f);
    QSignalSpy analogousChanged(accessor, &PropertyAccessor::analogousValuesChanged);
    const int steps = stack()->count();
    {
        UndoMacroScope scope(QStringLiteral("Set Volume"));
        accessor->beginEdit();
        accessor->setValue(-12.0f);
    }
    for (ManagedObject* object :
        { static_cast<ManagedObject*>(a), static_cast<ManagedObject*>(b), static_cast<ManagedObject*>(c) })
        EXPECT_FLOAT_EQ(volume(object), -12.0f);
    EXPECT_EQ(analogousChanged.count(), 1);
    EXPECT_EQ(accessor->analogousValues(), (QList<QVariant> { -12.0f, -12.0f }));
    ASSERT_EQ(stack()->count(), steps + 1);
    stack()->undo();
    EXPECT_FLOAT_EQ(volume(a), 0.0f);
    EXPECT_FLOAT_EQ(volume(b), -20.0f);
    EXPECT_FLOAT_EQ(volume(c), 0.0f);

    // The descriptor's range applies to every object.
    {
        UndoMacroScope scope(QStringLiteral("Set Volume"));
        accessor->setValue(-200.0f);
    }
    EXPECT_FLOAT_EQ(volume(a), -80.0f);
    EXPECT_FLOAT_EQ(volume(c), -80.0f);
}

TEST_F(PropertyAccessorTest, RelativeWriteKeepsEachObjectsOffset)
{
    a->setPropertyValue("volume", -10.0f);
    b->setPropertyValue("volume", -20.0f);
    c->setPropertyValue("volume", 0.0f);
    PropertyAccessor* accessor = multiSelectionAccessor("volume");
    accessor->beginEdit();
    // The second argument asks for a relative write: a goes from -10 to -4, a change of +6, and
    // the same +6 takes b from -20 to -14 and c from 0 to 6.
    accessor->assignValue(-4.0f, true);
    EXPECT_FLOAT_EQ(volume(a), -4.0f);
    EXPECT_FLOAT_EQ(volume(b), -14.0f);
    EXPECT_FLOAT_EQ(volume(c), 6.0f);

    // A switch has nothing to keep: every object takes the new value.
    PropertyAccessor* mute = multiSelectionAccessor("mute");
    mute->beginEdit();
    mute->assignValue(true, true);
    EXPECT_TRUE(b->boolPropertyValue("mute"));
    EXPECT_TRUE(c->boolPropertyValue("mute"));
}

TEST_F(PropertyAccessorTest, ResetRestoresTheDefault)
{
    PropertyAccessor* accessor = multiSelectionAccessor("volume");
    accessor->setValue(-6.0f);
    // Proves the write reached c; otherwise the 0 read after the reset could be the value it had
    // from the start.
    ASSERT_FLOAT_EQ(volume(c), -6.0f);
    accessor->resetValue();
    EXPECT_FLOAT_EQ(volume(a), 0.0f);
    EXPECT_FLOAT_EQ(volume(b), 0.0f);
    EXPECT_FLOAT_EQ(volume(c), 0.0f);

    // Without a descriptor the stored value is cleared and the schema default shows.
    PropertyAccessor label(a, "label");
    label.setValue(QStringLiteral("Drums"));
    ASSERT_EQ(a->stringPropertyValue("label"), "Drums");
    label.resetValue();
    // An empty string written by the reset would read the same through value(); isSet() is what
    // shows that the stored value is gone.
    EXPECT_FALSE(a->property("label")->isSet());
    EXPECT_EQ(label.value().toString(), "");
}

TEST_F(PropertyAccessorTest, TextEntryParsesThroughTheDescriptor)
{
    PropertyAccessor accessor(a, "volume");
    // The rows run in order on one accessor, so a refused text shows as the value the row before
    // left: "loud" expects the -6 of "-6 dB", and "1 2 3" the 3 of "3". Moving a row changes what
    // its neighbour should expect.
    const struct
    {
        const char* text;
        float expected;
    } cases[] = {
        { "-6 dB", -6.0f },
        { "loud", -6.0f },
        { "-oo", -80.0f },
        // Text beyond the range reads, and the write clamps it.
        { "30 dB", 10.0f },
        { "-200", -80.0f },
        { "3", 3.0f },
        { "1 2 3", 3.0f },
    };
    for (const auto& c : cases) {
        accessor.setValueAsString(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(volume(a), c.expected) << c.text;
    }
    EXPECT_EQ(accessor.valueAsString(accessor.value(), 0, true), "3.00 dB");

    // Without a descriptor the text itself is written.
    PropertyAccessor label(a, "label");
    label.setValueAsString(QStringLiteral("Lead"));
    EXPECT_EQ(a->stringPropertyValue("label"), "Lead");
    // An invalid value makes the accessor format the property's current one, so "Lead" comes from
    // the bus and not from the argument.
    EXPECT_EQ(label.valueAsString(QVariant(), -1, true), "Lead");
    EXPECT_EQ(label.displayName(), "");
    EXPECT_EQ(accessor.displayName(), "Volume");
}

TEST_F(PropertyAccessorTest, UnknownPropertyReadsInvalidAndWritesNothing)
{
    PropertyAccessor accessor(a, "loudness");
    // Construction succeeds for a name the object lacks; the accessor then holds a null name, and
    // its reads and writes find nothing to act on.
    EXPECT_TRUE(accessor.propertyName().isNull());
    EXPECT_FALSE(accessor.value().isValid());
    QSignalSpy changes(&accessor, &PropertyAccessor::valueChanged);
    const int steps = stack()->count();
    {
        UndoMacroScope scope(QStringLiteral("Set"));
        accessor.setValue(1.0f);
    }
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(PropertyAccessorTest, ReadOnlyAccessorChangesNothing)
{
    ReadOnlyAccessor accessor(a, "volume");
    QSignalSpy changes(&accessor, &PropertyAccessor::valueChanged);
    accessor.beginEdit();
    accessor.setValue(-3.0f);
    accessor.setValueAsString(QStringLiteral("-3"));
    accessor.resetValue();
    // A reset also ends at 0, so this check alone would miss writes undone by the last call; the
    // signal count below covers them.
    EXPECT_FLOAT_EQ(volume(a), 0.0f);
    EXPECT_FALSE(accessor.valueAtBeginEdit().isValid());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(PropertyAccessorTest, ValueChangesAreReportedForTheBoundPropertyOnly)
{
    PropertyAccessor accessor(a, "volume");
    QSignalSpy changes(&accessor, &PropertyAccessor::valueChanged);
    a->setPropertyValue("pitch", 2.0f);
    a->setPropertyValue("volume", -3.0f);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FLOAT_EQ(changes.at(0).at(0).toFloat(), -3.0f);

    // A Qt property is read, written and followed through its notify signal.
    PropertyAccessor title(a, "title");
    QSignalSpy titleChanges(&title, &PropertyAccessor::valueChanged);
    title.setValue(QStringLiteral("Strings"));
    // The title property is stored in the bus's label, so a write through the Qt property shows up
    // under the managed name.
    EXPECT_EQ(a->stringPropertyValue("label"), "Strings");
    EXPECT_EQ(title.value().toString(), "Strings");
    EXPECT_EQ(titleChanges.count(), 1);
}

TEST_F(PropertyAccessorTest, EquivalentsChangingDuringAWriteAreRebuiltAfterIt)
{
    PropertyAccessor* accessor = multiSelectionAccessor("volume");
    bool deselected = false;
    // The slot runs in the middle of setValue() and shrinks the selection while the write is still
    // under way. The flag lets it act just once.
    QObject::connect(accessor, &PropertyAccessor::valueChanged, &owner, [&] {
        if (!deselected) {
            deselected = true;
            selection.setSelection({ a, c });
        }
    });
    QSignalSpy analogousChanged(accessor, &PropertyAccessor::analogousValuesChanged);
    accessor->setValue(-9.0f);
    // Both old equivalents were written; the rebuild waited for the end of the write.
    EXPECT_FLOAT_EQ(volume(b), -9.0f);
    EXPECT_FLOAT_EQ(volume(c), -9.0f);
    // The list is empty as soon as setValue() returns: the old accessors are dropped first, and
    // the one for c comes later through the event loop.
    EXPECT_TRUE(accessor->analogousAccessors().isEmpty());
    EXPECT_EQ(analogousChanged.count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessor->analogousAccessors().size() == 1; }, 5000));
    EXPECT_EQ(accessor->analogousAccessors().first()->object(), c);
}

TEST_F(PropertyAccessorTest, AnEquivalentThatStaysKeepsItsAccessor)
{
    PropertyAccessor* accessor = multiSelectionAccessor("volume");
    c->setPropertyValue("volume", -30.0f);
    accessor->beginEdit();
    PropertyAccessor* forC = nullptr;
    QPointer<PropertyAccessor> forB;
    for (PropertyAccessor* analogous : accessor->analogousAccessors()) {
        if (analogous->object() == c)
            forC = analogous;
        else
            forB = analogous;
    }
    ASSERT_NE(forC, nullptr);
    TestBus* d = bus("D");
    // The result's list changes from (b, c) to (c, d) in one step.
    bulkEditModel->resultForObject(a)->setInput({ c, d });
    ASSERT_EQ(accessor->analogousAccessors().size(), 2);
    EXPECT_TRUE(forB.isNull());
    EXPECT_EQ(accessor->analogousAccessors().first(), forC);
    // The start value recorded by beginEdit() is still there; an accessor newly made for c would
    // not have it, and a relative edit in progress would lose its base.
    EXPECT_FLOAT_EQ(forC->valueAtBeginEdit().toFloat(), -30.0f);
    EXPECT_EQ(accessor->analogousAccessors().last()->object(), d);
}

TEST_F(PropertyAccessorTest, DescriptorSignalsAreForwarded)
{
    PropertyAccessor accessor(a, "volume");
    QSignalSpy names(&accessor, &PropertyAccessor::displayNameChanged);
    PropertyDescriptor* descriptor = accessor.descriptor();
    ASSERT_NE(descriptor, nullptr);
    const QString original = descriptor->displayName();
    descriptor->setDisplayName(QStringLiteral("Level"));
    descriptor->setDisplayName(original);
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names.at(0).at(0).toString(), "Level");
}

TEST_F(PropertyAccessorTest, TargetWithoutTheInterfaceStopsTheProgram)
{
    // gtest runs the block in a child process, so stopping the program does not end the test run;
    // the pattern is matched against what the child wrote to stderr. Every QObject has objectName,
    // so it is the missing interface that is refused, not the property name.
    EXPECT_DEATH(
        {
            PlainObject plain;
            PropertyAccessor accessor(&plain, "objectName");
        },
        "PropertyAccessor: PlainObject is not a PropertyAccessorInterface");
}

TEST(PropertyDescriptorSetTest, NamesKeepTheirFirstPlace)
{
    auto line = std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f);
    // On the stack and still in the set at the end: the set must not delete what it holds when it
    // is destroyed. The three descriptors below have no parent, so the test frees those that
    // replace() does not.
    TextPropertyDescriptor name("Name", 0);
    PropertyDescriptorSet set;
    auto* volume = new DecibelPropertyDescriptor("Volume", 0.0f, line, DecibelAdditive);
    auto* send = new DecibelPropertyDescriptor("Send", 0.0f, line, DecibelAdditive);
    auto* volume2 = new DecibelPropertyDescriptor("Volume 2", 0.0f, line, DecibelAdditive);
    set.addDescriptor("volume", volume);
    set.addDescriptor("send", send);
    set.addDescriptor("name", &name);
    EXPECT_EQ(set.descriptor("name"), &name);
    // The text descriptor can be looked up but is left out of the listed names.
    EXPECT_EQ(set.descriptorNames(), (QList<QByteArray> { "volume", "send" }));
    // Adding again keeps the place and does not delete the old descriptor.
    QPointer<PropertyDescriptor> old(volume);
    set.addDescriptor("volume", volume2);
    EXPECT_EQ(set.descriptor("volume"), volume2);
    EXPECT_EQ(set.descriptorNames(), (QList<QByteArray> { "volume", "send" }));
    EXPECT_FALSE(old.isNull());
    // Replacing moves the name to the end and deletes the old one.
    QPointer<PropertyDescriptor> replaced(volume2);
    // The second add merely dropped volume from the set, so it can go back in. volume2 is deleted
    // here, which is why the end of the test frees just two descriptors.
    set.replace("volume", volume);
    EXPECT_TRUE(replaced.isNull());
    EXPECT_EQ(set.descriptorNames(), (QList<QByteArray> { "send", "volume" }));
    EXPECT_EQ(set.nameOf(volume), "volume");
    EXPECT_EQ(set.take("send"), send);
    EXPECT_EQ(set.descriptor("send"), nullptr);
    EXPECT_EQ(set.descriptorNames(), QList<QByteArray> { "volume" });
    delete send;
    delete volume;
}

// Sets that add the same class-wide descriptors (no QObject parent) in the same order share
// their lists; each still changes alone, and a set built from per-object descriptors in that
// order holds and walks its table the same way.
TEST(PropertyDescriptorSetTest, SetsAddingTheSameClassWideDescriptorsChangeApart)
{
    auto line = std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f);
    DecibelPropertyDescriptor volume("Volume", 0.0f, line, DecibelAdditive);
    DecibelPropertyDescriptor send("Send", 0.0f, line, DecibelAdditive);
    DecibelPropertyDescriptor other("Other", 0.0f, line, DecibelAdditive);
    TextPropertyDescriptor name("Name", 0);
    const auto fill = [&](PropertyDescriptorSet& set) {
        set.addDescriptor("volume", &volume);
        set.addDescriptor("name", &name);
        set.addDescriptor("send", &send);
    };
    const QList<QByteArray> filled { "volume", "send" };

    QObject holder;
    auto* own = new DecibelPropertyDescriptor("Own", 0.0f, line, DecibelAdditive, &holder);
    // Each row holds one change to a filled set and the whole state expected after it; names
    // leaves out the text descriptor, descriptors includes it.
    const struct
    {
        const char* change;
        std::function<void(PropertyDescriptorSet&)> apply;
        QList<QByteArray> names;
        QHash<QByteArray, PropertyDescriptor*> descriptors;
    } cases[] = {
        { "per-object descriptor", [&](PropertyDescriptorSet& set) { set.addDescriptor("own", own); },
            { "volume", "send", "own" },
            { { "volume", &volume }, { "name", &name }, { "send", &send }, { "own", own } } },
        { "other class-wide descriptor under a known name",
            [&](PropertyDescriptorSet& set) { set.addDescriptor("volume", &other); }, filled,
            { { "volume", &other }, { "name", &name }, { "send", &send } } },
        { "known descriptor under a new name",
            [&](PropertyDescriptorSet& set) { set.addDescriptor("level", &volume); },
            { "volume", "send", "level" },
            { { "volume", &volume }, { "name", &name }, { "send", &send }, { "level", &volume } } },
        { "known descriptor again under its name",
            [&](PropertyDescriptorSet& set) { set.addDescriptor("volume", &volume); }, filled,
            { { "volume", &volume }, { "name", &name }, { "send", &send } } },
        { "taken name", [&](PropertyDescriptorSet& set) { set.take("volume"); }, { "send" },
            { { "name", &name }, { "send", &send } } },
    };
    for (const auto& c : cases) {
        PropertyDescriptorSet changed;
        // Filled like changed but then left alone: if a change wrote into shared lists instead of
        // the set's own, it would show up in this set.
        PropertyDescriptorSet kept;
        fill(changed);
        fill(kept);
        c.apply(changed);
        EXPECT_EQ(changed.descriptorNames(), c.names) << c.change;
        EXPECT_EQ(changed.descriptors(), c.descriptors) << c.change;
        EXPECT_EQ(kept.descriptorNames(), filled) << c.change;
        EXPECT_EQ(kept.descriptors(),
            (QHash<QByteArray, PropertyDescriptor*> {
                { "volume", &volume }, { "name", &name }, { "send", &send } }))
            << c.change;
        // A later set taking the same steps ends where the changed one did.
        PropertyDescriptorSet again;
        fill(again);
        c.apply(again);
        EXPECT_EQ(again.descriptorNames(), c.names) << c.change;
        EXPECT_EQ(again.descriptors(), c.descriptors) << c.change;
    }

    // The same order of adds with per-object descriptors builds lists of the set's own.
    PropertyDescriptorSet shared;
    PropertyDescriptorSet separate;
    fill(shared);
    shared.addDescriptor("level", &volume);
    const QList<PropertyDescriptor*> classWide { &volume, &send, &name, &other };
    for (PropertyDescriptor* descriptor : classWide)
        descriptor->setParent(&holder);
    fill(separate);
    separate.addDescriptor("level", &volume);
    // The parent has to be taken away again: holder is declared after these stack objects and so
    // destroyed before them, and it would delete any child it still had.
    for (PropertyDescriptor* descriptor : classWide)
        descriptor->setParent(nullptr);
    EXPECT_EQ(shared.descriptorNames(), separate.descriptorNames());
    // keys() lists a QHash in its internal order, which the history of inserts can influence, so
    // equal lists show that both tables are walked alike.
    EXPECT_EQ(shared.descriptors().keys(), separate.descriptors().keys());
    // The descriptor stands under both "volume" and "level" here, so which name comes back depends
    // on the walk.
    EXPECT_EQ(shared.nameOf(&volume), separate.nameOf(&volume));
}

TEST(PropertyDescriptorSetTest, ASharedTableFreesItsDescriptorsWithItself)
{
    auto line = std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f);
    auto* volume = new DecibelPropertyDescriptor("Volume", 0.0f, line, DecibelAdditive);
    auto* name = new TextPropertyDescriptor("Name", 0);
    QPointer<PropertyDescriptor> watchedVolume(volume);
    QPointer<PropertyDescriptor> watchedName(name);
    {
        // The table owns both descriptors. It is declared before the set, so the set, which just
        // refers to them, is destroyed first.
        const PropertyDescriptorSet::SharedTable shared({ { "volume", volume }, { "name", name } });
        PropertyDescriptorSet set;
        set.addAll(shared.table());
        EXPECT_EQ(set.descriptor("volume"), volume);
        EXPECT_EQ(set.descriptor("name"), name);
    }
    EXPECT_TRUE(watchedVolume.isNull());
    EXPECT_TRUE(watchedName.isNull());
    // The descriptor held its curve, which is now the test's alone.
    EXPECT_EQ(line.use_count(), 1);
}

TEST_F(PropertyAccessorTest, AddAllGoesThroughTheOwnersAddDescriptor)
{
    // The bus registered its table through its own addDescriptor, in key order.
    PropertyDescriptorSet::DescriptorTable table { { "volume", a->descriptor("volume") },
        { "mute", a->descriptor("mute") } };
    // The table is written with volume first, yet the names are recorded with mute first, in key
    // order. Both are already in the set, so adding them again makes no new entry.
    a->descriptorSet().addAll(table);
    EXPECT_EQ(a->addedNames, (QList<QByteArray> { "mute", "volume" }));
    EXPECT_EQ(a->descriptorSet().descriptorNames().size(), 4);
}

TEST(DescriptorSettingsAccessTest, DescriptorsEditTheirOwnSettingsThroughAccessors)
{
    TextPropertyDescriptor descriptor("Name", 0);
    PropertyAccessor* accessor = descriptor.createPropertyAccessor("displayName", &descriptor);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->value().toString(), "Name");
    QSignalSpy changes(accessor, &PropertyAccessor::valueChanged);
    accessor->setValue(QStringLiteral("Title"));
    EXPECT_EQ(descriptor.displayName(), "Title");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "Title");
}
