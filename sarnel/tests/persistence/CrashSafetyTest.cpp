// A save killed at any point leaves a project that opens in its old state or its new one.
//
// The child is this test program run again with a filter and environment variables: it
// opens the project, edits it and saves, and kills itself with SIGKILL at the n-th file
// operation of the save (or is killed by the parent after a random delay).
#include "ProjectGraph.h"

#include "FileOperator.h"
#include "UndoMacroScope.h"
#include "copy_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <random>

using namespace persistence_test;

namespace {

const QUuid kNewFolderId(QStringLiteral("{5a1e0000-0000-4000-8000-00000000c0de}"));
const int kFolderCount = 40;

// Plain file work that ends the process at one chosen operation.
class KillingFileOperator : public FileOperator
{
public:
    explicit KillingFileOperator(int killAt)
        : mKillAt(killAt)
    {
    }
    bool copyFile(const QString& source, const QString& target, QString& error) override
    {
        step();
        return defaultFileOperator()->copyFile(source, target, error);
    }
    bool moveFile(const QString& source, const QString& target, QString& error) override
    {
        step();
        return defaultFileOperator()->moveFile(source, target, error);
    }
    bool removeFile(const QString& path, QString& error) override
    {
        step();
        return defaultFileOperator()->removeFile(path, error);
    }
    bool acceptFile(const QString& path, QString& error) override
    {
        step();
        return defaultFileOperator()->acceptFile(path, error);
    }
    bool replaceFile(const QString& source, const QString& target, QString& error) override
    {
        step();
        return defaultFileOperator()->replaceFile(source, target, error);
    }
    int count = 0;

private:
    void step()
    {
        if (++count == mKillAt)
            std::raise(SIGKILL);
    }
    int mKillAt;
};

bool sameState(const QMap<QUuid, ObjectSnapshot>& a, const QMap<QUuid, ObjectSnapshot>& b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const ObjectSnapshot& other = b.value(it.key());
        if (it->entity != other.entity || it->properties != other.properties
            || it->orderedRelationships != other.orderedRelationships
            || it->unorderedRelationships != other.unorderedRelationships)
            return false;
    }
    return true;
}

// The files in the project's staging folder.
QStringList stagedFiles(const QString& folder)
{
    QStringList staged;
    QDirIterator it(QDir(folder).filePath(QStringLiteral(".unsaved")), QDir::Files | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        staged.append(it.next());
    return staged;
}

QMap<QUuid, ObjectSnapshot> openAndSnapshot(
    const QString& folder, QString* error, bool* rolledBack = nullptr, QStringList* staged = nullptr)
{
    Project project(folder);
    try {
        project.registry()->load();
    } catch (const std::exception& exception) {
        if (error)
            *error = QString::fromUtf8(exception.what());
        return {};
    }
    if (rolledBack)
        *rolledBack = project.registry()->rolledBackInterruptedSave();
    // Looked at while the project is open: closing a data set clears its staging folder.
    if (staged)
        *staged = stagedFiles(folder);
    for (ManagedObjectFileMapper* mapper : project.registry()->fileMappers()) {
        if (mapper->rootObject())
            mapper->rootObject()->ensureLoaded();
    }
    return snapshotProject(project, true);
}

using ZevoTest::copyFolder;

struct ChildRun
{
    bool crashed = false;
    int exitCode = 0;
    int operations = -1;
    QString output;
};

ChildRun runChild(const QString& folder, const QString& userData, int killAt, int killAfterMicroseconds = -1)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEVO_CRASH_PROJECT"), folder);
    environment.insert(QStringLiteral("ZEVO_CRASH_AT"), QString::number(killAt));
    environment.insert(QStringLiteral("LOCALAPPDATA"), userData);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=CrashSafetyChild.EditAndSave"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    child.waitForStarted();
    if (killAfterMicroseconds >= 0) {
        // Kill a while after the child announced its save.
        QByteArray seen;
        while (!seen.contains("SAVING") && child.waitForReadyRead(30000))
            seen += child.readAll();
        if (killAfterMicroseconds > 0)
            QThread::usleep(ulong(killAfterMicroseconds));
        child.kill();
    }
    child.waitForFinished(120000);
    ChildRun run;
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAll());
    const int at = run.output.indexOf(QStringLiteral("OPERATIONS "));
    if (at >= 0)
        run.operations = run.output.mid(at + 11).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    return run;
}

} // namespace

// The child's part; does nothing unless the parent test started it.
TEST(CrashSafetyChild, EditAndSave)
{
    const QString folder = qEnvironmentVariable("ZEVO_CRASH_PROJECT");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by CrashSafetyTest only";
    const int killAt = qEnvironmentVariableIntValue("ZEVO_CRASH_AT");
    Project project(folder);
    project.registry()->load();
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    ASSERT_NE(master, nullptr);
    const QList<ManagedObject*> folders = master->relationshipDestinations("items");
    ASSERT_GE(folders.size(), kFolderCount);
    // Edits, a removal and an addition: changed, removed and new files.
    UndoMacroScope scope(QStringLiteral("Edit"));
    for (int i = 0; i < 10; ++i)
        folders.at(i * 3)->setPropertyValue("name", QStringLiteral("Edited %1").arg(i));
    folders.at(31)->deleteObject();
    ManagedObject* added = project.create(QStringLiteral("EventFolder"), kNewFolderId);
    added->setPropertyValue("name", QStringLiteral("Added"));
    master->addRelationshipDestination("items", added);
    scope.end();

    KillingFileOperator fileOperator(killAt);
    project.dataSet->fileSystem()->setFileOperator(&fileOperator);
    QTextStream(stdout) << "SAVING" << Qt::endl;
    const bool saved = project.unit->save();
    QTextStream(stdout) << "OPERATIONS " << fileOperator.count << Qt::endl;
    project.dataSet->fileSystem()->setFileOperator(nullptr);
    EXPECT_TRUE(saved);
}

class CrashSafetyTest : public PersistenceTest
{
};

TEST_F(CrashSafetyTest, KilledSavesLeaveTheOldOrTheNewProject)
{
    const QString original = projectFolder();
    {
        Project project(original);
        buildMinimalProject(project);
        addEventFolders(project, kFolderCount);
        ASSERT_TRUE(project.unit->save());
    }
    QString error;
    const QMap<QUuid, ObjectSnapshot> oldState = openAndSnapshot(original, &error);
    ASSERT_FALSE(oldState.isEmpty()) << error.toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString complete = work.filePath(QStringLiteral("complete"));
    ASSERT_TRUE(copyFolder(original, complete));
    const ChildRun calibration = runChild(complete, mUserData.path(), 0);
    ASSERT_FALSE(calibration.crashed) << calibration.output.toStdString();
    ASSERT_GT(calibration.operations, 0) << calibration.output.toStdString();
    const QMap<QUuid, ObjectSnapshot> newState = openAndSnapshot(complete, &error);
    ASSERT_FALSE(newState.isEmpty()) << error.toStdString();
    ASSERT_FALSE(sameState(oldState, newState));

    std::mt19937 random(20261217);
    int oldSeen = 0;
    int newSeen = 0;
    int rolledBackSeen = 0;
    const int runs = 36;
    for (int run = 0; run < runs; ++run) {
        const QString folder = work.filePath(QStringLiteral("run%1").arg(run));
        ASSERT_TRUE(copyFolder(original, folder));
        ChildRun child;
        if (run % 3 == 2) {
            // Killed from outside at a random moment of the save.
            child = runChild(folder, mUserData.path(), 0, int(random() % 40000));
        } else {
            const int killAt = 1 + int(random() % unsigned(calibration.operations));
            child = runChild(folder, mUserData.path(), killAt);
            EXPECT_TRUE(child.crashed) << "run " << run << " was not killed at operation " << killAt;
        }
        QString openError;
        bool rolledBack = false;
        QStringList staged;
        const QMap<QUuid, ObjectSnapshot> state = openAndSnapshot(folder, &openError, &rolledBack, &staged);
        ASSERT_FALSE(state.isEmpty()) << "run " << run << " does not open: " << openError.toStdString();
        const bool isOld = sameState(state, oldState);
        const bool isNew = sameState(state, newState);
        EXPECT_TRUE(isOld || isNew) << "run " << run << " opened a mixture";
        // An open that put the project back says so, and what it put back is the last completed save.
        if (rolledBack) {
            EXPECT_TRUE(isOld) << "run " << run;
            ++rolledBackSeen;
        }
        // The copies the killed save staged went with its restore point.
        EXPECT_TRUE(staged.isEmpty()) << "run " << run << " left " << staged.join(QLatin1Char(' ')).toStdString();
        oldSeen += isOld;
        newSeen += isNew;
        EXPECT_TRUE(
            QDir(folder).entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden).isEmpty())
            << "run " << run << " left its restore point";
    }
    // The kill points reach into the middle of the writes, so old states are seen, and rolled back.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(rolledBackSeen, 0);
    RecordProperty("rolled_back", rolledBackSeen);
    RecordProperty("old_states", oldSeen);
    RecordProperty("new_states", newSeen);
}
