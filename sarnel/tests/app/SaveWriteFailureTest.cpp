// Saves and bank builds of the command-line tool on a disk that fills up: on copies of the example, a
// script edits every event and saves, while a preloaded library lets the writes below the project folder
// take only so many bytes. A save that cannot write a file fails with exit code 1, names the file and the
// system's reason, and leaves the project as it was before the save or as after it, never in between.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "RestorePoint.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char FULL_DISK_SHIM[];
}

namespace {

// One write the recording run saw: its size and the file it went to.
struct Write
{
    qint64 bytes = 0;
    QString path;
};

// A file the save wrote, in the order the writes began, with the bytes written to it.
struct FileStart
{
    qint64 size = 0;
    QString path;
};

// A project's files as a save leaves them: the object files, the project file and the per-user files,
// by relative path. The staging folder, restore points and caches are the save's own business.
QMap<QString, QByteArray> projectState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    const QMap<QString, QByteArray> all = folderContents(folder);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString& path = it.key();
        if (it.value().isEmpty() || path.startsWith(QLatin1String(".restore")) || path.startsWith(QLatin1String(".unsaved"))
            || path.startsWith(QLatin1String(".cache")) || path.startsWith(QLatin1String("Build")) || path.endsWith(QLatin1String(".js"))
            || path == QLatin1String(".save.lock"))
            continue;
        state.insert(path, it.value());
    }
    return state;
}

QStringList emptyFiles(const QString& folder)
{
    QStringList empty;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().size() == 0 && !path.endsWith(QLatin1String(".save.lock")))
            empty.append(QDir(folder).relativeFilePath(path));
    }
    return empty;
}

class SaveWriteFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(work.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
    }

    // A fresh copy of the example with its plug-ins, in a new folder below `parent`; its project file.
    static QString copyExample(const QString& into)
    {
        EXPECT_TRUE(QDir().mkpath(into));
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), into));
        QString error;
        EXPECT_TRUE(placeExamplePlugins(into, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        return exampleProjectFile(into);
    }

    // The script that edits every event and saves; it prints the save's answer.
    QString editingScript() const
    {
        const QString path = QDir(work.path()).filePath(QStringLiteral("edit.js"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("var events = sarnel.project.model.Event.findInstances();"
                   "for (var i = 0; i < events.length; ++i) events[i].note = 'edited ' + events[i].id;"
                   "sarnel.system.print('saved: ' + sarnel.project.save());");
        return path;
    }

    // Runs the tool with the filling disk below `folder`, set by `disk` (the library's variables without
    // their "ZEVO_FULL_DISK_" start; nothing fails without them).
    CommandLineResult runOnDisk(
        const QStringList& arguments, const QString& folder, const QMap<QString, QString>& disk = {}) const
    {
        QProcess process;
        QProcessEnvironment env = commandLineToolEnvironment(userData.path(), runtime.path());
        env.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(zevo_test_paths::FULL_DISK_SHIM));
        env.insert(QStringLiteral("ZEVO_FULL_DISK_DIR"), QFileInfo(folder).canonicalFilePath());
        for (auto it = disk.cbegin(); it != disk.cend(); ++it)
            env.insert(QStringLiteral("ZEVO_FULL_DISK_") + it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(userData.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), arguments);
        CommandLineResult result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "timed out";
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAll());
        return result;
    }

    static QList<Write> readLog(const QString& path)
    {
        QList<Write> writes;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return writes;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab > 0)
                writes.append({ line.left(tab).toLongLong(), QString::fromUtf8(line.mid(tab + 1)) });
        }
        return writes;
    }

    static QList<FileStart> fileStarts(const QList<Write>& writes)
    {
        QList<FileStart> starts;
        QString current;
        for (const Write& write : writes) {
            if (write.path != current) {
                starts.append({ 0, write.path });
                current = write.path;
            }
            starts.last().size += write.bytes;
        }
        return starts;
    }

    // The file a failure names, by its place in the project: a staged copy or a restore point's copy is
    // named by the project file it stands for.
    static QString namedFile(const QString& written, const QString& folder)
    {
        QString relative = QDir(QFileInfo(folder).canonicalFilePath()).relativeFilePath(written);
        // The manifest is written to an unnamed file that takes its name once complete.
        if (relative.startsWith(QLatin1String(".restore")) && relative.endsWith(QLatin1String(" (deleted)")))
            return RestorePoint::manifestName();
        for (const QLatin1String staging : { QLatin1String(".unsaved/"), QLatin1String(".restore/") }) {
            if (relative.startsWith(staging))
                relative = relative.mid(staging.size());
        }
        return relative;
    }

    // Checks a project after a failed save: every file is whole and the project is as before or as after
    // the save; its next start puts back a save that was left half done, and it opens.
    void expectBeforeOrAfter(const QString& folder, const QMap<QString, QByteArray>& before,
        const QMap<QString, QByteArray>& after) const
    {
        QString error;
        ASSERT_TRUE(RestorePoint::recoverInterruptedSave(QDir(folder), error, nullptr)) << error.toStdString();
        const QStringList empty = emptyFiles(folder);
        EXPECT_TRUE(empty.isEmpty()) << empty.join(QLatin1Char(' ')).toStdString();
        const QMap<QString, QByteArray> state = projectState(folder);
        const QString user = QStringLiteral(".user/");
        const auto objectFiles = [&](const QMap<QString, QByteArray>& files) {
            QMap<QString, QByteArray> objects;
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                if (!it.key().startsWith(user))
                    objects.insert(it.key(), it.value());
            }
            return objects;
        };
        const QMap<QString, QByteArray> objects = objectFiles(state);
        EXPECT_TRUE(objects == objectFiles(before) || objects == objectFiles(after))
            << "the object files are neither those before the save nor those after it";
        // Per-user files are each written whole. Some hold ids a run makes anew, so they are not compared
        // with the other runs' files, only read to their end.
        for (auto it = state.cbegin(); it != state.cend(); ++it) {
            if (!it.key().startsWith(user))
                continue;
            QFile file(QDir(folder).filePath(it.key()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.key().toStdString();
            QXmlStreamReader reader(&file);
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError()) << it.key().toStdString() << ": " << reader.errorString().toStdString();
        }
        const CommandLineResult opened = runOnDisk({ QStringLiteral("-diagnostic"), exampleProjectFile(folder) }, folder);
        EXPECT_EQ(opened.exitCode, 0) << opened.out.toStdString();
        EXPECT_TRUE(opened.out.contains(QStringLiteral("Successfully opened project."))) << opened.out.toStdString();
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir work;
};

} // namespace

// The disk fills at the start of each file the save writes and half-way through it, for a seeded choice
// of files (every file with ZEVO_SAVE_FAILURE_ALL=1).
TEST_F(SaveWriteFailureTest, AWriteThatFailsAnywhereInTheSaveFailsItAndLeavesTheProjectWhole)
{
    const QString script = editingScript();
    const QString recorded = QDir(work.path()).filePath(QStringLiteral("recorded"));
    const QString project = copyExample(recorded);
    const QMap<QString, QByteArray> before = projectState(recorded);
    const QString log = QDir(work.path()).filePath(QStringLiteral("writes.log"));
    const CommandLineResult clean
        = runOnDisk({ QStringLiteral("-script"), script, project }, recorded, { { QStringLiteral("LOG"), log } });
    ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
    ASSERT_TRUE(clean.out.contains(QStringLiteral("saved: true"))) << clean.out.toStdString();
    const QMap<QString, QByteArray> after = projectState(recorded);
    ASSERT_NE(before, after);

    const QList<FileStart> starts = fileStarts(readLog(log));
    ASSERT_GT(starts.size(), 20) << "the save wrote too few files to be the example's";
    // Every kind of file the save writes: object files, the project file, the per-user files, the
    // restore point's manifest.
    const auto wrote = [&](const QString& part) {
        return std::any_of(starts.cbegin(), starts.cend(),
            [&](const FileStart& s) { return namedFile(s.path, recorded).contains(part); });
    };
    for (const char* part : { "Metadata/Event/", ".kavro", ".user/", "restorepoint.manifest" })
        EXPECT_TRUE(wrote(QString::fromLatin1(part))) << part;

    std::vector<int> chosen;
    if (qEnvironmentVariableIntValue("ZEVO_SAVE_FAILURE_ALL") == 1) {
        for (int i = 0; i < starts.size(); ++i)
            chosen.push_back(i);
    } else {
        // The first and last file, the first of each kind, and a seeded few more.
        std::set<int> picked { 0, int(starts.size()) - 1 };
        for (const char* part : { "Metadata/Event/", ".kavro", ".user/", "restorepoint.manifest", "Workspace.xml" }) {
            for (int i = 0; i < starts.size(); ++i) {
                if (namedFile(starts.at(i).path, recorded).contains(QString::fromLatin1(part))) {
                    picked.insert(i);
                    break;
                }
            }
        }
        QRandomGenerator random(20261231);
        for (int extra = 0; extra < 3; ++extra)
            picked.insert(int(random.bounded(quint32(starts.size()))));
        chosen.assign(picked.cbegin(), picked.cend());
    }

    int run = 0;
    for (const int index : chosen) {
        const FileStart& start = starts.at(index);
        for (const qint64 into : { qint64(0), start.size / 2 }) {
            SCOPED_TRACE(QStringLiteral("fails %1 bytes into file %2, %3").arg(into).arg(index + 1).arg(start.path).toStdString());
            const QString folder = QDir(work.path()).filePath(QStringLiteral("run%1").arg(++run));
            const QString copy = copyExample(folder);
            const QString failedLog = QDir(work.path()).filePath(QStringLiteral("run%1.log").arg(run));
            const CommandLineResult failed = runOnDisk({ QStringLiteral("-script"), script, copy }, folder,
                { { QStringLiteral("FILE"), QString::number(index + 1) }, { QStringLiteral("INTO"), QString::number(into) },
                    { QStringLiteral("LOG"), failedLog } });
            // The file of the first write the disk refused in this run (a few files are named by ids each run
            // makes, so the file the disk fills in need not be the recorded one).
            QString filled;
            for (const Write& write : readLog(failedLog)) {
                if (write.bytes == 0) {
                    filled = write.path;
                    break;
                }
            }
            EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
            EXPECT_TRUE(failed.out.contains(QStringLiteral("saved: false"))) << failed.out.toStdString();
            EXPECT_TRUE(failed.out.contains(QStringLiteral("No space left on device"))) << failed.out.toStdString();
            // The failure names the file the disk filled at, by its place in the project.
            ASSERT_FALSE(filled.isEmpty());
            EXPECT_TRUE(failed.out.contains(namedFile(filled, folder))) << namedFile(filled, folder).toStdString() << "\n" << failed.out.toStdString();
            expectBeforeOrAfter(folder, before, after);
            QDir(folder).removeRecursively();
        }
    }
}

// The same on a real file system that fills up, where this machine lets the test mount one.
TEST_F(SaveWriteFailureTest, ASaveOnASmallFileSystemThatFillsUpFailsAndLeavesTheProjectWhole)
{
    const QString mountPoint = QDir(work.path()).filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=40m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount { mountPoint };
    const QString script = editingScript();
    const QString reference = QDir(work.path()).filePath(QStringLiteral("reference"));
    const QString referenceProject = copyExample(reference);
    const QMap<QString, QByteArray> before = projectState(reference);
    const CommandLineResult clean = runOnDisk({ QStringLiteral("-script"), script, referenceProject }, reference);
    ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
    const QMap<QString, QByteArray> after = projectState(reference);

    // Free space left before the save, from almost none to more than the object files need.
    for (const qint64 freeKb : { 40, 120, 200, 600 }) {
        SCOPED_TRACE(QStringLiteral("%1 KB free").arg(freeKb).toStdString());
        const QString folder = QDir(mountPoint).filePath(QStringLiteral("Example"));
        const QString project = copyExample(folder);
        // Filled to leave the free space asked for.
        QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QStorageInfo disk(mountPoint);
        disk.refresh();
        const qint64 give = freeKb * 1024 - disk.bytesAvailable();
        ASSERT_TRUE(filler.resize(qMax<qint64>(0, filler.size() - give)));
        const CommandLineResult run = runOnDisk({ QStringLiteral("-script"), script, project }, folder);
        if (run.exitCode == 0) {
            EXPECT_TRUE(run.out.contains(QStringLiteral("saved: true"))) << run.out.toStdString();
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
            EXPECT_TRUE(run.out.contains(QStringLiteral("No space left on device"))) << run.out.toStdString();
        }
        filler.remove();
        expectBeforeOrAfter(folder, before, after);
        QDir(folder).removeRecursively();
    }
}

// A bank build on a disk that fills at each file it writes (the encoded-data cache's files and each bank),
// at the file's start and half-way: the build fails with exit code 1 and the system's reason, every bank
// file is the earlier one or the new one, and no temporary file stays in the cache.
TEST_F(SaveWriteFailureTest, ABuildThatCannotWriteAFileFailsWithTheReasonAndKeepsEveryEarlierBank)
{
    const QString recorded = QDir(work.path()).filePath(QStringLiteral("built"));
    const QString project = copyExample(recorded);
    const QString log = QDir(work.path()).filePath(QStringLiteral("build.log"));
    const CommandLineResult clean = runOnDisk({ QStringLiteral("-build"), project }, recorded, { { QStringLiteral("LOG"), log } });
    ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
    const QString output = QDir(recorded).filePath(QStringLiteral("Build"));
    QMap<QString, QByteArray> built;
    for (auto [path, hash] : folderContents(output).toStdMap()) {
        if (!hash.isEmpty())
            built.insert(path, hash);
    }
    ASSERT_GE(built.size(), 10) << "the example builds five banks for each of two platforms";
    const QByteArray earlier("an earlier build's bank");
    const QByteArray earlierHash = QCryptographicHash::hash(earlier, QCryptographicHash::Sha1);
    const QList<FileStart> starts = fileStarts(readLog(log));
    ASSERT_GT(starts.size(), built.size());

    const bool all = qEnvironmentVariableIntValue("ZEVO_SAVE_FAILURE_ALL") == 1;
    // The short form: the first file, the last, the first bank of each platform (written unnamed until it is
    // complete) and a seeded fifth of the others.
    std::set<int> firstBanks;
    for (const char* platform : { "/Build/Desktop/", "/Build/Mobile/" }) {
        for (int index = 0; index < starts.size(); ++index) {
            if (starts.at(index).path.contains(QString::fromLatin1(platform))) {
                firstBanks.insert(index);
                break;
            }
        }
    }
    EXPECT_EQ(firstBanks.size(), 2u);
    QRandomGenerator random(1231);
    int run = 0;
    for (int index = 0; index < starts.size(); ++index) {
        if (!all && index != 0 && index != starts.size() - 1 && !firstBanks.count(index) && random.bounded(5) != 0)
            continue;
        const FileStart& start = starts.at(index);
        for (const qint64 into : { qint64(0), start.size / 2 }) {
            SCOPED_TRACE(QStringLiteral("fails %1 bytes into file %2, %3").arg(into).arg(index + 1).arg(start.path).toStdString());
            const QString folder = QDir(work.path()).filePath(QStringLiteral("build%1").arg(++run));
            const QString copy = copyExample(folder);
            // Banks of an earlier build, which a failed build must leave as they are.
            for (const QString& bank : built.keys()) {
                const QString path = QDir(folder).filePath(QStringLiteral("Build/") + bank);
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(earlier), earlier.size());
            }
            const CommandLineResult failed = runOnDisk({ QStringLiteral("-build"), copy }, folder,
                { { QStringLiteral("FILE"), QString::number(index + 1) }, { QStringLiteral("INTO"), QString::number(into) } });
            EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
            EXPECT_TRUE(failed.out.contains(QStringLiteral("No space left on device"))) << failed.out.toStdString();
            EXPECT_FALSE(failed.out.contains(QStringLiteral("Unknown error"))) << failed.out.toStdString();
            const QMap<QString, QByteArray> banks = folderContents(QDir(folder).filePath(QStringLiteral("Build")));
            for (auto it = banks.cbegin(); it != banks.cend(); ++it) {
                if (it.value().isEmpty())
                    continue;
                EXPECT_TRUE(it.value() == earlierHash || it.value() == built.value(it.key()))
                    << it.key().toStdString() << " is neither the earlier bank nor the new one";
            }
            QStringList temporary;
            QDirIterator cache(QDir(folder).filePath(QStringLiteral(".cache")), QDir::Files | QDir::Hidden,
                QDirIterator::Subdirectories);
            while (cache.hasNext()) {
                const QString path = cache.next();
                if (QFileInfo(path).fileName().contains(QLatin1String(".fobj.")))
                    temporary.append(path);
            }
            EXPECT_TRUE(temporary.isEmpty()) << temporary.join(QLatin1Char(' ')).toStdString();
            QDir(folder).removeRecursively();
        }
    }
}
