// The object-model wrappers: what scripts read of managed objects, properties and relationships,
// how their writes reach the model, and the checks before a relationship edit.
#include "ScriptTestSupport.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPtr.h"
#include "Model.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ManagedPropertyScriptPrototype.h"
#include "Scripting/ManagedRelationshipScriptPrototype.h"
#include "UndoManager.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"

#include <QUuid>

namespace {

// Drives the script wrappers of managed objects with short scripts and checks both the returned
// text and what the objects hold afterwards. The tests make their objects in C++, publish them as
// script globals and then read, write or misuse them from script text. References to the objects
// are held in a list of the fixture, which TearDown() empties before the inherited part is torn
// down. Most tests run a table of cases in order on the same objects, so the state one case leaves
// is the starting point of the next.
class ManagedObjectScriptTest : public ScriptProjectTest
{
protected:
    // A new object of the entity, kept alive by the test and known to scripts by the name.
    ManagedObject* create(const QString& entity, const char* global)
    {
        // Entities are looked up by name in the project's own model, so the new object belongs to
        // the same model as the rest of the project.
        Entity* type = dataSet->model()->entity(entity);
        EXPECT_NE(type, nullptr) << qPrintable(entity);
        ManagedObjectPtr object(type->createInstance(QUuid::createUuid()));
        // The raw pointer that is returned stays usable because this list holds a reference. The
        // order is that of creation, and a test may pick an object by its position.
        kept.append(object);
        setGlobal(global, object.data());
        return object.data();
    }
    void setGlobal(const char* name, ManagedObject* object)
    {
        // Every call makes a new wrapper, even for an object that already has one. The attribute
        // test uses this to compare two wrappers of one tag.
        engine()->globalObject().setProperty(QString::fromLatin1(name), engine()->toScriptValue(object));
    }

    void TearDown() override
    {
        // The references have to go first, while the project that the objects belong to has not
        // been torn down yet.
        kept.clear();
        ScriptProjectTest::TearDown();
    }

    // One reference for each object made by create(), in order of creation.
    QList<ManagedObjectPtr> kept;
};

} // namespace

TEST_F(ManagedObjectScriptTest, AWrapperShowsItsObjectsAttributes)
{
    ManagedObject* tag = create(QStringLiteral("Tag"), "tag");
    // Set from C++, so the cases that read the name show a model value reaching the script and not
    // one that a script wrote before.
    tag->setPropertyValue("name", QStringLiteral("loud"));
    // Wrappers are not unique: tag and tagAgain stand for one object but are not identical, so
    // scripts have to compare ids, and a member a script adds stays on the one wrapper. A for-in
    // loop lists the ten built-in members first, then properties and relationships, which is why
    // 13 names reach up to events. The function length is no guide to the arguments expected:
    // isOfType has length 0 and still insists on one.
    const struct
    {
        const char* script;
        // A QString and not a literal, because the id case is only known at run time.
        QString expected;
    } cases[] = {
        { "tag.id", tag->id().toString() },
        { "tag.entity + ' ' + String(tag)", QStringLiteral("Tag (ManagedObject:Tag)") },
        { "tag.name", QStringLiteral("loud") },
        { "tag.isOfType('WorkspaceItem') + ' ' + tag.isOfExactType('WorkspaceItem') + ' ' + tag.isOfExactType('Tag')",
            QStringLiteral("true false true") },
        { "var second = sarnel.project.test = tag; (tag === tagAgain) + ' ' + (tag.id === tagAgain.id)", QStringLiteral("false true") },
        { "String(tag.properties) + ' ' + String(tag.properties.name) + ' ' + tag.properties.name.dataType",
            QStringLiteral("(ManagedPropertyMap:Tag) (ManagedProperty:Tag.name) String") },
        { "tag.properties.name.value + ' ' + (tag.properties.name.parent.id === tag.id) + ' ' + tag.properties.name.name",
            QStringLiteral("loud true name") },
        { "var r = tag.relationships.events; String(r) + ' ' + r.cardinality + ' ' + r.isOrdered + ' ' + r.destinations.length",
            QStringLiteral("(ManagedRelationship:Tag.events) ToMany true 0") },
        { "var names = []; for (var k in tag) names.push(k); names.slice(0, 13).join(',')",
            QStringLiteral("id,entity,isValid,relationships,properties,isOfType,isOfExactType,nullify,_native,_reload,name,folder,events") },
        { "tag.isOfType.length + ' ' + tag.properties.name.setValue.length + ' ' + tag.relationships.events.insert.length",
            QStringLiteral("0 1 2") },
        { "tag.id = 'x'", QStringLiteral("throw: Error: Attempted to set read-only attribute 'id'.") },
        { "tag.ownNote = 5; tag.ownNote + ' ' + typeof tagAgain.ownNote", QStringLiteral("5 undefined") },
        { "tag.isOfType.call({}, 'Tag')", QStringLiteral("throw: Error: ManagedObject.isOfType called from an invalid context.") },
        { "tag.isOfType()", QStringLiteral("throw: Error: ManagedObject.isOfType expects 1 arguments: entityName.") },
        { "tag.nullify(1)", QStringLiteral("throw: Error: ManagedObject.nullify expects 0 arguments: .") },
        { "typeof tag._native.objectName", QStringLiteral("string") },
    };
    // Has to come before the loop, since several cases in the table use this second wrapper.
    setGlobal("tagAgain", tag);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), c.expected);
    }
}

TEST_F(ManagedObjectScriptTest, PropertyWritesParseClampConvertAndUndo)
{
    // One object for each kind of value: a number with a range, a text, and raw bytes.
    ManagedObject* group = create(QStringLiteral("MixerGroup"), "group");
    ManagedObject* tag = create(QStringLiteral("Tag"), "tag");
    ManagedObject* data = create(QStringLiteral("DataPluginParameter"), "data");
    // Writes convert to the property's type: the number 42 is stored as text, encoded text as the
    // bytes it stands for, and '-6 dB' as the number -6. Assigning undefined clears the stored
    // value. The order matters further down, since these cases leave the volume at 10 and the tag
    // without a name.
    const struct
    {
        const char* script;
        ManagedObject* object;
        const char* property;
        QVariant stored;
    } cases[] = {
        // The volume's descriptor parses decibel text; its range ends are taken as they are.
        { "group.volume = '-6 dB'", group, "volume", QVariant(-6.0f) },
        { "group.properties.volume.setValue(-80)", group, "volume", QVariant(-80.0f) },
        { "group.volume = 10", group, "volume", QVariant(10.0f) },
        { "tag.name = 42", tag, "name", QVariant(QStringLiteral("42")) },
        { "data.value = 'aGVsbG8='", data, "value", QVariant(QByteArray("hello")) },
        { "tag.name = undefined", tag, "name", QVariant() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        evaluate(QString::fromUtf8(c.script));
        // Reads the stored value from the object itself, not through the wrapper, so a conversion
        // on the way back to the script cannot hide a wrong one on the way in.
        const QVariant stored = c.object->property(c.property)->storedValue();
        EXPECT_EQ(stored, c.stored) << stored.toString().toStdString();
    }

    // A value that is no finite number, or lies outside the descriptor's range, is refused with its
    // reason and the property keeps its value (a NaN once became the range's maximum).
    const struct
    {
        // Both ways of writing are covered, the plain assignment and setValue(). The range runs
        // from -80 to 10 with both ends allowed, as the cases above show, so 10.5 is just outside.
        // Infinity is reported as not finite, not as out of range.
        const char* script;
        const char* reason;
    } refused[] = {
        { "group.volume = NaN", "the value nan: it is not a finite number" },
        { "group.volume = Infinity", "the value inf: it is not a finite number" },
        { "group.volume = -Infinity", "the value -inf: it is not a finite number" },
        { "group.properties.volume.setValue(NaN)", "the value nan: it is not a finite number" },
        { "group.volume = 1e12", "the value 1e+12: it lies outside its range -80 to 10" },
        { "group.properties.volume.setValue(-1000)", "the value -1000: it lies outside its range -80 to 10" },
        { "group.volume = 10.5", "the value 10.5: it lies outside its range -80 to 10" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.script);
        // Read anew for each case, so a write that slipped through is charged to the script that
        // made it and not to the ones after it.
        const QVariant before = group->property("volume")->storedValue();
        const QString result = evaluate(QString::fromUtf8(c.script));
        // The message is checked in two pieces because a description of the object stands between
        // them.
        EXPECT_TRUE(result.startsWith(QStringLiteral("throw: RangeError: The property volume of "))) << result.toStdString();
        EXPECT_TRUE(result.contains(QString::fromUtf8(c.reason))) << result.toStdString();
        EXPECT_EQ(group->property("volume")->storedValue(), before);
    }

    // Edits inside one macro undo as one step.
    UndoStack* undo = dataSet->undoStack();
    // Counted after all the writes above, so only the macro's step makes the difference.
    const int steps = undo->count();
    {
        // The macro ends with this block. That is why the steps are counted after the closing
        // brace and not inside it.
        UndoMacroScope macro(QStringLiteral("Script Action"));
        evaluate(QStringLiteral("tag.name = 'first'; group.volume = -3"));
    }
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Script Action"));
    undo->undo();
    // Back to the state that the first table left: the name cleared by undefined and the volume at
    // 10. Both edits are gone after a single undo, although they touched two objects.
    EXPECT_FALSE(tag->property("name")->storedValue().isValid());
    EXPECT_EQ(group->property("volume")->storedValue(), QVariant(10.0f));
}

TEST_F(ManagedObjectScriptTest, RelationshipEditsAreCheckedFirst)
{
    // The objects are kept in the order event, otherEvent, tagA, tagB, bank, and the expected text
    // of a case below takes tagA from position 2. A new object has to be added after them.
    ManagedObject* event = create(QStringLiteral("Event"), "event");
    create(QStringLiteral("Event"), "otherEvent");
    create(QStringLiteral("Tag"), "tagA");
    create(QStringLiteral("Tag"), "tagB");
    create(QStringLiteral("Bank"), "bank");
    // An object made without an entity. It has no type to test and no place in the model, so the
    // wrappers refuse to link, nullify or classify it, and its entity reads as an empty text.
    ManagedObjectPtr generic(new ManagedObject);
    setGlobal("generic", generic.data());
    setGlobal("workspace", dataSet->workspace());
    // The cases change one shared relationship. Adding tagA twice leaves one destination, so the
    // valid insert positions are 0 and 1, and index 1 appends tagB. The refused cases change
    // nothing, so removing tagA leaves one and removing it again is an error. Null is treated by
    // cardinality: a to-many relationship rejects it, while a to-one relationship is emptied even
    // by a text that is no object.
    const struct
    {
        const char* script;
        // Built at run time where a message contains an object's description.
        QString expected;
    } cases[] = {
        { "event.relationships.tags.add(tagA) + ' ' + event.relationships.tags.add(tagA) + ' ' + event.tags.length",
            QStringLiteral("true true 1") },
        { "event.relationships.tags.insert(-1, tagB)", QStringLiteral("throw: Error: Index -1 is invalid. Index must be in range [0, 1].") },
        { "event.relationships.tags.insert(2, tagB)", QStringLiteral("throw: Error: Index 2 is invalid. Index must be in range [0, 1].") },
        { "event.relationships.tags.insert(1, tagB); event.tags.map(function(t) { return t.id === tagB.id; }).join()",
            QStringLiteral("false,true") },
        { "event.relationships.tags.add(null)",
            QStringLiteral("throw: Error: Null destination is unsupported for ToMany relationship 'tags'.") },
        { "event.relationships.tags.add('not an object')",
            QStringLiteral("throw: Error: Null destination is unsupported for ToMany relationship 'tags'.") },
        { "event.relationships.tags.add(bank)",
            QStringLiteral("throw: Error: Relationship 'tags' expects a destination of entity type 'Tag'.") },
        { "event.relationships.tags.add(generic)",
            QStringLiteral("throw: Error: Cannot modify generic destination '%1'.").arg(generic->description()) },
        { "workspace.masterEventFolder = null",
            QStringLiteral("throw: Error: Cannot modify relationship 'masterEventFolder' as it is required by a singleton.") },
        { "event.tags = []",
            QStringLiteral("throw: Error: The assignment operator is not support for ToMany relationships. Please use the ManagedRelationship.add API.") },
        { "event.relationships.tags.insert.call(tagA, 0, tagB)",
            QStringLiteral("throw: Error: ManagedRelationship.insert called from an invalid context.") },
        { "event.relationships.defaultEvent.insert(0, otherEvent)",
            QStringLiteral("throw: Error: Unable to insert a destination for a ToOne relationship.") },
        { "event.defaultEvent = otherEvent; event.defaultEvent.id === otherEvent.id", QStringLiteral("true") },
        { "event.defaultEvent = 'no object'; event.defaultEvent", QStringLiteral("null") },
        { "event.relationships.tags.remove(tagA); event.tags.length", QStringLiteral("1") },
        { "event.relationships.tags.remove(tagA)",
            QStringLiteral("throw: Error: The object %1 is not a destination of relationship 'tags'.").arg(kept.at(2)->description()) },
        { "generic.isOfType('Tag')",
            QStringLiteral("throw: Error: Cannot test the type of generic object '%1'.").arg(generic->description()) },
        { "generic.nullify()", QStringLiteral("throw: Error: Cannot nullify generic object '%1'.").arg(generic->description()) },
        { "workspace.nullify()",
            QStringLiteral("throw: Error: Cannot nullify singleton object '%1'.").arg(dataSet->workspace()->description()) },
        { "generic.entity", QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), c.expected);
    }
    // The same result seen from the model: only tagB is left, so none of the refused edits got
    // through.
    EXPECT_EQ(event->relationshipDestinations("tags").size(), 1);
}

TEST_F(ManagedObjectScriptTest, AnOptionalSingletonDestinationIsItsInstance)
{
    ManagedObject* platform = create(QStringLiteral("Platform"), "platform");
    // States the starting point: nothing is linked, so whatever a script gets below cannot come
    // from stored destinations.
    ASSERT_TRUE(platform->relationship("uiActivePlatformOwner")->storedDestinations().isEmpty());
    Entity* settings = dataSet->model()->entity(QStringLiteral("ProjectSettings"));
    // The id of the instance is read next, so it must exist.
    ASSERT_NE(settings->singletonInstance(), nullptr);
    // The relationship holds nothing; scripts see the singleton instance all the same.
    EXPECT_EQ(evaluate(QStringLiteral("platform.uiActivePlatformOwner.id")), settings->singletonInstance()->id().toString());
    // The list of destinations agrees with the direct member and counts the instance that is not
    // stored.
    EXPECT_EQ(evaluate(QStringLiteral("platform.relationships.uiActivePlatformOwner.destinations.length")), QStringLiteral("1"));
}

TEST_F(ManagedObjectScriptTest, WrappersOfAnotherProjectAreResetWhenItCloses)
{
    // A second project beside the fixture's own. It lives until the test ends, so the wrappers can
    // be seen letting go while their objects still exist.
    WorkspaceDataSet other;
    ASSERT_NE(other.workspace(), nullptr);
    // A QPointer holds no reference, so it does not disturb the reference counts compared below.
    QPointer<ManagedObject> foreign = other.workspace();
    setGlobal("foreign", other.workspace());
    // Kept for the last check on this project, which shows that a write through a released wrapper
    // never arrived.
    const QVariant before = foreign->property("builtBanksOutputDirectory")->storedValue();
    EXPECT_EQ(evaluate(QStringLiteral("foreign.entity")), QStringLiteral("Workspace"));
    // Makes a property wrapper and a relationship wrapper in addition to the object's own, one for
    // each of the prototypes released below. The script variable kept has nothing to do with the
    // fixture's list of the same name.
    evaluate(QStringLiteral("var kept = foreign.properties.builtBanksOutputDirectory; var rel = foreign.relationships.mixer;"));
    // Taken once all the wrappers exist, so the count includes their references.
    const int references = foreign->referenceCount();

    // Each prototype keeps track of its own kind of wrapper, so all three have to be told. Leaving
    // one out would let its wrappers go on holding objects of the closing project.
    ManagedObjectScriptPrototype::of(engine())->releaseTrackedPointers(&other);
    ManagedPropertyScriptPrototype::of(engine())->releaseTrackedPointers(&other);
    ManagedRelationshipScriptPrototype::of(engine())->releaseTrackedPointers(&other);
    // Only a drop is asked for, as the exact number of references depends on how many wrappers the
    // scripts happened to make.
    EXPECT_LT(foreign->referenceCount(), references) << "the wrappers let go of the object";
    // The script values outlive the release but have no object behind them. Calling a method then
    // fails with the invalid context error, while reading an attribute, as in the typeof case
    // below, just gives undefined.
    EXPECT_EQ(evaluate(QStringLiteral("foreign.isOfType('Workspace')")),
        QStringLiteral("throw: Error: ManagedObject.isOfType called from an invalid context."));
    EXPECT_EQ(evaluate(QStringLiteral("kept.setValue('x')")),
        QStringLiteral("throw: Error: ManagedProperty.setValue called from an invalid context."));
    EXPECT_EQ(evaluate(QStringLiteral("typeof foreign.entity")), QStringLiteral("undefined"));
    EXPECT_EQ(foreign->property("builtBanksOutputDirectory")->storedValue(), before);

    // Wrappers of the environment's own project are never tracked.
    setGlobal("own", dataSet->workspace());
    // The same call with the environment's own project has no effect, and the wrapper goes on
    // working.
    ManagedObjectScriptPrototype::of(engine())->releaseTrackedPointers(dataSet.get());
    EXPECT_EQ(evaluate(QStringLiteral("own.entity")), QStringLiteral("Workspace"));
}
