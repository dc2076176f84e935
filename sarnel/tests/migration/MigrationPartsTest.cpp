// The pieces of a migration step on their own: file moves, the context's indexes, patch
// file placement and content, and the generic policies' rules for references and paths.
#include "MigrationTestSupport.h"

#include "EncodingMethodMigrationPolicy.h"
#include "LightWeightMigrationPolicy.h"
#include "ManagedObjectPlaceholder.h"
#include "MigrationContext.h"
#include "MigrationFileProcessor.h"

#include <QFile>
#include <QFileInfo>

using namespace migration_test;

// Exercises single parts of a step without running a whole migration. The file move test needs
// only its map; the others share a fixture that builds a context over a temporary project, with
// helpers that place objects on the source or destination side. Those tests then call the file
// processor or a policy directly, in the order the step itself would need, and check what the
// context, the staging folder or the relationships hold afterwards.
TEST(FileMoves, AFileMovedTwiceKeepsItsFirstPathAsKey)
{
    FileMoveMap moves;
    moves.record("a", "b");
    // The first call stores a to b. This one finds that b came from a, so the forward entry
    // becomes a to c and no entry for b is made. Backward now holds both b and c, each leading to
    // a.
    moves.record("b", "c");
    EXPECT_EQ(moves.to("a"), QStringLiteral("c"));
    EXPECT_EQ(moves.from("c"), QStringLiteral("a"));
    EXPECT_EQ(moves.from("b"), QStringLiteral("a")) << "the middle name's entry stays";
    EXPECT_FALSE(moves.forward().contains("b"));
    // Takes the current path, not the original one. The pair of a and c goes from both maps, while
    // the middle name's backward entry is left.
    moves.remove("c");
    EXPECT_FALSE(moves.forward().contains("a"));
    EXPECT_FALSE(moves.backward().contains("c"));
    EXPECT_TRUE(moves.backward().contains("b"));
}

namespace {

class MigrationPartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixtureManager();
        task.source = "Test.A";
        task.target = "Test.B";
        task.manager = &fixtureManager();
        task.projectDirectory = QDir(project.folder());
        task.stagingDirectory = QDir(project.staging());
        // Built last, because the task has to name its models, manager and folders by then.
        context = std::make_unique<MigrationContext>(task);
    }
    // Ends the context while the task and the project folder it was built from still exist.
    void TearDown() override { context.reset(); }

    // The counted pointer ends with this function. The raw pointer returned stays usable because
    // the context holds the object, so it must not be used after clear() unless the test holds the
    // object itself.
    ManagedObject* source(const char* entity, const QUuid& id = QUuid::createUuid())
    {
        ManagedObjectPtr object(context->sourceModel()->entity(entity)->createGenericInstance(id));
        context->addSourceManagedObjectToContext(object.data());
        return object.data();
    }
    // The new object takes its source's id and is also registered under it, which is what lets a
    // lookup by source find it. Two destinations of different types can share one source.
    ManagedObject* destination(const char* entity, ManagedObject* from)
    {
        ManagedObjectPtr object(context->destinationModel()->entity(entity)->createGenericInstance(from->id()));
        context->addDestinationObject(object.data(), from->id());
        return object.data();
    }
    // Stands for an object of which only the id is known, such as one stored in another file.
    static ManagedObjectPtr placeholder(const QUuid& id)
    {
        auto* stand = new ManagedObjectPlaceholder;
        ManagedObjectPtr held(stand);
        stand->initialize(nullptr, id, 0);
        return held;
    }

    FormAProject project;
    MigrationTask task;
    std::unique_ptr<MigrationContext> context;
};

} // namespace

TEST_F(MigrationPartsTest, ContextIndexes)
{
    ManagedObject* book = source("Book");
    // source() has already added the book, so this is a second add of the same object. Both sizes
    // below must stay 1.
    context->addSourceManagedObjectToContext(book);
    EXPECT_EQ(context->sourceObjectsOfType("Book", false).size(), 1);
    EXPECT_EQ(context->sourceObjects().size(), 1);

    ManagedObject* made = destination("Book", book);
    ManagedObject* mix = destination("Mix", book);
    // Made with an id of its own and without a source, so it shows up by id and type but not among
    // the book's destinations.
    ManagedObject* free = context->createDestinationObject("Collection", QUuid::createUuid());
    ASSERT_TRUE(free);
    EXPECT_EQ(context->destinationObject(free->id()), free);
    EXPECT_EQ(context->destinationObjectsOfType("Collection"), QList<ManagedObject*> { free });
    EXPECT_EQ(context->destinationObjectsOfType("Item"), QList<ManagedObject*> { made }) << "derived types count";
    // An empty type name means no filter, and the results come in the order they were added.
    EXPECT_EQ(context->destinationObjectsForSource(book, QString()), (QList<ManagedObject*> { made, mix }));
    EXPECT_EQ(context->destinationObjectsForSource(book, "Mix"), QList<ManagedObject*> { mix });
    EXPECT_EQ(context->createDestinationObject("Nowhere", QUuid::createUuid()), nullptr);

    // Both objects are used after clear(), so the test takes its own hold on them first.
    ManagedObjectPtr held(made);
    const ManagedObjectPtr heldSource(book);
    // Gives clear() a link to cut. Otherwise the last check would pass on a relationship that was
    // empty all along.
    made->relationship("collection")->addDestinationWithoutUndo(free);
    context->clear();
    EXPECT_TRUE(context->sourceObjects().isEmpty());
    EXPECT_TRUE(context->destinationObjects().isEmpty());
    EXPECT_EQ(context->destinationObjectForSource(book, QString()), nullptr);
    EXPECT_EQ(held->entity()->name(), QStringLiteral("Book")) << "still alive for its holder";
    EXPECT_TRUE(held->relationship("collection")->storedDestinations().isEmpty()) << "without its links";
}

TEST_F(MigrationPartsTest, PatchFilesLandInTheStagingFolder)
{
    context->setCurrentFilePath(project.path("x.xml"));
    MigrationFileProcessor processor;
    const QString relative = processor.patchFilePath(*context, "Deep/Folder/f.xml");
    EXPECT_EQ(relative, project.staging() + "/Deep/Folder/f.xml");
    EXPECT_TRUE(QFileInfo(project.staging() + "/Deep/Folder").isDir());
    EXPECT_FALSE(QFileInfo::exists(relative)) << "nothing is copied for a relative path";

    // An absolute path inside the project keeps its place relative to the project folder, and the
    // file's content is brought along.
    writeAll(project.path("Sub/g.xml"), "project bytes");
    const QString copied = processor.patchFilePath(*context, project.path("Sub/g.xml"));
    EXPECT_EQ(copied, project.staging() + "/Sub/g.xml");
    EXPECT_EQ(readAll(copied), QByteArray("project bytes"));
    EXPECT_EQ(processor.patchFilePath(*context, copied), copied) << "a staged path is used as it is";

    // Transient values that differ from their defaults are written too; defaults are not.
    ManagedObject* prefs = source("Prefs");
    prefs->property("zoom")->applyValue(6);
    // Set explicitly, but to the default. Being set is therefore not what gets a value written;
    // differing from the default is.
    ManagedObject* quiet = source("Prefs");
    quiet->property("zoom")->applyValue(1);
    const QByteArray written = readAll(processor.writePatchFile(*context, prefs, "p.xml"));
    EXPECT_TRUE(written.contains("<value>6</value>")) << written.constData();
    EXPECT_FALSE(readAll(processor.writePatchFile(*context, quiet, "q.xml")).contains("zoom"));
}

TEST_F(MigrationPartsTest, ReferencesIntoOtherFilesSurviveOnlyInReferenceRelationships)
{
    LightWeightMigrationPolicy policy;
    ManagedObject* library = source("Library");
    ManagedObject* book = source("Book");
    // Not registered with the context on either side, so the mapping finds no migrated counterpart
    // for it.
    const ManagedObjectPtr elsewhere = placeholder(QUuid::createUuid());
    library->relationship("books")->setStoredDestinations({ elsewhere });
    book->relationship("author")->setStoredDestinations({ elsewhere });

    ManagedObject* collection = destination("Collection", library);
    ManagedObject* migrated = destination("Book", book);
    EXPECT_TRUE(policy.mappedDestinations(*library->relationship("books"), *collection->relationship("items"), *context)
                    .isEmpty())
        << "an embedded relationship drops it";
    // The very same placeholder is passed on, so the id of the outside object survives in the
    // migrated book.
    EXPECT_EQ(policy.mappedDestinations(*book->relationship("author"), *migrated->relationship("author"), *context),
        QList<ManagedObject*> { elsewhere.data() });
    // Unlinks the placeholder from both source objects while `elsewhere` still holds it.
    library->relationship("books")->setStoredDestinations({});
    book->relationship("author")->setStoredDestinations({});
}

TEST_F(MigrationPartsTest, PathsThatDoNotResolveAreSkipped)
{
    LightWeightMigrationPolicy policy;
    // Each mapping breaks at a different point: the first and third start from a `shelf` that
    // leads nowhere, the second has a source value but no `nowhere` on the destination.
    policy.addPropertyMapping("shelf.label", "name");
    policy.addPropertyMapping("title", "nowhere.name");
    policy.addRelationshipMapping("shelf.books", "items");
    ManagedObject* library = source("Library");
    library->property("title")->applyValue(QStringLiteral("t"));
    ManagedObject* collection = destination("Collection", library);
    policy.migrateProperties(library, collection, nullptr, *context);
    policy.migrateRelationships(library, collection, nullptr, *context);
    policy.completeMigration(library, collection, nullptr, *context);
    // Checks isSet() and not the value, since a skipped mapping must not write even an empty name.
    EXPECT_FALSE(collection->property("name")->isSet()) << "the library has no shelf";
    EXPECT_TRUE(collection->relationship("items")->storedDestinations().isEmpty());
    // The embedded generated object exists once; generating again adds nothing to a to-one.
    ASSERT_EQ(collection->relationship("mix")->storedDestinations().size(), 1);
    policy.generateRequiredDestination(*collection->relationship("mix"), *context);
    EXPECT_EQ(collection->relationship("mix")->storedDestinations().size(), 1);
    EXPECT_EQ(context->destinationObjectsOfType("Mix").size(), 1);
}

TEST_F(MigrationPartsTest, EncodingTransfersScanOnceAndOnlyForTheirType)
{
    // The strip is listed twice in the file's `slaves` and `foreign` once. arg() replaces every
    // occurrence of a marker, so both %2 get the same id.
    const QUuid strip = QUuid::createUuid();
    const QUuid vca = QUuid::createUuid();
    const QUuid foreign = QUuid::createUuid();
    writeAll(project.path("Vca/one.xml"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<objects serializationModel=\"Test.A\">\n"
                       "<object class=\"Vca\" id=\"%1\"><relationship name=\"slaves\"><destination>%2</destination>"
                       "<destination>%2</destination><destination>%3</destination></relationship></object>\n</objects>\n")
            .arg(vca.toString(), strip.toString(), foreign.toString())
            .toUtf8());
    // Filled in after SetUp has built the context, so the scan depends on the context seeing this
    // later change to `task`.
    task.files = QStringList { project.path("Vca/one.xml"), project.path("missing.xml") };

    EncodingMethodMigrationPolicy policy;
    // Empty filter: every file of the task is scanned (the missing one is only logged).
    policy.addTransfer("masters", "slaves", "Strip", "Vca", QString());
    // The local variable hides the fixture's method of the same name, hence `this->`.
    ManagedObject* source = this->source("Strip", strip);
    ManagedObject* migrated = destination("Strip", source);
    policy.migrateRelationships(source, migrated, nullptr, *context);
    // The first migrateRelationships() call does the scan, and later calls can use the cache it
    // filled.
    EXPECT_TRUE(policy.isCacheReady());
    QList<QUuid> masters;
    for (const ManagedObjectPtr& each : migrated->relationship("masters")->storedDestinations())
        masters.append(each->id());
    EXPECT_EQ(masters, QList<QUuid> { vca }) << "listed twice, added once";

    // A source of another type is left as the light-weight pass made it.
    ManagedObject* other = this->source("Vca", foreign);
    ManagedObject* otherMigrated = destination("Vca", other);
    policy.migrateRelationships(other, otherMigrated, nullptr, *context);
    EXPECT_TRUE(otherMigrated->relationship("masters") == nullptr
        || otherMigrated->relationship("masters")->storedDestinations().isEmpty());

    // Drops what the scan collected, so nothing cached for this task is carried beyond it.
    policy.finalize(*context);
    EXPECT_FALSE(policy.isCacheReady());
    EXPECT_TRUE(policy.transfers().front().cache.isEmpty());
}
