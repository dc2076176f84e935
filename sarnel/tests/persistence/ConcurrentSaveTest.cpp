// A save runs under a lock that names its process: an open in another process meanwhile waits
// for it instead of taking its restore point for a crashed save, and only the restore point
// of a process that is gone is rolled back.
//
// The saving child is this test program run again with a filter and environment variables.
#include "ProjectGraph.h"

#include "ObjectGraphBatch.h"
#include "RestorePoint.h"
#include "SaveLock.h"
#include "UndoMacroScope.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTextStream>

using namespace persistence_test;

namespace {

const int kEventCount = 1000;
const int kAddedCount = 100;
const int kEditStep = 4;

QString concurrentEventName(int index)
{
    return QStringLiteral("Event %1").arg(index, 5, 10, QLatin1Char('0'));
}

// The names of the events in the project's master folder, read in full from disk.
QStringList namesOnDisk(const QString& folder, QString* error)
{
    Project project(folder);
    try {
        project.registry()->load();
    } catch (const std::exception& exception) {
        *error = QString::fromUtf8(exception.what());
        return {};
    }
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    QStringList names;
    for (ManagedObject* item : master->relationshipDestinations("items"))
        names.append(item->propertyValue<QString>("name"));
    names.sort();
    return names;
}

bool copyProjectFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

bool hasRestoreFolder(const QString& folder)
{
    return !QDir(folder).entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden).isEmpty();
}

// The pid of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForFinished(30000);
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

// The child's part; does nothing unless the parent test started it. Renames every event and
// adds new ones, then saves.
TEST(ConcurrentSaveChild, EditAndSave)
{
    const QString folder = qEnvironmentVariable("ZEVO_CONCURRENT_PROJECT");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by ConcurrentSaveTest only";
    Project project(folder);
    project.registry()->load();
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    ASSERT_NE(master, nullptr);
    const QList<ManagedObject*> events = master->relationshipDestinations("items");
    ASSERT_EQ(events.size(), kEventCount);
    // Every fourth event is renamed: a save of a few hundred files among a thousand.
    QList<ManagedObject*> edited;
    for (int i = 0; i < events.size(); i += kEditStep)
        edited.append(events.at(i));
    for (ManagedObject* event : qAsConst(edited))
        event->ensureLoaded();
    UndoMacroScope scope(QStringLiteral("Edit"));
    for (ManagedObject* event : qAsConst(edited))
        event->setPropertyValue("name", QStringLiteral("Edited ") + event->propertyValue<QString>("name"));
    for (int i = 0; i < kAddedCount; ++i) {
        ManagedObject* added = project.create(QStringLiteral("Event"));
        added->setPropertyValue("name", QStringLiteral("Added %1").arg(i, 5, 10, QLatin1Char('0')));
        master->addRelationshipDestination("items", added);
    }
    scope.end();
    QTextStream(stdout) << "SAVING" << Qt::endl;
    const bool saved = project.unit->save();
    QTextStream(stdout) << "SAVED " << int(saved) << Qt::endl;
    EXPECT_TRUE(saved);
}

class ConcurrentSaveTest : public PersistenceTest
{
protected:
    void TearDown() override { SaveLock::setWaitLimit(mWaitLimit); }

    const int mWaitLimit = SaveLock::waitLimit();
};

// The case of a build machine: a process saves a project of 1,000 events while another opens
// it. The open waits for the save; afterwards every edit is on disk.
TEST_F(ConcurrentSaveTest, AnOpenDuringAnotherProcessesSaveWaitsForItAndEveryEditStays)
{
    const QString original = projectFolder();
    QStringList expected;
    {
        Project project(original);
        buildMinimalProject(project);
        ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
        for (int i = 0; i < kEventCount; ++i) {
            ManagedObject* event = project.create(QStringLiteral("Event"));
            ASSERT_NE(event, nullptr);
            event->property("name")->applyValue(concurrentEventName(i));
            master->relationship("items")->addDestinationWithoutUndo(event);
            ObjectGraphBatch batch(event);
            ASSERT_TRUE(batch.complete());
            expected.append((i % kEditStep == 0 ? QStringLiteral("Edited ") : QString()) + concurrentEventName(i));
        }
        ASSERT_TRUE(project.unit->save());
    }
    for (int i = 0; i < kAddedCount; ++i)
        expected.append(QStringLiteral("Added %1").arg(i, 5, 10, QLatin1Char('0')));
    expected.sort();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    int openedDuringSave = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const QString folder = work.filePath(QStringLiteral("run%1").arg(run));
        ASSERT_TRUE(copyProjectFolder(original, folder));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEVO_CONCURRENT_PROJECT"), folder);
        environment.insert(QStringLiteral("LOCALAPPDATA"), mUserData.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ConcurrentSaveChild.EditAndSave") });
        ASSERT_TRUE(child.waitForStarted(30000));
        // Open as soon as the save has begun its restore point.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return hasRestoreFolder(folder) || child.state() == QProcess::NotRunning; }, 300000));
        const bool during = hasRestoreFolder(folder);
        QString error;
        const QStringList seen = namesOnDisk(folder, &error);
        // The open either read a whole project or was refused with its reason.
        EXPECT_TRUE(!seen.isEmpty() || error.contains(QLatin1String("being saved by another process")))
            << error.toStdString();
        openedDuringSave += during;

        ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(300000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("SAVED 1"))) << output.toStdString();
        const QStringList after = namesOnDisk(folder, &error);
        const QSet<QString> lost = QSet<QString>(expected.cbegin(), expected.cend()) - QSet<QString>(after.cbegin(), after.cend());
        EXPECT_TRUE(after == expected) << after.size() << " events on disk, " << lost.size() << " edits lost, "
                                       << error.toStdString();
        EXPECT_FALSE(hasRestoreFolder(folder));
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(SaveLock::fileName())));
    }
    // The opens did fall into the saves.
    EXPECT_GT(openedDuringSave, 0);
    RecordProperty("opened_during_save", openedDuringSave);
}

// A restore point whose save still runs is left alone (the open is refused when the save does not
// end in time); one whose process is gone is rolled back.
TEST_F(ConcurrentSaveTest, OnlyTheRestorePointOfAProcessThatIsGoneIsRolledBack)
{
    const QString folder = projectFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("Metadata/a.xml"));
    writeAll(file, "before");
    const auto interruptedSave = [&] {
        RestorePoint point { QDir(folder) };
        ASSERT_TRUE(point.addFile(file));
        ASSERT_TRUE(point.commit());
        writeAll(file, "half written");
    };
    SaveLock::setWaitLimit(300);

    // The lock of a live process: this one, as another saving process would hold it.
    {
        SaveLock running(folder);
        QString error;
        ASSERT_TRUE(running.acquire(error)) << error.toStdString();
        interruptedSave();
        bool rolledBack = true;
        EXPECT_FALSE(RestorePoint::recoverInterruptedSave(QDir(folder), error, &rolledBack));
        EXPECT_FALSE(rolledBack);
        EXPECT_TRUE(error.contains(QLatin1String("being saved by another process"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::number(QCoreApplication::applicationPid()))) << error.toStdString();
        EXPECT_EQ(readAll(file), QByteArray("half written"));
        EXPECT_TRUE(hasRestoreFolder(folder));
    }
    // The lock released: the save is over, its restore point is a crashed one.
    QString error;
    bool rolledBack = false;
    EXPECT_TRUE(RestorePoint::recoverInterruptedSave(QDir(folder), error, &rolledBack)) << error.toStdString();
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(readAll(file), QByteArray("before"));
    EXPECT_FALSE(hasRestoreFolder(folder));

    // A lock left by a process that was killed names a process that no longer runs.
    interruptedSave();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    writeAll(QDir(folder).filePath(SaveLock::fileName()),
        QByteArray::number(endedProcessId()) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' + host
            + '\n');
    rolledBack = false;
    EXPECT_TRUE(RestorePoint::recoverInterruptedSave(QDir(folder), error, &rolledBack)) << error.toStdString();
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(readAll(file), QByteArray("before"));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(SaveLock::fileName())));
}

// A save does not start while another process holds the lock: it fails, saying why, and writes nothing.
TEST_F(ConcurrentSaveTest, ASaveWhileAnotherHoldsTheLockFailsWithTheReasonAndWritesNothing)
{
    const QString folder = projectFolder();
    Project project(folder);
    buildMinimalProject(project);
    ASSERT_TRUE(project.unit->save());
    addEventFolders(project, 3);
    const QMap<QString, QByteArray> before = snapshotFiles(folder);
    SaveLock::setWaitLimit(300);
    SaveLock other(folder);
    QString error;
    ASSERT_TRUE(other.acquire(error));
    mBoxes.texts.clear();
    EXPECT_FALSE(project.unit->save());
    ASSERT_EQ(mBoxes.texts.size(), 1);
    EXPECT_TRUE(mBoxes.texts.first().contains(QLatin1String("being saved by another process")))
        << mBoxes.texts.first().toStdString();
    QMap<QString, QByteArray> after = snapshotFiles(folder);
    after.remove(SaveLock::fileName());
    EXPECT_EQ(after, before);
    other.release();
    EXPECT_TRUE(project.unit->save());
}

// A save that meets another process's save tells its observer what it waits for while it waits, and
// that the wait ended, and then saves.
TEST_F(ConcurrentSaveTest, ASaveThatWaitsForAnotherSaveSaysWhatItAwaitsUntilItGoesOn)
{
    const QString folder = projectFolder();
    Project project(folder);
    buildMinimalProject(project);
    ASSERT_TRUE(project.unit->save());
    addEventFolders(project, 2);
    SaveLock::setWaitLimit(60000);
    SaveLock other(folder);
    QString error;
    ASSERT_TRUE(other.acquire(error));
    QStringList told;
    SaveLock::setWaitObserver([&](const QString& waitingFor) {
        told << waitingFor;
        // The other save ends while this one waits.
        if (told.size() == 2)
            other.release();
    });
    mBoxes.texts.clear();
    const bool saved = project.unit->save();
    SaveLock::setWaitObserver({});
    EXPECT_TRUE(saved);
    EXPECT_TRUE(mBoxes.texts.isEmpty()) << mBoxes.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(told.size(), 3);
    for (int i = 0; i + 1 < told.size(); ++i)
        EXPECT_TRUE(told[i].startsWith(QLatin1String("Waiting for another process to finish saving the project in ")))
            << told[i].toStdString();
    EXPECT_TRUE(told.last().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(SaveLock::fileName())));
}
