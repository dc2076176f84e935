/*
 * Checks what reading an XML schema model produces: how entities are linked to their supers, in
 * which order inherited members are listed, how overrides merge, and what each attribute text
 * becomes. The RegistryModel tests share one fixture model that is loaded anew for each test,
 * while most ModelReader tests pass a small inline text to loadModelText so that input and
 * expectation stand together. Links between entities are compared as pointers, so a match means
 * the same object and not merely the same name. Where a warning is expected, the MessageCapture is
 * created before loading, since the messages arise during the load.
 */
#include "SchemaTestSupport.h"

#include "Entity.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QColor>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the entity's property list, so one comparison checks both which properties
// are present and where inherited ones are placed.
QStringList propertyNames(const Entity* entity)
{
    QStringList names;
    for (const PropertyDescription* property : entity->properties())
        names.append(QString::fromLatin1(property->name));
    return names;
}

// Counterpart of propertyNames for relationships. A relationship that is listed twice shows up
// twice here, so a comparison also catches duplicates.
QStringList relationshipNames(const Entity* entity)
{
    QStringList names;
    for (const RelationshipDescription* relationship : entity->relationships())
        names.append(QString::fromLatin1(relationship->name));
    return names;
}

// GoogleTest builds a new fixture object for each test, so every test reads the model file again
// and cannot see changes left by another one.
class RegistryModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = loadFixtureModel(QStringLiteral(":/SchemaModelTests/registry/main.model"));
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // model without checking it again.
        ASSERT_TRUE(model);
    }

    // Looks the entity up and records a non-fatal failure with its name when there is none; the
    // null pointer is still returned. ASSERT_TRUE cannot be used here because it returns without a
    // value, and this method has one to return.
    Entity* entity(const char* name) const
    {
        Entity* found = model->entity(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Owns the model for the length of one test. The Entity and description pointers used in the
    // tests are borrowed, so none may be kept beyond it.
    std::unique_ptr<Model> model;
};

TEST_F(RegistryModel, NameRootAndBuiltInEntities)
{
    EXPECT_EQ(model->name(), QStringLiteral("Test.02"));
    // Pointer comparison: the root has to be the very object that a lookup by name returns.
    EXPECT_EQ(model->rootEntity(), entity("Workspace"));

    Entity* base = entity("ManagedObject");
    EXPECT_TRUE(base->isAbstract());
    // Lazy loading is reported as a QVariant because it can be a bool or an expression text, as
    // Timeline shows in EntityAttributes.
    EXPECT_EQ(base->isLazyLoadSupported(), QVariant(false));
    Entity* obsolete = entity("ObsoleteObject");
    EXPECT_FALSE(obsolete->isAbstract());
    EXPECT_EQ(obsolete->isLazyLoadSupported(), QVariant(true));
    EXPECT_TRUE(obsolete->filePath().isNull());
}

TEST_F(RegistryModel, EntityWithoutSuperDerivesFromTheBuiltInBase)
{
    Entity* workspace = entity("Workspace");
    Entity* base = entity("ManagedObject");
    // Has to be fatal, since first() may not be called on an empty list.
    ASSERT_EQ(workspace->superEntities().size(), 1);
    EXPECT_EQ(workspace->superEntities().first(), base);
    // The link is kept in both directions: the super knows its derived entities as well as the
    // reverse. With true as second argument, isOfType also accepts the name of a super.
    EXPECT_TRUE(base->derivedEntities().contains(workspace));
    EXPECT_TRUE(workspace->isOfType(QStringLiteral("ManagedObject"), true));
}

TEST_F(RegistryModel, IncludedEntitiesJoinTheModelButNeverBecomeRoot)
{
    Entity* shared = entity("Shared");
    EXPECT_TRUE(shared->isAbstract());
    EXPECT_EQ(shared->superEntities(), QList<Entity*> { entity("ManagedObject") });
    // The included file's own rootEntity attribute is not read.
    EXPECT_NE(model->rootEntity(), shared);
    // Resolved against the including model.
    EXPECT_EQ(shared->relationshipDescription("sharedOwner")->destinationEntity, entity("Workspace"));
}

// Covers an entity with more than one super. Supers are handled in declared order and each one's
// members go in front of what is already there, so the declared order of supers decides the member
// order.
TEST_F(RegistryModel, SeveralSuperEntitiesAreAllInherited)
{
    Entity* clip = entity("Clip");
    EXPECT_EQ(clip->superEntities(), (QList<Entity*> { entity("Shared"), entity("Encodable") }));
    // Inherited members come first, the last super's at the very front.
    EXPECT_EQ(propertyNames(clip), (QStringList { "quality", "label", "length" }));
    // Shared comes first in the super list and brings sharedOwner; Encodable follows and puts
    // encoding in front of it.
    EXPECT_EQ(relationshipNames(clip), (QStringList { "encoding", "sharedOwner" }));

    Entity* event = entity("Event");
    // Folder also has a property called name, but Event redeclares it, so it is listed once, at
    // the end with Event's own members.
    EXPECT_EQ(propertyNames(event), (QStringList { "mode", "colour", "name" }));
    EXPECT_EQ(
        relationshipNames(event), (QStringList { "choices", "items", "parent", "workspace", "timeline" }));
    // Each relationship stores its position within the entity that lists it. Members put in front
    // shift the others, so an index taken over from a super would be wrong: here items stands at 1
    // because choices takes 0.
    for (int i = 0; i < event->relationships().size(); ++i)
        EXPECT_EQ(event->relationships().at(i)->index, i);
    // The list is mode, colour, name, which puts colour at 1. A name that is not in the list gives
    // -1, for properties and relationships alike.
    EXPECT_EQ(event->propertyIndex("colour"), 1);
    EXPECT_EQ(event->propertyIndex("absent"), -1);
    EXPECT_EQ(event->relationshipIndex("absent"), -1);
}

// A redeclared property replaces the inherited one instead of merging with it: Folder's name is
// searchable, Event's is a Double that is not. Folder's description must stay as it was.
TEST_F(RegistryModel, RedeclaredPropertyKeepsItsOwnTypeAndDefault)
{
    const PropertyDescription* name = entity("Event")->propertyDescription("name");
    EXPECT_EQ(name->dataType, DataType::Double);
    EXPECT_EQ(name->defaultValue, QVariant(1.5));
    EXPECT_FALSE(name->isSearchable);
    EXPECT_TRUE(entity("Folder")->propertyDescription("name")->isSearchable);
    // Clip's own uint "length" against Timeline's float "length": no cross-talk.
    EXPECT_EQ(entity("Clip")->propertyDescription("length")->defaultValue.userType(), QMetaType::UInt);
}

// Unlike a redeclared property, an override starts from the inherited relationship and changes
// only what it states. DeepInheritanceAppliesSuperBeforeDerived shows the same with the input in
// view.
TEST_F(RegistryModel, OverrideKeepsWhatItDoesNotState)
{
    const RelationshipDescription* workspace = entity("Event")->relationshipDescription("workspace");
    EXPECT_TRUE(workspace->isOverride);
    EXPECT_EQ(workspace->loadingMethod, LoadingMethod::PreCached);
    EXPECT_EQ(workspace->destinationEntity, entity("Workspace"));
    EXPECT_EQ(workspace->inverseName, QByteArray("folders"));
    // The inverse is found by its name on the destination entity, so it is Workspace's folders
    // object itself.
    EXPECT_EQ(workspace->inverse, entity("Workspace")->relationshipDescription("folders"));
    EXPECT_EQ(workspace->cardinality, Cardinality::ToOne);
    EXPECT_EQ(workspace->encodingMethod, EncodingMethod::Reference);
    EXPECT_EQ(workspace->copyBehavior, CopyBehavior::Shallow);
    EXPECT_EQ(workspace->isRequired, QVariant(true));
}

// An override must also be able to take a value away, so an attribute that is stated with a
// clearing value has to be told apart from one that is not stated at all.
TEST_F(RegistryModel, OverrideCanClearRequiredAndAutoGenerate)
{
    const RelationshipDescription* inherited = entity("Folder")->relationshipDescription("parent");
    // A requirement that is not a plain true or false is kept as predicate text, and
    // hasRequiredExpression tells the two kinds apart.
    EXPECT_EQ(inherited->isRequired, QVariant(QStringLiteral("!workspace && !masterOf || !parent")));
    EXPECT_TRUE(inherited->hasRequiredExpression());
    // A path and an entity are alternative forms of autoGenerate: a path fills autoGeneratePath
    // and leaves the entity null. Workspace's masterFolder has it the other way round.
    EXPECT_EQ(inherited->autoGeneratePath, QByteArray("Workspace.masterFolder"));
    EXPECT_EQ(inherited->autoGenerateEntity, nullptr);

    const RelationshipDescription* parent = entity("Event")->relationshipDescription("parent");
    // The inherited predicate is replaced by a real bool, not by the text "false", so no
    // expression remains.
    EXPECT_EQ(parent->isRequired, QVariant(false));
    EXPECT_FALSE(parent->hasRequiredExpression());
    EXPECT_TRUE(parent->autoGeneratePath.isNull());
    EXPECT_EQ(parent->autoGenerateEntity, nullptr);
    EXPECT_EQ(parent->destinationEntity, entity("Folder"));
    // The destination is Folder, so the inverse is Folder's items and not the separate copy of
    // items that Event holds.
    EXPECT_EQ(parent->inverse, entity("Folder")->relationshipDescription("items"));

    // A relationship inherited without an override is an independent copy.
    const RelationshipDescription* items = entity("Event")->relationshipDescription("items");
    EXPECT_FALSE(items->isOverride);
    // The copies need to be separate objects because the stored index differs between the entities
    // that list them.
    EXPECT_NE(items, entity("Folder")->relationshipDescription("items"));
    EXPECT_EQ(items->nullifyBehavior, NullifyBehavior::Cascade);
}

TEST_F(RegistryModel, RelationshipDefaultsAndResolution)
{
    const RelationshipDescription* markers = entity("Timeline")->relationshipDescription("markers");
    // No cardinality anywhere in the chain: it stays unset.
    EXPECT_EQ(markers->cardinality, Cardinality::Invalid);
    // The other unstated attributes end in usable defaults instead of Invalid.
    // RelationshipAttributeTextsAreMatchedExactly expects the same values for texts that are not
    // recognised.
    EXPECT_EQ(markers->nullifyBehavior, NullifyBehavior::Sever);
    EXPECT_EQ(markers->ordering, Ordering::None);
    EXPECT_EQ(markers->storageType, StorageType::Persistent);
    EXPECT_EQ(markers->encodingMethod, EncodingMethod::None);
    EXPECT_EQ(markers->copyBehavior, CopyBehavior::None);
    EXPECT_EQ(markers->loadingMethod, LoadingMethod::OnLoad);
    EXPECT_EQ(markers->isRequired, QVariant(false));
    EXPECT_EQ(markers->inverse, nullptr);

    const RelationshipDescription* folders = entity("Workspace")->relationshipDescription("folders");
    EXPECT_EQ(folders->ordering, Ordering::Ordered);
    // The order of the entries counts, and the last of the three is null, so code that walks this
    // list has to check an entry before using it.
    EXPECT_EQ(
        folders->typeOrderingEntities, (QList<Entity*> { entity("EventFolder"), entity("Event"), nullptr }));

    const RelationshipDescription* masterFolder
        = entity("Workspace")->relationshipDescription("masterFolder");
    // Here autoGenerate gives an entity, which is resolved to a pointer while the path stays null.
    EXPECT_EQ(masterFolder->autoGenerateEntity, entity("EventFolder"));
    EXPECT_TRUE(masterFolder->autoGeneratePath.isNull());
    EXPECT_EQ(masterFolder->encodingMethod, EncodingMethod::Embed);
}

TEST_F(RegistryModel, EntityAttributes)
{
    // The rows are filled by position. With five bools in a row, a changed field order would still
    // compile and compare the wrong columns.
    const struct
    {
        const char* entity;
        bool isAbstract, isGlobal, isSingleton, optional, isUndoSupported;
        // A bool or, as for Timeline, the expression text; QVariant holds both, so one comparison
        // covers either.
        QVariant lazy;
    } cases[] = {
        { "Workspace", false, false, true, false, true, QVariant(false) },
        { "Selector", true, false, false, true, true, QVariant(false) },
        { "Event", false, false, false, true, true, QVariant(true) },
        { "Timeline", false, false, false, true, true, QVariant(QStringLiteral("event.isBig")) },
        // Only the exact text "false" turns undo support off.
        { "Clip", false, false, false, true, true, QVariant(false) },
        { "Settings", false, true, true, true, false, QVariant(false) },
        { "Marker", false, false, false, true, true, QVariant(false) },
    };
    for (const auto& c : cases) {
        const Entity* e = entity(c.entity);
        // entity() only records a failure for an unknown name, so the test has to stop here before
        // the pointer is used.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->isAbstract(), c.isAbstract) << c.entity;
        EXPECT_EQ(e->isGlobal(), c.isGlobal) << c.entity;
        EXPECT_EQ(e->isSingleton(), c.isSingleton) << c.entity;
        EXPECT_EQ(e->isOptional(), c.optional) << c.entity;
        EXPECT_EQ(e->isUndoSupported(), c.isUndoSupported) << c.entity;
        EXPECT_EQ(e->isLazyLoadSupported(), c.lazy) << c.entity;
    }
    // The file path is a QVariant too, and it is null for an entity that has none.
    EXPECT_EQ(entity("Workspace")->filePath(), QVariant(QStringLiteral("Workspace.kavro")));
    EXPECT_TRUE(entity("Settings")->filePath().isNull());
}

// Default values are written as text in the model and have to arrive as values of the property's
// data type, so most expectations compare against typed QVariants.
TEST_F(RegistryModel, PropertyDefaultsConvertedToTheirDataType)
{
    const Entity* settings = entity("Settings");
    auto defaultOf
        = [settings](const char* name) { return settings->propertyDescription(name)->defaultValue; };
    // A single text becomes a list with one entry.
    EXPECT_EQ(defaultOf("recent"), QVariant(QStringList { "one" }));
    EXPECT_EQ(defaultOf("blob"), QVariant(QByteArray("hello")));
    EXPECT_EQ(defaultOf("id"), QVariant(QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))));
    EXPECT_EQ(defaultOf("enabled"), QVariant(false));
    // Flags are held as a plain int, as is the enum default of Selector's mode below.
    EXPECT_EQ(defaultOf("flags"), QVariant(3));
    EXPECT_EQ(defaultOf("anything"), QVariant(QStringLiteral("raw")));
    // No usable default is an invalid QVariant, not a zero or an empty value of the data type.
    EXPECT_FALSE(defaultOf("empty").isValid());
    EXPECT_FALSE(defaultOf("none").isValid());
    EXPECT_EQ(
        entity("Folder")->propertyDescription("colour")->defaultValue.value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(entity("Selector")->propertyDescription("mode")->defaultValue, QVariant(2));
    EXPECT_EQ(entity("Encodable")->propertyDescription("quality")->defaultValue, QVariant(-4));
    const QVariant length = entity("Timeline")->propertyDescription("length")->defaultValue;
    // The type is checked on its own because toFloat() would also succeed on a double or a numeric
    // text, which would hide a conversion that never took place.
    EXPECT_EQ(length.userType(), QMetaType::Float);
    EXPECT_FLOAT_EQ(length.toFloat(), 0.25f);

    // A data type in the wrong letter case is not recognised: no type, default kept as text.
    const PropertyDescription* kept = settings->propertyDescription("kept");
    EXPECT_EQ(kept->dataType, DataType::Invalid);
    EXPECT_EQ(kept->defaultValue, QVariant(QStringLiteral("kept")));
}

TEST_F(RegistryModel, PropertyStorageAndTypeDefaults)
{
    const PropertyDescription* path = entity("Settings")->propertyDescription("path");
    EXPECT_EQ(path->propertyType, PropertyType::FileReference);
    EXPECT_EQ(path->storageType, StorageType::Transient);
    // With no special type or storage, a property ends as a persistent Value; path above differs
    // in both.
    const PropertyDescription* recent = entity("Settings")->propertyDescription("recent");
    EXPECT_EQ(recent->propertyType, PropertyType::Value);
    EXPECT_EQ(recent->storageType, StorageType::Persistent);
    // A property without a recognised data type is still kept in the entity, marked Invalid.
    EXPECT_EQ(entity("Marker")->propertyDescription("note")->dataType, DataType::Invalid);
}

TEST_F(RegistryModel, UnknownChildElementsAreSkippedWhole)
{
    // If the reader stepped into an unknown element, a property inside it would be listed under
    // Event and the index would no longer be -1.
    EXPECT_EQ(entity("Event")->propertyIndex("skippedWhole"), -1);
}

// A file without a model element, an absent file and an empty text give a null pointer, not an
// empty model, so a caller has one thing to test.
TEST(ModelReader, FileWithoutModelElementGivesNoModel)
{
    EXPECT_FALSE(loadFixtureModel(QStringLiteral(":/SchemaModelTests/registry/notamodel.model")));
    EXPECT_FALSE(loadFixtureModel(QStringLiteral(":/SchemaModelTests/registry/absent.model")));
    EXPECT_FALSE(loadModelText(QByteArray()));
}

// The model element need not be the document's root: here it lies inside wrapper, after note, and
// is read as usual.
TEST(ModelReader, ModelElementMayStandAfterOtherElements)
{
    // Everything before the first "model" element is skipped.
    auto model = loadModelText(R"(<?xml version="1.0"?><wrapper><note/><model name="M" rootEntity="R">
        <entity name="R"/></model></wrapper>)");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), QStringLiteral("M"));
    EXPECT_EQ(model->rootEntity(), model->entity(QStringLiteral("R")));
}

TEST(ModelReader, UnknownSuperEntityIsReportedAndLeftUnlinked)
{
    MessageCapture capture;
    auto model
        = loadModelText(R"(<model name="M" rootEntity="R"><entity name="R" superEntity="Nowhere"/></model>)");
    ASSERT_TRUE(model);
    // The entity itself survives. A super that cannot be found is not replaced by ManagedObject,
    // which an entity naming no super gets in the registry fixture.
    EXPECT_TRUE(model->entity(QStringLiteral("R"))->superEntities().isEmpty());
    // Exactly one warning: the failed lookup is reported once. The check is fatal because first()
    // below needs an entry.
    ASSERT_EQ(capture.warnings.size(), 1);
    EXPECT_TRUE(capture.warnings.first().contains(QStringLiteral("Nowhere")));
}

// A needs B finished first and B needs A, so finalising supers before derived entities would go
// round for ever without a guard. The load must return a model and warn; which members A and B end
// up with is left open.
TEST(ModelReader, CyclicSuperEntitiesDoNotHangFinalisation)
{
    MessageCapture capture;
    auto model = loadModelText(R"(<model name="M" rootEntity="A">
        <entity name="A" superEntity="B"><property name="a" dataType="int"/></entity>
        <entity name="B" superEntity="A"><property name="b" dataType="int"/></entity></model>)");
    ASSERT_TRUE(model);
    EXPECT_FALSE(capture.warnings.isEmpty());
}

TEST(ModelReader, DeepInheritanceAppliesSuperBeforeDerived)
{
    // Declared in reverse so that a derived entity is met before its supers are done.
    auto model = loadModelText(R"(<model name="M" rootEntity="C">
        <entity name="C" superEntity="B"><property name="c" dataType="int"/></entity>
        <entity name="B" superEntity="A"><property name="b" dataType="int"/>
            <relationship-override name="r" encodingMethod="embed"/></entity>
        <entity name="A"><property name="a" dataType="int" defaultValue="5"/>
            <relationship name="r" inverseName="r" destinationType="A" cardinality="toone"/></entity>
        </model>)");
    ASSERT_TRUE(model);
    const Entity* c = model->entity(QStringLiteral("C"));
    // Inherited members come first, in reverse order of the super's list.
    EXPECT_EQ(propertyNames(c), (QStringList { "b", "a", "c" }));
    // The value 5 passes from A through B, so B must be complete before C copies from it.
    EXPECT_EQ(c->propertyDescription("a")->defaultValue, QVariant(5));
    const RelationshipDescription* r = c->relationshipDescription("r");
    ASSERT_TRUE(r);
    // B's override states only encodingMethod. C sees embed from B together with toone from A, so
    // it inherits the merged relationship and not A's original.
    EXPECT_EQ(r->encodingMethod, EncodingMethod::Embed);
    EXPECT_EQ(r->cardinality, Cardinality::ToOne);
    EXPECT_EQ(r->destinationEntity, model->entity(QStringLiteral("A")));
}

// The three relationships cover exact texts, the same texts in other letter cases, and the text
// "invalid", which is a recognised value of its own.
TEST(ModelReader, RelationshipAttributeTextsAreMatchedExactly)
{
    auto model = loadModelText(R"(<model name="M" rootEntity="A"><entity name="A">
        <relationship name="r1" destinationType="A" cardinality="tomany" ordering="ordered" encodingMethod="embed"
            nullifyBehavior="cascade" copyBehavior="deep" storageType="transient" loadingMethod="precached"/>
        <relationship name="r2" destinationType="A" cardinality="ToMany" ordering="Ordered" encodingMethod="Embed"
            nullifyBehavior="CASCADE" copyBehavior="Deep" storageType="Transient" loadingMethod="PreCached"/>
        <relationship name="r3" destinationType="A" cardinality="invalid" ordering="invalid" copyBehavior="shallow"
            encodingMethod="reference" storageType="persistent"/>
        </entity></model>)");
    ASSERT_TRUE(model);
    const Entity* a = model->entity(QStringLiteral("A"));
    const RelationshipDescription* r1 = a->relationshipDescription("r1");
    EXPECT_EQ(r1->cardinality, Cardinality::ToMany);
    EXPECT_EQ(r1->ordering, Ordering::Ordered);
    EXPECT_EQ(r1->encodingMethod, EncodingMethod::Embed);
    EXPECT_EQ(r1->nullifyBehavior, NullifyBehavior::Cascade);
    EXPECT_EQ(r1->copyBehavior, CopyBehavior::Deep);
    EXPECT_EQ(r1->storageType, StorageType::Transient);
    EXPECT_EQ(r1->loadingMethod, LoadingMethod::PreCached);
    // Other letter cases are not recognised and fall back to the defaults.
    const RelationshipDescription* r2 = a->relationshipDescription("r2");
    EXPECT_EQ(r2->cardinality, Cardinality::Invalid);
    EXPECT_EQ(r2->ordering, Ordering::None);
    EXPECT_EQ(r2->encodingMethod, EncodingMethod::None);
    EXPECT_EQ(r2->nullifyBehavior, NullifyBehavior::Sever);
    EXPECT_EQ(r2->copyBehavior, CopyBehavior::None);
    EXPECT_EQ(r2->storageType, StorageType::Persistent);
    EXPECT_EQ(r2->loadingMethod, LoadingMethod::OnLoad);
    const RelationshipDescription* r3 = a->relationshipDescription("r3");
    // The text "invalid" leaves the cardinality unset, while an invalid ordering still ends as the
    // default None.
    EXPECT_EQ(r3->cardinality, Cardinality::Invalid);
    EXPECT_EQ(r3->ordering, Ordering::None);
    EXPECT_EQ(r3->copyBehavior, CopyBehavior::Shallow);
    EXPECT_EQ(r3->encodingMethod, EncodingMethod::Reference);
    EXPECT_EQ(r3->storageType, StorageType::Persistent);
}

// Besides true and false, isRequired can hold a predicate. The words "and" and "or" are rewritten
// as && and || in place, without brackets or reordering: "a or b and c" becomes "a || b && c".
TEST(ModelReader, RequiredTextForms)
{
    const struct
    {
        const char* text;
        QVariant expected;
    } cases[] = {
        { "true", QVariant(true) },
        { "false", QVariant(false) },
        { "", QVariant(false) },
        // Only the exact texts become bools; anything else is a predicate.
        { "True", QVariant(QStringLiteral("True")) },
        { "!fadeOutOwner", QVariant(QStringLiteral("!fadeOutOwner")) },
        { "!a and !b", QVariant(QStringLiteral("!a && !b")) },
        { "a or b and c", QVariant(QStringLiteral("a || b && c")) },
        { "!event.folder.isOfType('Event')", QVariant(QStringLiteral("!event.folder.isOfType('Event')")) },
    };
    for (const auto& c : cases) {
        // The case text goes into the XML unescaped, so it must not contain a double quote, < or
        // &; single quotes are fine. The first literal is wrapped in QByteArray because two plain
        // literals cannot be joined with +.
        const QByteArray xml = QByteArray(R"(<model name="M" rootEntity="A"><entity name="A">)")
            + R"(<relationship name="r" destinationType="A" isRequired=")" + c.text
            + R"("/></entity></model>)";
        auto model = loadModelText(xml);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->entity(QStringLiteral("A"))->relationshipDescription("r")->isRequired, c.expected)
            << c.text;
    }
}

TEST(ModelReader, AutoGenerateForms)
{
    // The raw string needs its own delimiter: the text contains )" after Path(Mixer, which would
    // end a plain R"( literal early.
    auto model = loadModelText(R"xml(<model name="M" rootEntity="Mixer"><entity name="Mixer">
        <relationship name="byPath" destinationType="Mixer" autoGenerate="Path(Mixer)"/>
        <relationship name="nested" destinationType="Mixer" autoGenerate="Path(groupTrack.event.mixer)"/>
        <relationship name="byEntity" destinationType="Mixer" autoGenerate="Mixer"/>
        <relationship name="unknown" destinationType="Mixer" autoGenerate="Nothing"/>
        </entity></model>)xml");
    ASSERT_TRUE(model);
    const Entity* mixer = model->entity(QStringLiteral("Mixer"));
    // Inside Path(...) the text is stored as it stands, even when it is also the name of an
    // entity. The same word without Path, in byEntity, is resolved to the entity.
    EXPECT_EQ(mixer->relationshipDescription("byPath")->autoGeneratePath, QByteArray("Mixer"));
    EXPECT_EQ(mixer->relationshipDescription("byPath")->autoGenerateEntity, nullptr);
    EXPECT_EQ(
        mixer->relationshipDescription("nested")->autoGeneratePath, QByteArray("groupTrack.event.mixer"));
    EXPECT_EQ(mixer->relationshipDescription("byEntity")->autoGenerateEntity, mixer);
    // A name that matches no entity leaves both forms null, as if autoGenerate had not been given.
    EXPECT_EQ(mixer->relationshipDescription("unknown")->autoGenerateEntity, nullptr);
    EXPECT_TRUE(mixer->relationshipDescription("unknown")->autoGeneratePath.isNull());
}

// Neither declaration is dropped: the first p stays at index 0 and the second takes index 1.
// Lookup by name leads to the second, hence 1 and the default 2.
TEST(ModelReader, DuplicateMemberNamesIndexTheLaterOne)
{
    auto model = loadModelText(R"(<model name="M" rootEntity="A"><entity name="A">
        <property name="p" dataType="int" defaultValue="1"/>
        <property name="p" dataType="int" defaultValue="2"/></entity></model>)");
    ASSERT_TRUE(model);
    const Entity* a = model->entity(QStringLiteral("A"));
    EXPECT_EQ(a->propertyIndex("p"), 1);
    EXPECT_EQ(a->propertyDescription("p")->defaultValue, QVariant(2));
}

} // namespace
