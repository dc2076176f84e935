/*
 * Exercises managed objects through their whole life: creation from an entity, reference counting,
 * lookup by name, relationship edits, file paths, undo and typed reads. Most tests use the shared
 * fixture's model, workspace and undo stack and make their objects with its helpers. Edits go
 * through the object's by-name methods, and the results are read back from the object, the
 * entity's instance table or the stack. Whether an edit or a creation can be undone depends on an
 * open UndoMacroScope, so several tests close the scope before they look at the stack. The last
 * tests cover the XML value readers, generic creation by entity name and a second ModelManager.
 */
#include "ObjectModelTestSupport.h"

#include "LegacyValueReaders.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectTracker.h"
#include "ModelManager.h"
#include "TestObjects.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QXmlStreamReader>

#include <atomic>
#include <thread>
#include <vector>

TEST_F(ObjectModelTest, ReleasingLastReferenceDestroysAndUnlistsRegisteredInstance)
{
    Entity* folderEntity = entity("Folder");
    const QUuid id = QUuid::createUuid();
    // A QPointer takes no reference and turns null when the object is destroyed, so it can watch
    // the destruction without delaying it.
    QPointer<ManagedObject> watch;
    {
        ManagedObjectPtr folder(folderEntity->createInstance(id));
        watch = folder.data();
        // The count is 1 although the entity already lists the instance: being listed holds no
        // reference, otherwise the end of the block could not destroy the folder.
        EXPECT_EQ(folder->referenceCount(), 1);
        EXPECT_EQ(folderEntity->instanceWithId(id, false), folder.data());
        EXPECT_EQ(folder->state(), ManagedObject::Inserted);
    }
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(folderEntity->instanceWithId(id, false), nullptr);
}

TEST_F(ObjectModelTest, GenericInstanceIsNotListedAndDescribedAsGeneric)
{
    Entity* folderEntity = entity("Folder");
    const QUuid id = QUuid::createUuid();
    ManagedObjectPtr generic(folderEntity->createGenericInstance(id));
    ManagedObjectPtr registered = create("Folder");
    // The id belongs to the generic instance, which exists at this moment, so a null result shows
    // that it was never listed and not that it is gone.
    EXPECT_EQ(folderEntity->instanceWithId(id, false), nullptr);
    EXPECT_EQ(generic->description(), QStringLiteral("Folder:Generic - ") + id.toString());
    EXPECT_EQ(registered->description(), QStringLiteral("Folder - ") + registered->id().toString());
    // An object that was never initialized has no entity and a null id, and the description must
    // cope with both.
    ManagedObject plain;
    EXPECT_EQ(plain.description(), QStringLiteral("ManagedObject - ") + QUuid().toString());
}

TEST_F(ObjectModelTest, GlobalRegisteredObjectSurvivesUntilNullified)
{
    QPointer<ManagedObject> watch;
    {
        ManagedObjectPtr settings = create("Settings");
        watch = settings.data();
        // One reference is the local pointer's, the other keeps the object alive after that
        // pointer goes. At the end of the block the count falls from 2 to 1, and nullify then
        // takes it to 0, which destroys the object.
        EXPECT_EQ(settings->referenceCount(), 2);
    }
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(watch->referenceCount(), 1);
    ManagedObject::nullify(watch.data());
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ObjectModelTest, NullifyDropsTheGlobalReferenceOnlyOnce)
{
    ManagedObjectPtr settings = create("Settings");
    ManagedObject::nullify(settings.data());
    // The count goes from 2 to 1 in the first call and must stay there in the second. A second
    // drop would take away the reference that the local pointer still relies on.
    ManagedObject::nullify(settings.data());
    // Our own pointer is the only reference left.
    EXPECT_EQ(settings->referenceCount(), 1);
}

TEST_F(ObjectModelTest, AbstractEntityCannotBeInstantiated)
{
    EXPECT_EQ(entity("ManagedObject")->createInstance(QUuid::createUuid()), nullptr);
}

TEST_F(ObjectModelTest, LookupByNameUsesTheEntityTables)
{
    ManagedObjectPtr folder = create("Folder");
    ASSERT_NE(folder->property("gain"), nullptr);
    EXPECT_EQ(folder->property("gain")->description()->name, QByteArray("gain"));
    EXPECT_EQ(folder->property("nothing"), nullptr);
    ASSERT_NE(folder->relationship("items"), nullptr);
    EXPECT_EQ(folder->relationship("nothing"), nullptr);
    EXPECT_TRUE(folder->relationshipDestinations("nothing").isEmpty());
    // Without an entity there are no tables to search, and the lookup must still answer with null.
    ManagedObject plain;
    EXPECT_EQ(plain.relationship("items"), nullptr);
}

TEST_F(ObjectModelTest, UnknownNamesWarnAndChangeNothing)
{
    ManagedObjectPtr folder = createFolder();
    // The message handler is a plain function pointer, so the lambda can't capture and the list
    // has to be static. It is cleared because a static keeps its content when the test is repeated
    // in one process.
    static QStringList sWarnings;
    sWarnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
              if (type == QtWarningMsg)
                  sWarnings.append(text);
          });
    folder->setPropertyValue("nothing", 1);
    folder->addRelationshipDestination("nowhere", workspace.data());
    folder->insertRelationshipDestination("nowhere", 0, workspace.data());
    folder->removeRelationshipDestination("nowhere", workspace.data());
    folder->removeRelationshipDestinations("nowhere");
    // The former handler is put back before the check, so later warnings go where they did before
    // the test.
    qInstallMessageHandler(previous);
    // Comparing the whole list checks the texts, their order and that each of the five calls warns
    // exactly once.
    EXPECT_EQ(sWarnings,
        QStringList({
            QStringLiteral("ManagedObject::setPropertyValue: Property named 'nothing' doesn't exist!"),
            QStringLiteral(
                "ManagedObject::addRelationshipDestination: Relationship named 'nowhere' doesn't exist!"),
            QStringLiteral(
                "ManagedObject::insertRelationshipDestination: Relationship named 'nowhere' doesn't exist!"),
            QStringLiteral(
                "ManagedObject::removeRelationshipDestination: Relationship named 'nowhere' doesn't exist!"),
            QStringLiteral(
                "ManagedObject::removeRelationshipDestinations: Relationship named 'nowhere' doesn't exist!"),
        }));
}

TEST_F(ObjectModelTest, SettingTheCurrentValuePushesNothing)
{
    ManagedObjectPtr folder = createFolder();
    UndoMacroScope scope(QStringLiteral("Same values"));
    folder->setPropertyValue("gain", 1.0f); // the default
    folder->setPropertyValue("name", QStringLiteral("untitled"));
    // Ends the macro by hand so that the stack can be checked here. A macro in which nothing
    // changed must leave no entry, or the user would get an undo step without effect.
    scope.end();
    EXPECT_EQ(stack()->count(), 0);
    // Writing a value equal to the default must not turn an unset property into a set one.
    EXPECT_FALSE(folder->property("gain")->isSet());
}

// insertRelationshipDestination: position in, expected order out (children named by index).
struct InsertCase
{
    const char* label;
    int moved; // index of the child to insert (-1: a new child)
    int index; // requested index
    QList<int> expected; // order after the edit; 3 is the new child
};

// The object model fixture is already a gtest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class InsertTest : public ObjectModelTest, public ::testing::WithParamInterface<InsertCase>
{
};

TEST_P(InsertTest, InsertsOrMoves)
{
    const InsertCase& c = GetParam();
    ManagedObjectPtr folder = createFolder();
    QList<ManagedObjectPtr> items;
    for (int i = 0; i < 4; ++i) {
        items.append(create("Item"));
        items.last()->setPropertyValue("value", float(i));
        // Children 0, 1 and 2 are linked, while item 3 is created but left out, to serve as the
        // new child. Each item's value equals its number, so the order can be read back as plain
        // integers.
        if (i < 3)
            folder->addRelationshipDestination("items", items.last().data());
    }
    ManagedObject* target = c.moved < 0 ? items.at(3).data() : items.at(c.moved).data();
    // Moving an existing child must not list it twice. With child 0 and index 3, the order 0, 1, 2
    // becomes 1, 2, 0: the child leaves the front and goes last.
    folder->insertRelationshipDestination("items", c.index, target);
    QList<int> order;
    for (ManagedObject* item : folder->relationshipDestinations("items"))
        order.append(int(item->floatPropertyValue("value")));
    EXPECT_EQ(order, c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(ManagedObject, InsertTest,
    ::testing::Values(InsertCase { "new at front", -1, 0, { 3, 0, 1, 2 } },
        InsertCase { "new in middle", -1, 2, { 0, 1, 3, 2 } },
        InsertCase { "new past end appends", -1, 10, { 0, 1, 2, 3 } },
        InsertCase { "new at negative appends", -1, -1, { 0, 1, 2, 3 } },
        InsertCase { "existing to front", 2, 0, { 2, 0, 1 } },
        InsertCase { "existing to size goes last", 0, 3, { 1, 2, 0 } },
        InsertCase { "existing to own place", 1, 1, { 0, 1, 2 } }),
    [](const ::testing::TestParamInfo<InsertCase>& info) {
        // Gtest accepts only letters, digits and underscores in the names of parameterized tests,
        // so the spaces of the label are replaced: "new at front" becomes "new_at_front".
        std::string name = info.param.label;
        for (char& c : name) {
            if (c == ' ')
                c = '_';
        }
        return name;
    });

TEST_F(ObjectModelTest, MoveRelationshipDestinationsWithoutBeforeMovesEachToTheEnd)
{
    ManagedObjectPtr folder = createFolder();
    QList<ManagedObjectPtr> items;
    for (int i = 0; i < 4; ++i) {
        items.append(createItem(folder.data()));
        items.last()->setPropertyValue("value", float(i));
    }
    // Reads the order anew from the folder at each call, so every move below is checked against
    // the current state.
    auto order = [&] {
        QList<int> result;
        for (ManagedObject* item : folder->relationshipDestinations("items"))
            result.append(int(item->floatPropertyValue("value")));
        return result;
    };
    // With no object to go before, the list is worked through one by one: 0, 1, 2, 3 becomes 1, 2,
    // 3, 0 and then 2, 3, 0, 1. The moved objects thus keep their order among themselves.
    folder->moveRelationshipDestinations("items", { items.at(0).data(), items.at(1).data() }, nullptr);
    EXPECT_EQ(order(), QList<int>({ 2, 3, 0, 1 }));
    // Before an object: each lands in front of it, in list order.
    folder->moveRelationshipDestinations("items", { items.at(3).data() }, items.at(2).data());
    EXPECT_EQ(order(), QList<int>({ 3, 2, 0, 1 }));
    // This form takes positions, not objects: the child at position 0, whose value is 3, goes to
    // position 3.
    folder->moveRelationshipDestination("items", 0, 3);
    EXPECT_EQ(order(), QList<int>({ 2, 0, 1, 3 }));
    // Out of range: nothing.
    folder->moveRelationshipDestination("items", 7, 0);
    EXPECT_EQ(order(), QList<int>({ 2, 0, 1, 3 }));
}

TEST_F(ObjectModelTest, FilePathFromPattern)
{
    ManagedObjectPtr folder = createFolder(QStringLiteral("Drums"));
    // The path comes from the entity's pattern. A folder's file is named by its id, the workspace
    // has one fixed name, and an item has no file of its own, which shows as a null string.
    EXPECT_EQ(folder->filePath(), QStringLiteral("Metadata/Folder/") + folder->id().toString() + ".xml");
    EXPECT_EQ(workspace->filePath(), QStringLiteral("Metadata/Workspace.xml"));
    ManagedObjectPtr item = createItem(folder.data());
    EXPECT_TRUE(item->filePath().isNull());

    ManagedObjectPtr sub = create("SubFolder");
    sub->setPropertyValue("name", QStringLiteral("Kicks"));
    // Condition unmet: stored in another object's file.
    EXPECT_TRUE(sub->filePath().isNull());
    // Linking the sub folder to a folder meets the condition of its pattern, and the path is then
    // built from the current name and the id. The path is worked out on request, as the same
    // object gave null just before.
    sub->addRelationshipDestination("folder", folder.data());
    EXPECT_EQ(sub->filePath(), QStringLiteral("Folders/Kicks ") + sub->id().toString() + ".folder");
}

TEST_F(ObjectModelTest, CreationOutsideMacroIsNotRecorded)
{
    ManagedObjectPtr folder = create("Folder");
    EXPECT_EQ(folder->state(), ManagedObject::Inserted);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(ObjectModelTest, CreationInsideMacroIsUndone)
{
    // Declared outside the block so that the pointer keeps the object alive through undo and redo.
    // Undoing a creation changes the object's state to Removed, and the same object comes back on
    // redo.
    ManagedObjectPtr folder;
    {
        UndoMacroScope scope(QStringLiteral("Create"));
        folder = create("Folder");
        EXPECT_EQ(folder->state(), ManagedObject::Inserted);
    }
    EXPECT_EQ(stack()->count(), 1);
    stack()->undo();
    EXPECT_EQ(folder->state(), ManagedObject::Removed);
    stack()->redo();
    EXPECT_EQ(folder->state(), ManagedObject::Inserted);
}

TEST_F(ObjectModelTest, InitializeReplaysPropertiesToSubclassHook)
{
    // The generic class sees nothing; check through the change event type instead: the
    // replay must not emit propertyChangedAtIndex.
    Entity* folderEntity = entity("Folder");
    // Built by hand and not through the entity, because the signal has to be connected before
    // initialize runs. An emission during the replay would otherwise go unnoticed.
    auto* object = new ManagedObject;
    ManagedObjectPtr hold(object);
    int emitted = 0;
    QObject::connect(object, &ManagedObject::propertyChangedAtIndex, [&](int) { ++emitted; });
    object->initialize(folderEntity, QUuid::createUuid(), 1);
    EXPECT_EQ(emitted, 0);
    object->setPropertyValue("count", 3);
    // Proves that the connection works, so the zero above means silence during initialize and not
    // a dead counter.
    EXPECT_EQ(emitted, 1);
}

TEST_F(ObjectModelTest, TypedReads)
{
    ManagedObjectPtr folder = createFolder();
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("gain"), 1.0f); // unset: the default
    // An unknown name gives the type's zero value, not an error.
    EXPECT_FLOAT_EQ(folder->floatPropertyValue("nothing"), 0.0f);
    EXPECT_TRUE(folder->boolPropertyValue("enabled"));
    EXPECT_EQ(folder->stringPropertyValue("name"), QStringLiteral("untitled"));

    // Stores text in a number property directly on the property. The text "7" reads as 7, while
    // "seven" can't be converted and reads as 0.
    folder->property("count")->applyValue(QStringLiteral("7"));
    EXPECT_EQ(folder->intPropertyValue("count"), 7);
    folder->property("count")->applyValue(QStringLiteral("seven"));
    EXPECT_EQ(folder->intPropertyValue("count"), 0);
    EXPECT_TRUE(folder->uuidPropertyValue("count").isNull());
    folder->property("precise")->applyValue(0.25);
    EXPECT_DOUBLE_EQ(folder->doublePropertyValue("precise"), 0.25);
    folder->property("notes")->applyValue(QStringList { QStringLiteral("a"), QStringLiteral("b") });
    EXPECT_EQ(
        folder->stringListPropertyValue("notes"), QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
    folder->property("blob")->applyValue(QVariant::fromValue(QVariant(5)));
    EXPECT_EQ(folder->propertyValue<QVariant>("blob"), QVariant(5));
    // Read as a plain variant, an unknown name gives an invalid variant, which can be told apart
    // from a stored value.
    EXPECT_FALSE(folder->propertyValue<QVariant>("nothing").isValid());
}

TEST_F(ObjectModelTest, TypedDestinationListsKeepOrderAndClass)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr plainChild = create("Folder");
    ManagedObjectPtr sub = create("SubFolder");
    ManagedObjectPtr sub2 = create("SubFolder");
    folder->addRelationshipDestination("children", sub.data());
    // The plain folder sits between the two sub folders on purpose: the typed list must leave it
    // out and still keep the other two in order.
    folder->addRelationshipDestination("children", plainChild.data());
    folder->addRelationshipDestination("children", sub2.data());
    EXPECT_EQ(folder->relationshipDestinations<SubFolder>("children"),
        QList<SubFolder*>({ static_cast<SubFolder*>(sub.data()), static_cast<SubFolder*>(sub2.data()) }));
    EXPECT_EQ(folder->relationshipDestinationSet<SubFolder>("children").size(), 2);
    // The base class matches all three children, so the shorter typed lists come from the filter
    // and not from a lost link.
    EXPECT_EQ(folder->relationshipDestinations<ManagedObject>("children").size(), 3);
}

TEST_F(ObjectModelTest, PointerMoveKeepsTheCount)
{
    ManagedObjectPtr a = create("Folder");
    const int count = a->referenceCount();
    ManagedObjectPtr b;
    // A move hands over the reference and leaves the source null, so the count neither rises nor
    // falls. A copy, as below, adds one.
    b = std::move(a);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b->referenceCount(), count);
    ManagedObjectPtr c = b;
    EXPECT_EQ(b->referenceCount(), count + 1);
    c = b; // same target: unchanged
    EXPECT_EQ(b->referenceCount(), count + 1);
}

// A save's thread takes and gives back references to the objects it writes while the application's
// thread holds and drops its own: references taken and given back on threads at once are all counted,
// whichever way they are taken, however many a thread holds at a time.
TEST_F(ObjectModelTest, ReferencesTakenOnThreadsAtOnceAreAllCounted)
{
    // The rows cross two things: how the references are taken, and how many threads hold how many
    // of them at once.
    struct Case
    {
        const char* name;
        int threads;
        int held; // references a thread holds at once before giving them back
        bool pointers; // through ManagedObjectPtr copies, else retain and release
    };
    const Case cases[] = {
        { "two threads, one reference at a time", 2, 1, false },
        { "two threads, pointer copies", 2, 1, true },
        { "four threads, sixty-four held at once", 4, 64, false },
        { "four threads, sixty-four pointer copies held", 4, 64, true },
    };
    constexpr int kRounds = 20000;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ManagedObjectPtr object = create("Folder");
        QPointer<ManagedObject> watch = object.data();
        // Taken before any thread starts. Each thread gives back what it takes, so the count must
        // return to exactly this number.
        const int before = object->referenceCount();
        // A start gate: each thread adds itself and then waits until all of the row's threads have
        // arrived. Without it the first thread might finish its rounds before the last one starts,
        // and nothing would overlap.
        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < row.threads; ++t) {
            // The row, the gate and the pointer are captured by reference, which holds because the
            // threads are joined within the same pass of the loop. The raw target is copied.
            threads.emplace_back([&, target = object.data()] {
                ready.fetch_add(1);
                while (ready.load() < row.threads)
                    std::this_thread::yield();
                std::vector<ManagedObjectPtr> copies;
                // Room for a full round is made once, and clear keeps it, so the rounds spend
                // their time on counting and not on allocation.
                copies.reserve(size_t(row.held));
                // In the largest rows each of four threads takes and gives back 64 references in
                // 20000 rounds, 5,120,000 pairs in all. A single lost update would show in the
                // final count.
                for (int round = 0; round < kRounds; ++round) {
                    for (int i = 0; i < row.held; ++i) {
                        if (row.pointers)
                            copies.push_back(object);
                        else
                            target->retain();
                    }
                    if (row.pointers)
                        copies.clear();
                    else
                        for (int i = 0; i < row.held; ++i)
                            target->release();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // Checked before the object is touched again: lost increments let the count reach zero
        // early, and reading it from a destroyed object would be undefined. Lost decrements
        // instead leave the count too high, which the next line catches.
        ASSERT_FALSE(watch.isNull()) << "a reference given back too many freed the object";
        EXPECT_EQ(object->referenceCount(), before);
    }
}

// Walks through sibling elements with one reader call each. A reader has to stop on the end tag of
// its element, because the next readNextStartElement then finds the following sibling.
TEST(LegacyValueReadersTest, ReadElementsAndStopAfterThem)
{
    QXmlStreamReader xml(
        QStringLiteral("<r><i>12</i><e/><f>0.5</f><b>FALSE</b><b>yes</b><s>text</s><n>x</n></r>"));
    xml.readNextStartElement(); // r
    xml.readNextStartElement();
    EXPECT_EQ(readXmlIntValue(xml), 12);
    EXPECT_TRUE(xml.isEndElement());
    EXPECT_EQ(xml.name(), QLatin1String("i"));
    xml.readNextStartElement();
    // The empty element has no text and reads as 0. The reader must still step to its end tag.
    EXPECT_EQ(readXmlIntValue(xml), 0);
    EXPECT_TRUE(xml.isEndElement());
    xml.readNextStartElement();
    EXPECT_FLOAT_EQ(readXmlFloatValue(xml), 0.5f);
    xml.readNextStartElement();
    // "FALSE" in capitals reads as false and "yes" as true, so the reader takes more than the
    // exact words "true" and "false".
    EXPECT_FALSE(readXmlBoolValue(xml));
    xml.readNextStartElement();
    EXPECT_TRUE(readXmlBoolValue(xml));
    xml.readNextStartElement();
    EXPECT_EQ(readXmlStringValue(xml), QStringLiteral("text"));
    xml.readNextStartElement();
    // Text that is no number gives 0.0, not an error.
    EXPECT_DOUBLE_EQ(readXmlDoubleValue(xml), 0.0);
    // With an empty first part no slash is put in front, so the path stays relative.
    EXPECT_EQ(joinPath(QString(), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(joinPath(QStringLiteral("f"), QStringLiteral("a")), QStringLiteral("f/a"));
}

TEST_F(ObjectModelTest, GenericInstanceByName)
{
    const QUuid id = QUuid::createUuid();
    ManagedObjectPtr object = createGenericInstanceByName(model, QStringLiteral("Item"), id);
    ASSERT_NE(object.data(), nullptr);
    EXPECT_EQ(object->instanceKind(), 0);
    EXPECT_EQ(object->id(), id);
    // An unknown entity name gives a null pointer, which callers have to check.
    EXPECT_EQ(createGenericInstanceByName(model, QStringLiteral("Nothing"), id).data(), nullptr);
    // Generic objects are not in the instance tables: the model's tear-down cannot reach them.
    ManagedObject::nullify(object.data());
}

TEST_F(ObjectModelTest, ASecondModelManagerGoingLeavesTheObjectsOfNoModelToTheOneThatStays)
{
    // A placeholder of a build and a manager made apart (a restart read, a migration) live at once: the manager
    // that goes first must not end the tracking of objects of no model, which would end the program.
    ASSERT_NE(ModelManager::instance(), nullptr);
    ManagedObjectPtr placeholder(new ManagedObjectPlaceholder);
    // Initialized with a null entity, so the placeholder belongs to no model.
    placeholder->initialize(nullptr, QUuid::createUuid(), 0);
    const int references = placeholder->referenceCount();
    {
        // Created and destroyed within the block while the first manager lives on. The
        // placeholder's reference count must be the same before and after.
        ModelManager second;
    }
    EXPECT_EQ(placeholder->referenceCount(), references);
}
