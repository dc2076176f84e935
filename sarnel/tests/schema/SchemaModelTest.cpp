// Reads the embedded current schema with the tool's own model reader and model manager:
// the totals as the reader sees them, the finalised relationships and the consistency
// report that the manager writes to the log at start.
#include "Entity.h"
#include "Model.h"
#include "ModelManager.h"
#include "ModelReader.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

// Qt resource paths, as the leading colon shows. Both users of this folder, and the reader of the
// main model, call initSchemaResources before they open anything under it.
const char* const ModelFolder = ":/ManagedObjectModel";
const char* const MainModelPath = ":/ManagedObjectModel/main.model";

// These two entities are skipped so that the totals count what the schema itself declares. The
// names are compared with case.
bool isBuiltIn(const Entity* entity)
{
    return entity->name() == QLatin1String("ManagedObject") || entity->name() == QLatin1String("ObsoleteObject");
}

// Goes straight to ModelReader without a manager and does not call finalize, so the caller sees
// the model as parsed. The result is null when the resource cannot be opened; otherwise the caller
// owns the model.
std::unique_ptr<Model> readUnfinalised()
{
    initSchemaResources();
    QFile file(QString::fromLatin1(MainModelPath));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::unique_ptr<Model>(ModelReader::read(&file));
}

TEST(SchemaModel, ReaderSeesEveryDeclaredMember)
{
    const std::unique_ptr<Model> model = readUnfinalised();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name(), QStringLiteral("Sarnel.01.09.00"));
    ASSERT_NE(model->rootEntity(), nullptr);
    EXPECT_EQ(model->rootEntity()->name(), QStringLiteral("Workspace"));

    // Overrides are kept apart from relationships because both come out of the same list of an
    // entity.
    int entities = 0, properties = 0, relationships = 0, overrides = 0;
    for (const Entity* entity : model->entities()) {
        if (isBuiltIn(entity))
            continue;
        ++entities;
        properties += entity->properties().size();
        // The conditional yields one of the two counters itself, not a copy, so the increment
        // lands in it. An entity with three relationships, one of them an override, adds 2 to
        // relationships and 1 to overrides.
        for (const RelationshipDescription* relationship : entity->relationships())
            ++(relationship->isOverride ? overrides : relationships);
    }
    // Exact totals: adding or removing a member in the main model means changing these numbers
    // too.
    EXPECT_EQ(entities, 165);
    EXPECT_EQ(properties, 401);
    EXPECT_EQ(relationships, 173);
    EXPECT_EQ(overrides, 48);
}

// Loads the schema once for the whole suite and shares the manager between the tests, so a test
// must leave the manager and its model unchanged for those that follow.
class SchemaModelManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        initSchemaResources();
        manager = new ModelManager;
        manager->load(QString::fromLatin1(ModelFolder));
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, which is why the tests below
        // use model without checking it again.
        model = manager->currentModel();
        ASSERT_NE(model, nullptr) << "no current model after loading " << ModelFolder;
    }

    // Static because googletest builds a new fixture object for each test, while the loaded
    // manager has to outlast them.
    static ModelManager* manager;
    // Borrowed from the manager and fetched anew for each test; the fixture never deletes it.
    Model* model = nullptr;
};

ModelManager* SchemaModelManagerTest::manager = nullptr;

TEST_F(SchemaModelManagerTest, CurrentModelIsMainModel)
{
    EXPECT_EQ(manager->currentModelName(), QStringLiteral("Sarnel.01.09.00"));
    ASSERT_NE(model->rootEntity(), nullptr);
    EXPECT_EQ(model->rootEntity()->name(), QStringLiteral("Workspace"));
}

TEST_F(SchemaModelManagerTest, EntityTotalsAfterFinalisation)
{
    int entities = 0, concrete = 0, withPath = 0, global = 0, required = 0, optional = 0, lazy = 0,
        withoutUndo = 0;
    // A set, so entities that share a path pattern count once: 26 entities with a path but 19
    // patterns means that 7 of them repeat one already seen.
    QSet<QString> patterns;
    for (const Entity* entity : model->entities()) {
        if (isBuiltIn(entity))
            continue;
        ++entities;
        concrete += entity->isAbstract() ? 0 : 1;
        if (!entity->filePath().isNull()) {
            ++withPath;
            patterns.insert(entity->filePath().toString());
        }
        global += entity->isGlobal() ? 1 : 0;
        // Singletons split into two disjoint counts, 9 required and 7 optional, 16 together. An
        // entity that is optional without being a singleton enters neither.
        required += entity->isSingleton() && !entity->isOptional() ? 1 : 0;
        optional += entity->isSingleton() && entity->isOptional() ? 1 : 0;
        // The type is checked before the conversion because toBool also accepts other types: an
        // invalid variant would quietly count as false.
        EXPECT_EQ(entity->isLazyLoadSupported().type(), QVariant::Bool) << entity->name().toStdString();
        lazy += entity->isLazyLoadSupported().toBool() ? 1 : 0;
        withoutUndo += entity->isUndoSupported() ? 0 : 1;
    }
    // The rows copy the counters, so the table has to stand after the loop. With EXPECT in the
    // loop over it, one run reports each total that is off, by its label.
    const struct
    {
        const char* what;
        int expected;
        int actual;
    } cases[] = {
        {"entities", 165, entities},
        {"concrete entities", 133, concrete},
        {"entities with a file path", 26, withPath},
        {"distinct file-path patterns", 19, int(patterns.size())},
        {"global entities", 12, global},
        {"required singletons", 9, required},
        {"optional singletons", 7, optional},
        {"lazily loadable entities", 7, lazy},
        {"entities without undo", 4, withoutUndo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(SchemaModelManagerTest, FinalisedRelationshipsResolve)
{
    // Problems are gathered instead of asserted one by one, so a single failure lists them all.
    // Built-in entities are not skipped here.
    QStringList problems;
    for (const Entity* entity : model->entities()) {
        for (const RelationshipDescription* r : entity->relationships()) {
            const QString where = entity->name() + QLatin1Char('.') + QString::fromLatin1(r->name);
            if (!r->destinationEntity)
                problems << where + QStringLiteral(": no destination entity");
            if (r->cardinality == Cardinality::Invalid)
                problems << where + QStringLiteral(": no cardinality");
            // The null test comes first because the next branch reads through the inverse. The
            // names must agree both ways: if A.items names owner as its inverse, the inverse found
            // must be called owner and must itself name items.
            if (!r->inverse)
                problems << where + QStringLiteral(": no inverse");
            else if (r->inverse->name != r->inverseName || r->inverse->inverseName != r->name)
                problems << where + QStringLiteral(": inverse does not point back");
            // An entity is required only where autoGenerate holds something that does not start
            // with "Path("; empty values and Path( values pass without one.
            if (!r->autoGenerate.isEmpty() && !r->autoGenerate.startsWith(QLatin1String("Path("))
                && !r->autoGenerateEntity)
                problems << where + QStringLiteral(": unknown entity to generate ") + r->autoGenerate;
            // Compares counts: "A,B" splits into two parts and needs two resolved entities, while
            // an empty ordering splits into none and needs none.
            if (r->typeOrderingEntities.size()
                != r->typeOrdering.split(QLatin1Char(','), Qt::SkipEmptyParts).size())
                problems << where + QStringLiteral(": unresolved type ordering ") + r->typeOrdering;
        }
        for (const PropertyDescription* p : entity->properties()) {
            if (p->dataType == DataType::Invalid)
                problems << entity->name() + QLatin1Char('.') + QString::fromLatin1(p->name)
                                + QStringLiteral(": no data type");
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The manager writes this report as a warning at every start; the shipped schema must
// not produce one.
TEST_F(SchemaModelManagerTest, ConsistencyReportIsClean)
{
    QString report;
    // The return value and the text are checked separately, so a true result that still leaves
    // text in the report fails.
    EXPECT_TRUE(model->checkConsistency(report)) << report.toStdString();
    EXPECT_TRUE(report.isEmpty());
}

} // namespace

namespace {

// The entities of a model with the names of their properties and relationships, in order.
QStringList layout(const Model* model)
{
    QStringList lines;
    for (const Entity* entity : model->entities()) {
        // An entity Session with property t and relationship r gives "Session: t | r". The bar
        // keeps a property from being mistaken for a relationship of the same name.
        QString line = entity->name() + QLatin1Char(':');
        for (const PropertyDescription* property : entity->properties())
            line += QLatin1Char(' ') + QString::fromLatin1(property->name);
        line += QLatin1String(" |");
        for (const RelationshipDescription* relationship : entity->relationships())
            line += QLatin1Char(' ') + QString::fromLatin1(relationship->name);
        lines.append(line);
    }
    // Sorting whole lines removes the influence of the order in which entities are listed; the
    // order of members within a line still counts.
    lines.sort();
    return lines;
}

// The models other than the current one are read when first asked for; each is then the model
// its file gives, finalised, and the manager lists every model of the folder all along.
TEST(SchemaModelManager, OlderModelsReadWhenAskedForAreTheModelsTheirFilesGive)
{
    initSchemaResources();
    // A folder on disk holding just the chosen files, so the list of models can be checked in
    // full. It is removed when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList files{ QStringLiteral("main.model"), QStringLiteral("Sarnel.01.08.00.model"),
        QStringLiteral("Sarnel.01.03.01.model") };
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(QLatin1String(ModelFolder) + QLatin1Char('/') + file, folder.filePath(file)));
    // A model file whose first element is no model gives none.
    {
        // The inner scope closes the file, which flushes it to disk before the manager loads the
        // folder.
        QFile other(folder.filePath(QStringLiteral("Other.model")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("<?xml version=\"1.0\"?>\n<schema name=\"Other\"/>\n");
    }
    ModelManager manager;
    manager.load(folder.path());
    EXPECT_EQ(manager.currentModelName(), QStringLiteral("Sarnel.01.09.00"));
    ASSERT_NE(manager.currentModel(), nullptr);

    for (const char* name : { "Sarnel.01.08.00", "Sarnel.01.03.01" }) {
        SCOPED_TRACE(name);
        Model* model = manager.model(QLatin1String(name));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), QLatin1String(name));
        // Asking again must return the very same object, so pointers handed out earlier stay
        // usable.
        EXPECT_EQ(manager.model(QLatin1String(name)), model);
        QFile file(folder.filePath(QLatin1String(name) + QStringLiteral(".model")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::unique_ptr<Model> expected(ModelReader::read(&file));
        ASSERT_NE(expected, nullptr);
        // The reference is read independently of the manager and has to be finalised as well,
        // since the manager hands out finalised models.
        expected->finalize();
        EXPECT_EQ(layout(model), layout(expected.get()));
    }
    // Null covers both cases: a file that exists but holds no model, and a name that no file has.
    EXPECT_EQ(manager.model(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(manager.model(QStringLiteral("Sarnel.00.00.00")), nullptr);

    // Listed before being asked for.
    ModelManager fresh;
    // A second manager, because the first has already been asked for its older models. Four files
    // lie in the folder, but three names are expected: Other is not listed.
    fresh.load(folder.path());
    QStringList names = fresh.modelNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{ QStringLiteral("Sarnel.01.03.01"), QStringLiteral("Sarnel.01.08.00"),
                         QStringLiteral("Sarnel.01.09.00") }));
    EXPECT_EQ(fresh.models().size(), 3);
    for (Model* model : fresh.models())
        EXPECT_NE(model->rootEntity(), nullptr) << model->name().toStdString();
}

} // namespace
