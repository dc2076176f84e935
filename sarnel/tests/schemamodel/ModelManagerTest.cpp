/*
 * Exercises ModelManager and the migration types around it: loading a folder of models, the class
 * registries, finding a path of version steps, and running that path over a task's files.
 * ScriptedStep replaces real file conversion, so VersionChain can build a chain of versions and
 * follow how a MigrationTask changes from step to step. Registries, settings handlers and the
 * stamper belong to the process, not to a manager, so tests either reset them or allow for earlier
 * registrations. The QObject classes are declared in a .cpp, which is why the moc output is
 * included at its end.
 */
#include "SchemaTestSupport.h"

#include "Entity.h"
#include "Exception.h"
#include "MigrationModel.h"
#include "MigrationPolicy.h"
#include "MigrationTask.h"
#include "ModelManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Classes registered by name; the registries are process-wide, so the names are unique.
class RegistryTestCue : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE RegistryTestCue() = default;
};

// Serves as a second meta-object to look up by name; the tests never create an instance.
class RegistryTestPolicy : public QObject
{
    Q_OBJECT
};

// Registered only after a model naming it was read; remembers what its element configured.
class LateRegisteredTestPolicy : public MigrationPolicy
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through QMetaObject::newInstance, so an object
    // can be made from the registered meta-object alone.
    Q_INVOKABLE LateRegisteredTestPolicy() = default;

    QString destinationEntityName(ManagedObject*, MigrationContext&) override { return {}; }
    // Expects the reader on the policy's start element. The attributes are read first because they
    // are gone once the reader moves on to the children.
    void configure(QXmlStreamReader& xml) override
    {
        configured << xml.attributes().value(QLatin1String("mode")).toString();
        while (xml.readNextStartElement()) {
            configured << xml.attributes().value(QLatin1String("from")).toString();
            // Consumes the child up to its end tag, so that the next call finds its sibling
            // instead of descending into it.
            xml.skipCurrentElement();
        }
    }
    void migrateProperties(ManagedObject*, ManagedObject*, const MigrationMapping*, MigrationContext&) override {}
    void migrateRelationships(ManagedObject*, ManagedObject*, const MigrationMapping*, MigrationContext&) override
    {
    }
    void completeMigration(ManagedObject*, ManagedObject*, const MigrationMapping*, MigrationContext&) override {}
    QVariant migratePropertyValue(const ManagedProperty&, const ManagedProperty&, MigrationContext&) override
    {
        return {};
    }
    QList<ManagedObject*> mappedDestinations(ManagedRelationship&, ManagedRelationship&, MigrationContext&) override
    {
        return {};
    }

    // The mode comes first, then the "from" of every child in document order, for example "deep",
    // "a", "b".
    QStringList configured;
};

namespace {

int sSettingsLoads = 0;
void countSettingsLoad(ModelManager&)
{
    ++sSettingsLoads;
}

TEST(ModelManager, LoadsEveryModelAndMigrationModelOfAFolder)
{
    // The counter is static and keeps its value when the tests are repeated in one process.
    sSettingsLoads = 0;
    // The handlers are static, so they are set before load() and taken out right after it;
    // managers in later tests would otherwise add to the count.
    ModelManager::setSettingsHandlers(&countSettingsLoad, nullptr);
    ModelManager manager;
    MessageCapture capture;
    manager.load(QStringLiteral(":/SchemaModelTests/registry"));
    ModelManager::setSettingsHandlers(nullptr, nullptr);

    EXPECT_EQ(manager.currentModelName(), QStringLiteral("Test.02"));
    ASSERT_TRUE(manager.currentModel());
    EXPECT_EQ(manager.currentModel()->name(), QStringLiteral("Test.02"));
    // Sorted because the check is about which models exist, not about the order in which they are
    // listed.
    QStringList names = manager.modelNames();
    names.sort();
    EXPECT_EQ(names, (QStringList { "Test.01", "Test.02" }));
    EXPECT_EQ(manager.model(QStringLiteral("Unknown")), nullptr);
    // Models come finalised.
    EXPECT_EQ(manager.model(QStringLiteral("Test.01"))->rootEntity()->propertyIndex("name"), 0);

    // An empty target means the end of the chain. Test.00 is not among the model names and still
    // has a path, as the path is built from the migration models alone.
    EXPECT_EQ(
        manager.migrationPath(QStringLiteral("Test.00"), QString()), (QStringList { "Test.01", "Test.02" }));
    MigrationModel* first = manager.migrationModel(QStringLiteral("Test.00"), QStringLiteral("Test.01"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, QStringLiteral("Zero to one"));
    EXPECT_TRUE(first->transferUnaffectedSource);
    EXPECT_FALSE(manager.migrationModel(QStringLiteral("Test.01"), QStringLiteral("Test.02"))
                     ->transferUnaffectedSource);

    // The current model's consistency report goes to the log as a debug line and a warning.
    ASSERT_EQ(capture.debugs.size(), 1);
    ASSERT_EQ(capture.warnings.size(), 1);
    EXPECT_EQ(capture.debugs.first(), capture.warnings.first());
    EXPECT_TRUE(capture.warnings.first().contains(QStringLiteral("Timeline.markers")));

    EXPECT_EQ(sSettingsLoads, 1);
}

TEST(ModelManager, MissingFolderLoadsNothing)
{
    ModelManager manager;
    // An absent folder is not an error: load() returns without an exception and the getters give
    // empty or null results.
    manager.load(QStringLiteral(":/SchemaModelTests/absent"));
    EXPECT_TRUE(manager.models().isEmpty());
    EXPECT_TRUE(manager.currentModelName().isEmpty());
    EXPECT_EQ(manager.currentModel(), nullptr);
    EXPECT_EQ(manager.createCurrentModelCopy(), nullptr);
}

TEST(ModelManager, WritingSettingsWithoutAWriterWarns)
{
    ModelManager manager;
    MessageCapture capture;
    // Relies on no settings handler being installed, which is why the loading test puts null back.
    manager.writeSettings();
    EXPECT_EQ(capture.warnings.size(), 1);
}

TEST(ModelManager, InstanceIsCreatedOnceUntilDeleted)
{
    ModelManager* first = ModelManager::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ModelManager::instance(), first);
    ModelManager::deleteInstance();
    // Not compared with the first pointer: a new object may be given the address of the deleted
    // one.
    ModelManager* second = ModelManager::instance();
    ASSERT_NE(second, nullptr);
    ModelManager::deleteInstance();
}

TEST(ModelManager, ClassRegistrationBindsEntitiesAndWarnsOnDuplicates)
{
    // The registries live for the whole program: a repeated run finds both classes registered.
    const bool cueKnown = ModelManager::managedObjectMetaObject(QStringLiteral("RegistryTestCue")) != nullptr;
    const bool policyKnown
        = ModelManager::migrationPolicyMetaObject(QStringLiteral("RegistryTestPolicy")) != nullptr;
    MessageCapture capture;
    ModelManager::registerManagedObjectMetaObject(&RegistryTestCue::staticMetaObject);
    // The first run finds the name free and gives no warning. A repeated run finds the impostor of
    // the run before and gives one.
    EXPECT_EQ(capture.warnings.size(), cueKnown ? 1 : 0);
    capture.warnings.clear();
    EXPECT_EQ(ModelManager::managedObjectMetaObject(QStringLiteral("RegistryTestCue")),
        &RegistryTestCue::staticMetaObject);

    // A second class under the same name: one warning, and the later class wins.
    static const QMetaObject impostor = RegistryTestCue::staticMetaObject;
    ModelManager::registerManagedObjectMetaObject(&impostor);
    ASSERT_EQ(capture.warnings.size(), 1);
    EXPECT_EQ(capture.warnings.first(),
        QStringLiteral("ModelManager::registerManagedObjectMetaObject: Class named "
                       "'RegistryTestCue' has already been registered!"));
    EXPECT_EQ(ModelManager::managedObjectMetaObject(QStringLiteral("RegistryTestCue")), &impostor);

    auto model = loadModelText(R"(<model name="M" rootEntity="RegistryTestCue">
        <entity name="RegistryTestCue"/><entity name="Unregistered"/></model>)");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->entity(QStringLiteral("RegistryTestCue"))->classMetaObject(), &impostor);
    // An entity without a registered class falls back to the meta-object of ManagedObject.
    EXPECT_EQ(model->entity(QStringLiteral("Unregistered"))->classMetaObject(),
        ModelManager::managedObjectMetaObject(QStringLiteral("ManagedObject")));

    // Policies have a registry of their own.
    EXPECT_EQ(ModelManager::migrationPolicyMetaObject(QStringLiteral("RegistryTestCue")), nullptr);
    capture.warnings.clear();
    ModelManager::registerMigrationPolicyMetaObject(&RegistryTestPolicy::staticMetaObject);
    ModelManager::registerMigrationPolicyMetaObject(&RegistryTestPolicy::staticMetaObject);
    // Registering the very same class again warns too: one warning on a first run, and two when an
    // earlier run had already registered it.
    ASSERT_EQ(capture.warnings.size(), policyKnown ? 2 : 1);
    EXPECT_TRUE(capture.warnings.last().startsWith(
        QStringLiteral("ModelManager::registerMigrationPolicyMetaObject: Class named 'RegistryTestPolicy'")));
    EXPECT_EQ(ModelManager::migrationPolicyMetaObject(QStringLiteral("RegistryTestPolicy")),
        &RegistryTestPolicy::staticMetaObject);
}

// A version step that moves every file into the staging folder under a new name.
class ScriptedStep : public MigrationModel
{
public:
    // The fails flag makes the step throw, for the test of a chain that breaks off halfway.
    ScriptedStep(const QString& source, const QString& destination, bool fails = false)
        : MigrationModel(source + "->" + destination, source, destination)
        , mFails(fails)
    {
    }

    // Sets the target first and the source last. A step that throws thus leaves task.source at the
    // last version that was completed.
    void migrate(MigrationTask& task) override
    {
        task.target = destination;
        if (mFails)
            throw Exception(QStringLiteral("step failed"));
        QStringList written;
        for (const QString& path : qAsConst(task.files)) {
            // Takes the base name and the new suffix, so "a.xml" becomes "a.x" in the staging
            // folder. The next step reads "a.x" and writes the same path again.
            const QString output = task.stagingDirectory.filePath(QFileInfo(path).completeBaseName() + ".x");
            QFile file(output);
            if (file.open(QIODevice::WriteOnly))
                file.write("data");
            written.append(output);
        }
        // One file that stays outside the staging folder.
        written.append(task.projectDirectory.filePath(QStringLiteral("outside.x")));
        task.files = written;
        task.source = destination;
    }

private:
    bool mFails;
};

// Leads the stamper, a plain function, to the list of the running fixture.
QList<QPair<QString, QString>>* sStamps = nullptr;
// Notes the call and returns true without opening the file.
bool recordStamp(const QString& path, const QString& modelName, QString*)
{
    sStamps->append({ path, modelName });
    return true;
}

class VersionChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QStringList versions { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.01.05.00",
            "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" };
        // Links neighbouring versions, so six versions give five steps. Nothing here deletes the
        // steps once the manager has them.
        for (int i = 0; i + 1 < versions.size(); ++i)
            manager.addMigrationModel(new ScriptedStep(versions.at(i), versions.at(i + 1)));
        // Two further starting points join the chain at its second version, so one version can be
        // reached by several steps.
        manager.addMigrationModel(new ScriptedStep("MorvikProject", "Sarnel.01.03.01"));
        manager.addMigrationModel(new ScriptedStep("MorvikWorkspace", "Sarnel.01.03.01"));
        // Set before the stamper is installed, so that it never runs with a null list; TearDown
        // takes the two out in the reverse order.
        sStamps = &stamps;
        ModelManager::setSerializationModelStamper(&recordStamp);
    }
    void TearDown() override
    {
        ModelManager::setSerializationModelStamper(nullptr);
        sStamps = nullptr;
    }

    ModelManager manager;
    QList<QPair<QString, QString>> stamps;
};

TEST_F(VersionChain, Paths)
{
    // A path leaves out its start and includes its target. It is empty for an unknown start, and
    // for the last version, since no step begins there.
    const struct
    {
        const char* from;
        const char* to;
        QStringList expected;
    } cases[] = {
        { "Sarnel.01.07.00", "Sarnel.01.09.00", { "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.09.00", "Sarnel.01.03.01", {} },
        { "Sarnel.01.03.01", "",
            { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.03.01", "Sarnel.01.05.00", { "Sarnel.01.05.00" } },
        // A target the chain never meets gives every step to the end.
        { "Sarnel.01.07.00", "Sarnel.01.03.01", { "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "MorvikProject", "Sarnel.01.03.01", { "Sarnel.01.03.01" } },
        { "Unknown", "Sarnel.01.09.00", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.migrationPath(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.expected)
            << c.from << " -> " << c.to;
    }
    EXPECT_EQ(manager.migrationPath(QStringLiteral("Sarnel.1.DeveloperPreview.0"), QString()).size(), 5);
}

TEST_F(VersionChain, CyclesEndAndTheFirstOfSeveralStepsIsTaken)
{
    ModelManager looping;
    looping.addMigrationModel(new ScriptedStep("A", "C"));
    looping.addMigrationModel(new ScriptedStep("A", "B"));
    looping.addMigrationModel(new ScriptedStep("B", "A"));
    // B is taken although the step to C was added first, so the order of adding does not decide.
    // The step from B returns to A, where the path has already been, and the search ends with just
    // B.
    EXPECT_EQ(looping.migrationPath(QStringLiteral("A"), QStringLiteral("Z")), QStringList { "B" });
    // A later step with the same ends replaces the earlier.
    auto* replacement = new ScriptedStep("A", "B");
    looping.addMigrationModel(replacement);
    EXPECT_EQ(looping.migrationModel(QStringLiteral("A"), QStringLiteral("B")), replacement);
}

TEST_F(VersionChain, MigrateRunsEveryStepAndStampsStagedFiles)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // Opening a QFile creates the file but not its folder, so the staging folder has to exist
    // before a step writes there.
    QDir(project.path()).mkdir(QStringLiteral(".unsaved"));
    MigrationTask task;
    task.source = QStringLiteral("Sarnel.01.07.00");
    task.target = QStringLiteral("Sarnel.01.09.00");
    task.projectDirectory = QDir(project.path());
    task.stagingDirectory = QDir(project.filePath(QStringLiteral(".unsaved")));
    // The two inputs are not created on disk, as ScriptedStep uses nothing but their names.
    task.files = QStringList { project.filePath(QStringLiteral("a.xml")),
        project.filePath(QStringLiteral("b.xml")) };

    manager.migrate(task);

    EXPECT_EQ(task.stepCount, 2);
    EXPECT_EQ(task.source, QStringLiteral("Sarnel.01.09.00"));
    EXPECT_EQ(task.target, QStringLiteral("Sarnel.01.09.00"));
    const QString staging = task.stagingDirectory.absolutePath();
    // Only files below the staging folder are stamped, with the last version reached: the
    // two inputs and the first step's outside file, which the second step staged.
    ASSERT_EQ(task.files.size(), 4);
    ASSERT_EQ(stamps.size(), 3);
    const QString outside = task.projectDirectory.filePath(QStringLiteral("outside.x"));
    EXPECT_TRUE(task.files.contains(outside));
    for (const auto& stamp : qAsConst(stamps)) {
        // The staging folder lies inside the project folder, so the test is for the longer path; a
        // file directly in the project folder does not pass it.
        EXPECT_TRUE(stamp.first.startsWith(staging)) << qPrintable(stamp.first);
        EXPECT_NE(stamp.first, outside);
        EXPECT_EQ(stamp.second, QStringLiteral("Sarnel.01.09.00"));
    }
}

TEST_F(VersionChain, MigratingTheCurrentVersionFails)
{
    MigrationTask task;
    // Source and target are the last version, so there is no step to run. That counts as a failure
    // and not as a migration with nothing to do.
    task.source = QStringLiteral("Sarnel.01.09.00");
    task.target = QStringLiteral("Sarnel.01.09.00");
    try {
        manager.migrate(task);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Unable to migrate project version from Sarnel.01.09.00 to "
                           "Sarnel.01.09.00."));
    }
    // The failure comes before the task is changed.
    EXPECT_EQ(task.stepCount, 0);
    EXPECT_EQ(task.source, QStringLiteral("Sarnel.01.09.00"));
}

TEST_F(VersionChain, AFailingStepLeavesTheLastCompletedVersion)
{
    // A separate manager, because the fixture's chain has no failing step. The task names no
    // target, so both steps are due.
    ModelManager failing;
    failing.addMigrationModel(new ScriptedStep("V1", "V2"));
    failing.addMigrationModel(new ScriptedStep("V2", "V3", true));
    QTemporaryDir project;
    MigrationTask task;
    task.source = QStringLiteral("V1");
    task.projectDirectory = QDir(project.path());
    // Staging and project folder are the same here, so the first step's output "a.x" lands next to
    // the input.
    task.stagingDirectory = QDir(project.path());
    task.files = QStringList { project.filePath(QStringLiteral("a.xml")) };
    EXPECT_THROW(failing.migrate(task), Exception);
    EXPECT_EQ(task.source, QStringLiteral("V2"));
    // The step that failed is included in the count, while the source shows the last one that
    // succeeded.
    EXPECT_EQ(task.stepCount, 2);
    // The first step did stage files, yet nothing was stamped: stamping waits until the whole
    // chain has run.
    EXPECT_TRUE(stamps.isEmpty());
    // Output of the completed step stays on disk after the exception; migrate() does not remove
    // it.
    EXPECT_TRUE(QFile::exists(project.filePath(QStringLiteral("a.x"))));
}

TEST_F(VersionChain, StagedFilesWithoutAStamperFail)
{
    // Takes out the stamper that SetUp installed. The step itself succeeds and leaves files in the
    // staging folder, and having no way to stamp them makes migrate() throw.
    ModelManager::setSerializationModelStamper(nullptr);
    QTemporaryDir project;
    MigrationTask task;
    task.source = QStringLiteral("Sarnel.01.08.00");
    task.projectDirectory = QDir(project.path());
    task.stagingDirectory = QDir(project.path());
    task.files = QStringList { project.filePath(QStringLiteral("a.xml")) };
    EXPECT_THROW(manager.migrate(task), Exception);
}

TEST(MigrationModel, ReadsTheHeaderOfAMigrationModelFile)
{
    QBuffer buffer;
    // The data is set before the buffer is opened, since QBuffer ignores setData() while open. The
    // declaration and the comment ahead of the root element have to be skipped by the reader.
    buffer.setData(R"(<?xml version="1.0"?><!-- c --><model name="N" source="S" destination="D"
        transferUnaffectedSource="yes"><mapping source="X"/></model>)");
    buffer.open(QIODevice::ReadOnly);
    // The caller owns what read() returns, hence the unique_ptr.
    std::unique_ptr<MigrationModel> model(MigrationModel::read(&buffer));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, QStringLiteral("N"));
    EXPECT_EQ(model->source, QStringLiteral("S"));
    EXPECT_EQ(model->destination, QStringLiteral("D"));
    // The attribute is present, but "yes" does not count as true.
    EXPECT_FALSE(model->transferUnaffectedSource);

    QBuffer empty;
    empty.setData("<other/>");
    empty.open(QIODevice::ReadOnly);
    // A root element other than model gives null and not an exception, so callers have to check
    // the result.
    EXPECT_EQ(MigrationModel::read(&empty), nullptr);
}

// The model manager may read its migration models before the policies are registered: a policy
// registered later is made then, with the configuration its element gave, and the step can run.
TEST(MigrationModel, APolicyRegisteredAfterTheModelWasReadIsMadeWithItsConfiguration)
{
    QBuffer buffer;
    // The first mapping names a class that is registered further down, the second one that stays
    // unknown, so the problems go from two to one.
    buffer.setData(R"(<model name="N" source="S" destination="D"><mapping source="X">
        <policy name="LateRegisteredTestPolicy" mode="deep"><property from="a"/><property from="b"/></policy>
        </mapping><mapping source="Y"><policy name="NeverRegisteredTestPolicy"/></mapping></model>)");
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<MigrationModel> model(MigrationModel::read(&buffer));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->mappings.size(), 2u);
    ModelManager manager;
    // The filter drops the other kinds of problem that missingParts() may list. The call is more
    // than a query: it also makes a policy whose class has been registered since the model was
    // read, so the policy is looked up only after it.
    const auto policyProblems = [&] {
        return model->missingParts(manager).filter(QStringLiteral("is not registered"));
    };
    EXPECT_EQ(policyProblems().size(), 2);

    ModelManager::registerMigrationPolicyMetaObject(&LateRegisteredTestPolicy::staticMetaObject);
    const QStringList problems = policyProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("NeverRegisteredTestPolicy")));
    auto* policy = qobject_cast<LateRegisteredTestPolicy*>(model->mappings.front()->policy.get());
    ASSERT_NE(policy, nullptr);
    // The element was read before its class was known, so the attribute and both children must
    // have been kept with the model to reach configure() now.
    EXPECT_EQ(policy->configured, (QStringList { QStringLiteral("deep"), QStringLiteral("a"), QStringLiteral("b") }));
    // Made once: asking again keeps the same policy.
    policyProblems();
    EXPECT_EQ(model->mappings.front()->policy.get(), policy);
}

TEST(MigrationModel, StepsThatCannotRunFail)
{
    // Built from three strings, without reading any mappings and without a manager. Running it has
    // to throw, so that a caller cannot take it for a completed step.
    MigrationModel step(QStringLiteral("n"), QStringLiteral("S"), QStringLiteral("D"));
    MigrationTask task;
    task.source = QStringLiteral("S");
    EXPECT_THROW(step.migrate(task), Exception);
}

TEST(MigrationTask, StartsEmptyAndMapsMovesBothWays)
{
    MigrationTask task;
    EXPECT_TRUE(task.source.isEmpty());
    EXPECT_TRUE(task.target.isEmpty());
    EXPECT_TRUE(task.files.isEmpty());
    EXPECT_EQ(task.stepCount, 0);
    EXPECT_TRUE(task.metadataFileMoves.isEmpty());
    // One insert serves lookups in both directions: to() goes from the old path to the new one,
    // from() goes back.
    task.associatedFileMoves.insert(QStringLiteral("old"), QStringLiteral("new"));
    EXPECT_EQ(task.associatedFileMoves.to(QStringLiteral("old")), QStringLiteral("new"));
    EXPECT_EQ(task.associatedFileMoves.from(QStringLiteral("new")), QStringLiteral("old"));
}

} // namespace

#include "ModelManagerTest.moc"
