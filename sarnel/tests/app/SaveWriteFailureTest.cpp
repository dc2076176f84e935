// Saves, bank builds and GUID exports of the command-line tool on a disk that fails: on copies of the
// example, a script edits every object it can and saves, while a preloaded library lets the writes below the
// project folder take only so many bytes, or fails one sync, rename or close there. A save that cannot write
// a file fails with exit code 1, names the file and the system's reason, leaves the project as it was before
// the save or as after it, never in between, and leaves no file of its own behind.
#include "CommandLineRunner.h"
#include "DiskFailures.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "RestorePoint.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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

// A file a run wrote, known by its key (see the full-disk library), with the bytes written to it and its path.
struct KeyedFile
{
    QString key;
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

    // The example with its plug-ins and the example's own file times, made once for the process: the failing
    // runs' copies link its files (a run replaces a file by a new one, never writes into it), so that a run
    // begins without making a file. `intact()` tells whether every file is still as it was made.
    struct Template
    {
        QString folder;
        QMap<QString, QByteArray> contents;
        bool intact() const { return folderContents(folder) == contents; }
    };
    static const Template& exampleTemplate()
    {
        static QTemporaryDir parent;
        static const Template made = [] {
            Template t { QDir(parent.path()).filePath(QStringLiteral("Example")), {} };
            copyExample(t.folder);
            keepTimes(t.folder);
            t.contents = folderContents(t.folder);
            return t;
        }();
        return made;
    }

    // A copy of the example in a new folder below `parent` whose files are links to the template's; its
    // project file.
    static QString linkExample(const QString& into)
    {
        EXPECT_TRUE(QDir().mkpath(into));
        EXPECT_TRUE(linkFolder(exampleTemplate().folder, into));
        return exampleProjectFile(into);
    }

    // The script that edits every object of every kind it can change without changing what the project
    // means (the note, else the name, else a window-state flag), found from the schema, and saves; it prints
    // the save's answer.
    QString editingScript() const { return editingScript(work.path()); }
    static QString editingScript(const QString& folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("edit.js"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("var model = sarnel.project.model;"
                   "for (var name in model) {"
                   "  var entity = model[name];"
                   "  if (!entity || !entity.findInstances) continue;"
                   // A plug-in parameter's name is its plug-in's: renamed, the plug-in no longer matches its library.
                   "  if (name.indexOf('PluginParameter') >= 0) continue;"
                   "  var properties = entity.properties;"
                   "  var pick = properties.note ? 'note' : (properties.name && properties.name.dataType === 'String' ? 'name' : null);"
                   "  for (var p in properties)"
                   "    if (!pick && p.indexOf('ui') === 0 && properties[p].dataType === 'Bool') pick = p;"
                   "  if (!pick) continue;"
                   "  var objects = entity.findInstances();"
                   "  for (var i = 0; i < objects.length; ++i) {"
                   "    var o = objects[i];"
                   "    if (o.entity !== name) continue;"
                   "    if (pick === 'note') o.note = 'edited ' + o.id;"
                   "    else if (pick === 'name') o.name = o.name + ' edited';"
                   "    else o[pick] = !o[pick];"
                   "  }"
                   "}"
                   "sarnel.system.print('saved: ' + sarnel.project.save());");
        return path;
    }

    // The folders of one run's user: its per-user data and its runtime folder. Runs that go on side by side
    // each have their own, so that one run's bank build container is never taken for another's left-over.
    struct User
    {
        QString data;
        QString runtime;
    };

    User userOf(const QString& name) const
    {
        const User user { QDir(work.path()).filePath(name + QStringLiteral("-user")),
            QDir(work.path()).filePath(name + QStringLiteral("-runtime")) };
        EXPECT_TRUE(QDir().mkpath(user.data));
        EXPECT_TRUE(QDir().mkpath(user.runtime));
        QFile::setPermissions(user.runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return user;
    }

    User sharedUser() const { return { userData.path(), runtime.path() }; }

    // Starts the tool with the filling disk below `folder`, set by `disk` (the library's variables without
    // their "ZEVO_FULL_DISK_" start; nothing fails without them).
    std::unique_ptr<QProcess> startOnDisk(
        const QStringList& arguments, const QString& folder, const User& user, const QMap<QString, QString>& disk = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = commandLineToolEnvironment(user.data, user.runtime);
        env.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(zevo_test_paths::FULL_DISK_SHIM));
        // The project folder and the per-user temporary folder, where a build keeps its container.
        env.insert(QStringLiteral("ZEVO_FULL_DISK_DIR"), QFileInfo(folder).canonicalFilePath() + QLatin1Char(':') + temporaryFolder(user));
        for (auto it = disk.cbegin(); it != disk.cend(); ++it)
            env.insert(it.key().startsWith(QLatin1String("FAIL_")) ? QStringLiteral("ZEVO_") + it.key()
                                                                   : QStringLiteral("ZEVO_FULL_DISK_") + it.key(),
                it.value());
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(user.data);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), arguments);
        return process;
    }

    static CommandLineResult finish(QProcess& process)
    {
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

    CommandLineResult runOnDisk(
        const QStringList& arguments, const QString& folder, const QMap<QString, QString>& disk = {}) const
    {
        return finish(*startOnDisk(arguments, folder, sharedUser(), disk));
    }

    // Runs `count` runs of the tool a few at a time: `start(n)` makes run n's folders and starts it, and
    // `check(n, result)` checks it once it ended, in the order of the runs. The runs wait on the disk much of
    // their time, so that side by side they take less time than one after the other.
    static void runEach(int count, const std::function<std::unique_ptr<QProcess>(int)>& start,
        const std::function<void(int, const CommandLineResult&)>& check)
    {
        // Four at a time, on two cores as on many: a run spends about half its time waiting for its syncs.
        constexpr int together = 4;
        std::deque<std::pair<int, std::unique_ptr<QProcess>>> running;
        int next = 0;
        while (next < count || !running.empty()) {
            while (next < count && int(running.size()) < together) {
                running.emplace_back(next, start(next));
                ++next;
            }
            auto [index, process] = std::move(running.front());
            running.pop_front();
            check(index, finish(*process));
        }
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

    // The per-user temporary folder of the tool's runs.
    QString temporaryFolder() const { return temporaryFolder(sharedUser()); }
    static QString temporaryFolder(const User& user)
    {
        const QString folder = QDir(user.data).filePath(QStringLiteral("Zevo Sarnel/Temp"));
        QDir().mkpath(folder);
        return QFileInfo(folder).canonicalFilePath();
    }

    // The syncs, renames and closes a run made below the folders, each with its file, by kind.
    static QMap<QString, QStringList> readCalls(const QString& path)
    {
        QMap<QString, QStringList> calls;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab > 0)
                calls[QString::fromUtf8(line.left(tab))].append(QString::fromUtf8(line.mid(tab + 1)));
        }
        return calls;
    }

    // What a failed run may not leave: a restore point, a staging folder, a file of a writer that was not
    // put in place, a bank build's container.
    QStringList leftBehind(const QString& folder) const { return leftBehind(folder, sharedUser()); }
    static QStringList leftBehind(const QString& folder, const User& user)
    {
        QStringList left;
        for (const QString& root : { folder, temporaryFolder(user) }) {
            QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString relative = QDir(root).relativeFilePath(path);
                if (relative.startsWith(QLatin1String(".restore")) || relative.startsWith(QLatin1String(".unsaved"))
                    || it.fileName().contains(QLatin1String(".tmp-")) || it.fileName().startsWith(QLatin1String("BankBuild-"))
                    || it.fileName().contains(QLatin1String(".fobj.")))
                    left.append(path);
            }
        }
        return left;
    }

    // The files of a key log ("<bytes>\t<key>\t<path>" for each write), in the order of their first writes.
    static QList<KeyedFile> readKeyedFiles(const QString& path)
    {
        QList<KeyedFile> files;
        QHash<QString, int> at;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return files;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() < 3)
                continue;
            const QString key = QString::fromUtf8(fields.at(1));
            if (!at.contains(key)) {
                at.insert(key, files.size());
                files.append({ key, 0, QString::fromUtf8(line.mid(fields.at(0).size() + fields.at(1).size() + 2)) });
            }
            files[at.value(key)].size += fields.at(0).toLongLong();
        }
        return files;
    }

    // Gives the files of a copy of the example the times of the example's own, to the nanosecond: the
    // encoded-data cache keeps a source's time in its files, so that each copy's files begin as every other's.
    static void keepTimes(const QString& copy)
    {
        const QDir source(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH));
        QDirIterator it(copy, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info;
            if (::stat(QFile::encodeName(source.filePath(QDir(copy).relativeFilePath(path))).constData(), &info) != 0)
                continue;
            const struct timespec times[2] = { info.st_atim, info.st_mtim };
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
        }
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
        // A file written whole is written unnamed, then given a temporary name beside its own.
        const int temporary = relative.lastIndexOf(QLatin1String(".tmp-"));
        if (temporary > 0)
            relative.truncate(temporary);
        if (relative.endsWith(QLatin1String(" (deleted)")) && relative.startsWith(QLatin1String("Build/")))
            return QStringLiteral("Build/GUIDs.txt");
        // The bank build's container lies in the per-user temporary folder.
        if (relative.startsWith(QLatin1String("../")))
            return QFileInfo(written).fileName();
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
        const QMap<QString, QByteArray>& after, bool reopen = true) const
    {
        expectBeforeOrAfter(folder, sharedUser(), before, after, reopen);
    }
    void expectBeforeOrAfter(const QString& folder, const User& runUser, const QMap<QString, QByteArray>& before,
        const QMap<QString, QByteArray>& after, bool reopen) const
    {
        const QStringList left = leftBehind(folder, runUser);
        EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QLatin1Char(' ')).toStdString();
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
        // A save put back leaves the per-user files as they were too: none of them names what the save
        // would have written.
        if (objects == objectFiles(before)) {
            QStringList changed;
            for (auto it = state.cbegin(); it != state.cend(); ++it) {
                if (it.key().startsWith(user) && before.value(it.key()) != it.value())
                    changed.append(it.key());
            }
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.key().startsWith(user) && !state.contains(it.key()))
                    changed.append(it.key());
            }
            EXPECT_TRUE(changed.isEmpty()) << "per-user files of a save put back: " << changed.join(QLatin1Char(' ')).toStdString();
        }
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
        if (!reopen)
            return;
        const CommandLineResult opened = finish(*startOnDisk({ QStringLiteral("-diagnostic"), exampleProjectFile(folder) }, folder, runUser));
        EXPECT_EQ(opened.exitCode, 0) << opened.out.toStdString();
        EXPECT_TRUE(opened.out.contains(QStringLiteral("Successfully opened project."))) << opened.out.toStdString();
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir work;
};

} // namespace

namespace {


std::string failureName(const ::testing::TestParamInfo<Failure>& info)
{
    static const char* const names[] = { "WriteAtStart", "WriteHalfWay", "Sync", "Rename", "Close" };
    return names[int(info.param)];
}

// One failing run of each: its disk's variables and what the failure is named by.
struct FailingRun
{
    QMap<QString, QString> disk;
    QString recordedPath;
};

// Every failing run of a kind, from what the recording run wrote and called: each file the writers wrote,
// each sync, rename and close they made.
// The object ids a file's path holds, lower case.
QStringList idsIn(const QString& path)
{
    static const QRegularExpression id(QStringLiteral("\\{[0-9a-fA-F-]{36}\\}"));
    QStringList ids;
    for (auto found = id.globalMatch(path); found.hasNext();)
        ids.append(found.next().captured().toLower());
    return ids;
}

// `knownIds`: the ids the project's file names held before the run. A file named by another id is of an object
// the run made (a folder the open adds), whose id each run makes anew.
QList<FailingRun> failingRuns(Failure failure, const QList<FileStart>& starts, const QMap<QString, QStringList>& calls,
    const QSet<QString>& knownIds = {})
{
    QList<FailingRun> runs;
    if (const char* call = callOf(failure)) {
        const QStringList made = calls.value(QString::fromLatin1(call));
        for (int n = 0; n < made.size(); ++n) {
            // The lock that keeps other saves out holds nothing of the project.
            if (made.at(n).endsWith(QLatin1String(".save.lock")))
                continue;
            runs.append({ { { QStringLiteral("FAIL_CALL"), QString::fromLatin1(call) },
                              { QStringLiteral("FAIL_AT"), QString::number(n + 1) } },
                made.at(n) });
        }
        return runs;
    }
    // The files come in the order of their objects' ids: a file of a made object may come anywhere in another
    // run, and move each other file by a place. The disk fills half-way into the smallest file that can be a
    // run's index-th, so that every run fills it inside a file.
    QList<int> made;
    for (int index = 0; index < starts.size(); ++index) {
        const QStringList ids = idsIn(starts.at(index).path);
        if (std::any_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return !knownIds.contains(id); }))
            made.append(index);
    }
    const auto smallestAt = [&](int index) {
        qint64 smallest = starts.at(index).size;
        for (int other = std::max(0, index - int(made.size())); other <= std::min(int(starts.size()) - 1, index + int(made.size())); ++other)
            smallest = std::min(smallest, starts.at(other).size);
        for (int other : qAsConst(made))
            smallest = std::min(smallest, starts.at(other).size);
        return smallest;
    };
    for (int index = 0; index < starts.size(); ++index) {
        const qint64 into = failure == Failure::WriteAtStart ? 0 : smallestAt(index) / 2;
        runs.append({ { { QStringLiteral("FILE"), QString::number(index + 1) }, { QStringLiteral("INTO"), QString::number(into) } },
            starts.at(index).path });
    }
    return runs;
}

// Every failing run of a write failure of a build, whose threads write side by side: each file is known by
// its key, and fails at its start or half-way.
QList<FailingRun> failingRuns(Failure failure, const QList<KeyedFile>& files)
{
    QList<FailingRun> runs;
    for (const KeyedFile& file : files) {
        const qint64 into = failure == Failure::WriteAtStart ? 0 : file.size / 2;
        runs.append({ { { QStringLiteral("KEY"), file.key }, { QStringLiteral("INTO"), QString::number(into) } }, file.path });
    }
    return runs;
}

// What the recording run of a save left: its folder and script, the project before and after, the files it
// wrote and the calls it made.
struct SaveRecording
{
    QString folder;
    QString script;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    QList<FileStart> starts;
    QMap<QString, QStringList> calls;
};

// What the recording run of a build left: the files it built, the files it wrote and the calls it made.
struct BuildRecording
{
    QMap<QString, QByteArray> built;
    QList<FileStart> starts;
    QList<KeyedFile> files;
    QMap<QString, QStringList> calls;
};

// The folder of the recording runs, which the tests of every failure kind share.
QTemporaryDir& recordings()
{
    static QTemporaryDir folder;
    return folder;
}

class SaveFailureTest : public SaveWriteFailureTest, public ::testing::WithParamInterface<Failure>
{
};

class BuildFailureTest : public SaveWriteFailureTest, public ::testing::WithParamInterface<Failure>
{
};

class RepackFailureTest : public SaveWriteFailureTest, public ::testing::WithParamInterface<Failure>
{
};

} // namespace

// Every file the save writes fails at its start and half-way, and every sync, rename and close it makes
// fails once: the save fails naming the file and the reason, and the project is as before or as after it.
TEST_P(SaveFailureTest, AFailureAnywhereInTheSaveFailsItAndLeavesTheProjectWhole)
{
    // The recording run, made once for the failures of every kind: what the save writes and calls does not
    // depend on the failure a later run makes.
    static std::optional<SaveRecording> sRecording;
    if (!sRecording) {
        SaveRecording recording;
        recording.script = editingScript(recordings().path());
        recording.folder = QDir(recordings().path()).filePath(QStringLiteral("recorded"));
        const QString project = linkExample(recording.folder);
        recording.before = projectState(recording.folder);
        const QString log = QDir(recordings().path()).filePath(QStringLiteral("writes.log"));
        const QString callLog = QDir(recordings().path()).filePath(QStringLiteral("calls.log"));
        const CommandLineResult clean = runOnDisk({ QStringLiteral("-script"), recording.script, project }, recording.folder,
            { { QStringLiteral("LOG"), log }, { QStringLiteral("FAIL_LOG"), callLog } });
        ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
        ASSERT_TRUE(clean.out.contains(QStringLiteral("saved: true"))) << clean.out.toStdString();
        recording.after = projectState(recording.folder);
        ASSERT_NE(recording.before, recording.after);
        recording.starts = fileStarts(readLog(log));
        recording.calls = readCalls(callLog);
        sRecording = recording;
    }
    const QString& script = sRecording->script;
    const QString& recorded = sRecording->folder;
    const QMap<QString, QByteArray>& before = sRecording->before;
    const QMap<QString, QByteArray>& after = sRecording->after;
    const QList<FileStart>& starts = sRecording->starts;
    const QMap<QString, QStringList>& calls = sRecording->calls;
    // Every kind of file the example has among those the save wrote: the project file, the workspace, the
    // master bus, folders, events, buses, banks, VCAs, snapshots, the per-user files, the restore point's
    // manifest.
    const auto wrote = [&](const QString& part) {
        return std::any_of(starts.cbegin(), starts.cend(),
            [&](const FileStart& s) { return namedFile(s.path, recorded).contains(part); });
    };
    for (const char* part : { ".kavro", "Metadata/Workspace.xml", "Metadata/Master.xml", "Metadata/EventFolder/",
             "Metadata/Event/", "Metadata/Group/", "Metadata/Bank/", "Metadata/VCA/", "Metadata/Snapshot/", ".user/",
             "restorepoint.manifest" })
        EXPECT_TRUE(wrote(QString::fromLatin1(part))) << part;
    for (const char* call : { "fsync", "rename", "close" })
        EXPECT_FALSE(calls.value(QString::fromLatin1(call)).isEmpty()) << call;

    const Failure failure = GetParam();
    const QString reason = callOf(failure) ? QStringLiteral("Input/output error") : QStringLiteral("No space left on device");
    QSet<QString> knownIds;
    for (const QString& path : before.keys()) {
        for (const QString& id : idsIn(path))
            knownIds.insert(id);
    }
    const QList<FailingRun> runs = failingRuns(failure, starts, calls, knownIds);
    ASSERT_GT(runs.size(), 0);
    const auto folderOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("run%1").arg(run + 1)); };
    const auto logOf = [&](int run, const char* kind) {
        return QDir(work.path()).filePath(QStringLiteral("run%1.%2").arg(run + 1).arg(QLatin1String(kind)));
    };
    const auto start = [&](int run) {
        const QString folder = folderOf(run);
        const QString copy = linkExample(folder);
        QMap<QString, QString> disk = runs.at(run).disk;
        disk.insert(QStringLiteral("LOG"), logOf(run, "log"));
        disk.insert(QStringLiteral("FAIL_LOG"), logOf(run, "calls"));
        return startOnDisk({ QStringLiteral("-script"), script, copy }, folder, userOf(folderOf(run)), disk);
    };
    const auto check = [&](int run, const CommandLineResult& failed) {
        const FailingRun& failing = runs.at(run);
        SCOPED_TRACE(QStringLiteral("run %1 of %2: fails at %3").arg(run + 1).arg(runs.size()).arg(failing.recordedPath).toStdString());
        const QString folder = folderOf(run);
        // The file of the write the disk refused or of the call that failed in this run (a few files are
        // named by ids each run makes, so it need not be the recorded one).
        QString filled;
        if (const char* call = callOf(failure)) {
            filled = readCalls(logOf(run, "calls")).value(QString::fromLatin1(call)).value(failing.disk.value(QStringLiteral("FAIL_AT")).toInt() - 1);
        } else {
            for (const Write& write : readLog(logOf(run, "log"))) {
                if (write.bytes == 0) {
                    filled = write.path;
                    break;
                }
            }
        }
        EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
        EXPECT_TRUE(failed.out.contains(QStringLiteral("saved: false"))) << failed.out.toStdString();
        EXPECT_TRUE(failed.out.contains(reason)) << failed.out.toStdString();
        // The failure names the file the disk failed at, by its place in the project.
        ASSERT_FALSE(filled.isEmpty());
        EXPECT_TRUE(failed.out.contains(namedFile(filled, folder))) << namedFile(filled, folder).toStdString() << "\n" << failed.out.toStdString();
        // The project opens after the first run of each kind; the others are compared file by file.
        expectBeforeOrAfter(folder, userOf(folder), before, after, run == 0);
        QDir(folder).removeRecursively();
    };
    runEach(runs.size(), start, check);
    EXPECT_TRUE(exampleTemplate().intact()) << "a run wrote into a file its copy shares";
}

INSTANTIATE_TEST_SUITE_P(EachFailure, SaveFailureTest,
    ::testing::Values(Failure::WriteAtStart, Failure::WriteHalfWay, Failure::Sync, Failure::Rename, Failure::Close),
    failureName);

// The same on a real file system that fills up, where this machine lets the test mount one.
TEST_F(SaveWriteFailureTest, AnObjectFileWhoseStagedCopyCannotBeOpenedFailsTheSaveWithTheSystemsReason)
{
    const QString script = editingScript();
    const QString reference = QDir(work.path()).filePath(QStringLiteral("reference"));
    const QString referenceProject = copyExample(reference);
    const QMap<QString, QByteArray> before = projectState(reference);
    const CommandLineResult clean = runOnDisk({ QStringLiteral("-script"), script, referenceProject }, reference);
    ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
    const QMap<QString, QByteArray> after = projectState(reference);
    // The open of one event file's staged copy fails as the system fails it.
    for (const int error : { EMFILE, ENFILE, EIO, EACCES }) {
        SCOPED_TRACE(std::strerror(error));
        const QString folder = QDir(work.path()).filePath(QStringLiteral("run-%1").arg(error));
        const QString project = copyExample(folder);
        QString event;
        for (const QFileInfo& file : QDir(QDir(folder).filePath(QStringLiteral("Metadata/Event"))).entryInfoList({ QStringLiteral("*.xml") })) {
            if (event.isEmpty() || file.fileName() < event)
                event = file.fileName();
        }
        ASSERT_FALSE(event.isEmpty());
        const QString staged = QFileInfo(folder).canonicalFilePath() + QStringLiteral("/.unsaved/Metadata/Event/") + event;
        const CommandLineResult run = runOnDisk({ QStringLiteral("-script"), script, project }, folder,
            { { QStringLiteral("DIR"), staged }, { QStringLiteral("FAIL_CALL"), QStringLiteral("open") },
                { QStringLiteral("FAIL_AT"), QStringLiteral("1") }, { QStringLiteral("FAIL_ERRNO"), QString::number(error) } });
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("saved: false"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("Error writing to ")
                        + QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Metadata/Event/")))))
            << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(event + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))))
            << run.out.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("Make sure you have write permission"))) << run.out.toStdString();
        expectBeforeOrAfter(folder, before, after);
    }
}

TEST_F(SaveWriteFailureTest, AnAudioFileThatCannotBeReadIsNamedWithTheSystemsReasonByTheValidationAndTheBuild)
{
    const QString folder = QDir(work.path()).filePath(QStringLiteral("unreadable"));
    const QString project = copyExample(folder);
    const QString beep = QFileInfo(QDir(folder).filePath(QStringLiteral("Assets/SFX/Beep.wav"))).canonicalFilePath();
    ASSERT_FALSE(beep.isEmpty());
    // Every open of the file fails as the system fails it.
    for (const int error : { EACCES, EMFILE, ENFILE, EIO }) {
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        SCOPED_TRACE(reason.toStdString());
        const QMap<QString, QString> disk { { QStringLiteral("DIR"), beep }, { QStringLiteral("FAIL_CALL"), QStringLiteral("open") },
            { QStringLiteral("FAIL_AT"), QStringLiteral("1") }, { QStringLiteral("FAIL_COUNT"), QStringLiteral("0") },
            { QStringLiteral("FAIL_ERRNO"), QString::number(error) } };
        const CommandLineResult validated = runOnDisk({ QStringLiteral("-diagnostic"), project }, folder, disk);
        EXPECT_EQ(validated.exitCode, 1) << validated.out.toStdString();
        EXPECT_TRUE(validated.out.contains(QStringLiteral("Project Error: These audio files of the project cannot be read:\n%1 (%2)")
                                               .arg(QDir::toNativeSeparators(beep), reason)))
            << validated.out.toStdString();
        const CommandLineResult built = runOnDisk({ QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), project },
            folder, disk);
        EXPECT_EQ(built.exitCode, 1) << built.out.toStdString();
        EXPECT_TRUE(built.out.contains(QStringLiteral("%1 (Cannot read source: %2.)").arg(QDir::toNativeSeparators(beep), reason)))
            << built.out.toStdString();
        for (const CommandLineResult* run : { &validated, &built }) {
            EXPECT_FALSE(run->out.contains(QStringLiteral("damaged"))) << run->out.toStdString();
            EXPECT_FALSE(run->out.contains(QStringLiteral("The format of the source file is invalid"))) << run->out.toStdString();
            EXPECT_FALSE(run->out.contains(QStringLiteral("successfully"))) << run->out.toStdString();
        }
    }
}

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

// A bank build with the GUID export on a disk that fails at each file it writes (the encoded-data cache's
// files, the per-user container of each sound bank, each bank, the GUIDs file), at the file's start and
// half-way, and at each sync, rename and close it makes: the build fails with exit code 1 and the system's
// reason, every bank file and the GUIDs file are the earlier ones or the new ones, and no temporary file stays.
TEST_P(BuildFailureTest, ABuildThatCannotWriteAFileFailsWithTheReasonAndKeepsEveryEarlierFile)
{
    const QStringList arguments { QStringLiteral("-build"), QStringLiteral("-export-guids") };
    // The recording run, made once for the failures of every kind.
    static std::optional<BuildRecording> sRecording;
    if (!sRecording) {
        BuildRecording recording;
        const QString recorded = QDir(recordings().path()).filePath(QStringLiteral("built"));
        const QString project = linkExample(recorded);
        const QString log = QDir(recordings().path()).filePath(QStringLiteral("build.log"));
        const QString keyLog = QDir(recordings().path()).filePath(QStringLiteral("build.keys"));
        const QString callLog = QDir(recordings().path()).filePath(QStringLiteral("build.calls"));
        const CommandLineResult clean = runOnDisk(QStringList(arguments) << project, recorded,
            { { QStringLiteral("LOG"), log }, { QStringLiteral("KEY_LOG"), keyLog }, { QStringLiteral("FAIL_LOG"), callLog } });
        ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
        ASSERT_TRUE(clean.out.contains(QStringLiteral("GUIDs exported successfully."))) << clean.out.toStdString();
        for (auto [path, hash] : folderContents(QDir(recorded).filePath(QStringLiteral("Build"))).toStdMap()) {
            if (!hash.isEmpty())
                recording.built.insert(path, hash);
        }
        recording.starts = fileStarts(readLog(log));
        recording.files = readKeyedFiles(keyLog);
        recording.calls = readCalls(callLog);
        sRecording = recording;
    }
    const QMap<QString, QByteArray>& built = sRecording->built;
    const QList<FileStart>& starts = sRecording->starts;
    ASSERT_GE(built.size(), 11) << "the example builds five banks for each of two platforms, and the GUIDs file";
    ASSERT_TRUE(built.contains(QStringLiteral("GUIDs.txt")));
    const QByteArray earlier("an earlier build's file");
    const QByteArray earlierHash = QCryptographicHash::hash(earlier, QCryptographicHash::Sha1);
    const QList<KeyedFile>& keyed = sRecording->files;
    ASSERT_GT(keyed.size(), built.size());
    const auto wrote = [&](const QString& part) {
        return std::any_of(keyed.cbegin(), keyed.cend(), [&](const KeyedFile& f) { return f.path.contains(part); });
    };
    for (const char* part : { "/Build/Desktop/", "/Build/Mobile/", "/BankBuild-", "/.cache/" })
        EXPECT_TRUE(wrote(QString::fromLatin1(part))) << part;

    const Failure failure = GetParam();
    const QString reason = callOf(failure) ? QStringLiteral("Input/output error") : QStringLiteral("No space left on device");
    const QList<FailingRun> runs = callOf(failure) ? failingRuns(failure, starts, sRecording->calls) : failingRuns(failure, keyed);
    ASSERT_GT(runs.size(), 0);
    const auto folderOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("build%1").arg(run + 1)); };
    const auto callsOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("build%1.calls").arg(run + 1)); };
    const auto keysOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("build%1.keys").arg(run + 1)); };
    const auto start = [&](int run) -> std::unique_ptr<QProcess> {
        const QString folder = folderOf(run);
        const QString copy = linkExample(folder);
        // Files of an earlier build, which a failed build must leave as they are.
        for (const QString& file : built.keys()) {
            const QString path = QDir(folder).filePath(QStringLiteral("Build/") + file);
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_EQ(out.write(earlier), earlier.size());
        }
        QMap<QString, QString> disk = runs.at(run).disk;
        disk.insert(QStringLiteral("FAIL_LOG"), callsOf(run));
        disk.insert(QStringLiteral("KEY_LOG"), keysOf(run));
        return startOnDisk(QStringList(arguments) << copy, folder, userOf(folder), disk);
    };
    const auto check = [&](int run, const CommandLineResult& failed) {
        const FailingRun& failing = runs.at(run);
        SCOPED_TRACE(QStringLiteral("run %1 of %2: fails at %3").arg(run + 1).arg(runs.size()).arg(failing.recordedPath).toStdString());
        const QString folder = folderOf(run);
        const QString failedCalls = callsOf(run);
        const QMap<QString, QByteArray> files = folderContents(QDir(folder).filePath(QStringLiteral("Build")));
        // The file of the call that failed in this run: the encoding ahead runs beside the build, so the
        // n-th call need not be the recorded one.
        const QString failedPath = callOf(failure)
            ? readCalls(failedCalls).value(QString::fromLatin1(callOf(failure))).value(failing.disk.value(QStringLiteral("FAIL_AT")).toInt() - 1)
            : failing.recordedPath;
        // The file the disk filled in was written in this run, and not whole.
        if (!callOf(failure)) {
            const QString key = failing.disk.value(QStringLiteral("KEY"));
            const QList<KeyedFile> written = readKeyedFiles(keysOf(run));
            const auto file = std::find_if(written.cbegin(), written.cend(), [&](const KeyedFile& f) { return f.key == key; });
            const auto recorded = std::find_if(keyed.cbegin(), keyed.cend(), [&](const KeyedFile& f) { return f.key == key; });
            ASSERT_TRUE(file != written.cend()) << key.toStdString() << " was not written";
            EXPECT_LT(file->size, recorded->size) << key.toStdString() << " was written whole";
        }
        // A sub-sound encoded ahead whose cache file fails once is encoded again by the build itself: the
        // build may then succeed, with every file new.
        const bool encodedAgain = callOf(failure) && failedPath.contains(QLatin1String("/.cache/"))
            && failed.exitCode == 0
            && std::all_of(built.keyBegin(), built.keyEnd(), [&](const QString& key) { return files.value(key) == built.value(key); });
        if (!encodedAgain) {
            EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
            EXPECT_TRUE(failed.out.contains(reason)) << failed.out.toStdString();
        }
        EXPECT_FALSE(failed.out.contains(QStringLiteral("Unknown error"))) << failed.out.toStdString();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            EXPECT_TRUE(it.value() == earlierHash || it.value() == built.value(it.key()))
                << it.key().toStdString() << " is neither the earlier file nor the new one";
        }
        const QStringList left = leftBehind(folder, userOf(folder));
        EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QLatin1Char(' ')).toStdString();
        QDir(folder).removeRecursively();
    };
    runEach(runs.size(), start, check);
    EXPECT_TRUE(exampleTemplate().intact()) << "a run wrote into a file its copy shares";
}

INSTANTIATE_TEST_SUITE_P(EachFailure, BuildFailureTest,
    ::testing::Values(Failure::WriteAtStart, Failure::WriteHalfWay, Failure::Sync, Failure::Rename, Failure::Close),
    failureName);

// A repack of built banks by a script (each bank encoded again for every target, or copied as it is when it
// holds no sounds, into the target's folder beside the banks) on a disk that fails at each bank it writes, at
// the bank's start and half-way, and at each sync, rename and close: the repack fails, naming the folder's bank
// and the system's reason, with exit code 1; every earlier repacked bank is as it was or the whole new one, and
// neither the repack's working folder nor a temporary file stays.
TEST_P(RepackFailureTest, ARepackThatCannotWriteABankFailsWithTheReasonAndKeepsEveryEarlierBank)
{
    const QString banks = QStringLiteral("Build/Desktop");
    const auto scriptFor = [&](const QString& folder) {
        const QString path = QDir(folder).filePath(QStringLiteral("repack.js"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("sarnel.system.print('answer: ' + sarnel._internal.repackBankDir('%1'));")
                       .arg(QDir(folder).filePath(banks))
                       .toUtf8());
        return path;
    };
    // The example's banks, built once, and the recording run of the repack.
    static std::optional<BuildRecording> sRecording;
    static QString sBuilt;
    // The built banks every run's folder links, as they were built.
    static QMap<QString, QByteArray> sBuiltBanks;
    if (!sRecording) {
        BuildRecording recording;
        sBuilt = QDir(recordings().path()).filePath(QStringLiteral("repacked"));
        const QString project = linkExample(sBuilt);
        const CommandLineResult build = runOnDisk({ QStringLiteral("-build"), project }, sBuilt);
        ASSERT_EQ(build.exitCode, 0) << build.out.toStdString();
        const QString folder = QDir(sBuilt).filePath(banks);
        const QMap<QString, QByteArray> builtBanks = folderContents(folder);
        ASSERT_TRUE(QDir().mkpath(QDir(recordings().path()).filePath(QStringLiteral("built-banks"))));
        ASSERT_TRUE(copyFolder(folder, QDir(recordings().path()).filePath(QStringLiteral("built-banks"))));
        sBuiltBanks = folderContents(QDir(recordings().path()).filePath(QStringLiteral("built-banks")));
        const QString log = QDir(recordings().path()).filePath(QStringLiteral("repack.log"));
        const QString callLog = QDir(recordings().path()).filePath(QStringLiteral("repack.calls"));
        const CommandLineResult clean = runOnDisk({ QStringLiteral("-script"), scriptFor(sBuilt), project }, folder,
            { { QStringLiteral("LOG"), log }, { QStringLiteral("FAIL_LOG"), callLog } });
        ASSERT_EQ(clean.exitCode, 0) << clean.out.toStdString();
        ASSERT_TRUE(clean.out.contains(QStringLiteral("answer: Repacked "))) << clean.out.toStdString();
        for (auto [path, hash] : folderContents(folder).toStdMap()) {
            if (!builtBanks.contains(path) && !hash.isEmpty())
                recording.built.insert(path, hash);
        }
        recording.starts = fileStarts(readLog(log));
        recording.calls = readCalls(callLog);
        sRecording = recording;
    }
    const QMap<QString, QByteArray>& repacked = sRecording->built;
    // Each of the example's six banks for the targets whose encoders this build has, at least these three.
    for (const char* target : { "PCM", "Desktop", "Mobile" }) {
        for (const char* bank : { "Master Bank.bank", "Master Bank.strings.bank", "Ambience.bank", "Dialogue.bank", "Music.bank", "SFX.bank" })
            EXPECT_TRUE(repacked.contains(QStringLiteral("%1/%2").arg(QLatin1String(target), QLatin1String(bank)))) << target << "/" << bank;
    }
    ASSERT_GE(sRecording->starts.size(), repacked.size());
    const QByteArray earlier("an earlier repack's bank");
    const QByteArray earlierHash = QCryptographicHash::hash(earlier, QCryptographicHash::Sha1);

    const Failure failure = GetParam();
    const QString reason = callOf(failure) ? QStringLiteral("Input/output error") : QStringLiteral("No space left on device");
    const QList<FailingRun> runs = failingRuns(failure, sRecording->starts, sRecording->calls);
    ASSERT_GT(runs.size(), 0);
    const auto folderOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("repack%1").arg(run + 1)); };
    const auto callsOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("repack%1.calls").arg(run + 1)); };
    const auto logOf = [&](int run) { return QDir(work.path()).filePath(QStringLiteral("repack%1.log").arg(run + 1)); };
    const auto start = [&](int run) -> std::unique_ptr<QProcess> {
        const QString folder = folderOf(run);
        const QString copy = linkExample(folder);
        // The built banks, and an earlier repack's banks, which a failed repack must leave as they are.
        EXPECT_TRUE(QDir().mkpath(QDir(folder).filePath(banks)));
        EXPECT_TRUE(linkFolder(QDir(recordings().path()).filePath(QStringLiteral("built-banks")), QDir(folder).filePath(banks)));
        for (const QString& file : repacked.keys()) {
            const QString path = QDir(folder).filePath(banks + QLatin1Char('/') + file);
            EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            EXPECT_EQ(out.write(earlier), earlier.size());
        }
        QMap<QString, QString> disk = runs.at(run).disk;
        disk.insert(QStringLiteral("LOG"), logOf(run));
        disk.insert(QStringLiteral("FAIL_LOG"), callsOf(run));
        return startOnDisk({ QStringLiteral("-script"), scriptFor(folder), copy }, QDir(folder).filePath(banks), userOf(folder), disk);
    };
    const auto check = [&](int run, const CommandLineResult& failed) {
        const FailingRun& failing = runs.at(run);
        SCOPED_TRACE(QStringLiteral("run %1 of %2: fails at %3").arg(run + 1).arg(runs.size()).arg(failing.recordedPath).toStdString());
        const QString folder = folderOf(run);
        // The file of the refused write or of the failed call in this run; a bank written whole is written
        // unnamed, so that only its target's folder is known until it takes its name.
        QString failedPath;
        if (const char* call = callOf(failure)) {
            failedPath = readCalls(callsOf(run)).value(QString::fromLatin1(call)).value(failing.disk.value(QStringLiteral("FAIL_AT")).toInt() - 1);
        } else {
            for (const Write& write : readLog(logOf(run))) {
                if (write.bytes == 0) {
                    failedPath = write.path;
                    break;
                }
            }
        }
        ASSERT_FALSE(failedPath.isEmpty());
        const int temporary = failedPath.lastIndexOf(QLatin1String(".tmp-"));
        if (temporary > 0)
            failedPath.truncate(temporary);
        const bool unnamed = failedPath.endsWith(QLatin1String(" (deleted)"));
        const QString named = unnamed || QFileInfo(failedPath).isDir()
            ? QFileInfo(unnamed ? failedPath : failedPath + QStringLiteral("/x")).absolutePath() + QLatin1Char('/')
            : failedPath + QLatin1Char('"');
        EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
        EXPECT_FALSE(failed.out.contains(QStringLiteral("answer: Repacked"))) << failed.out.toStdString();
        EXPECT_TRUE(failed.out.contains(QStringLiteral("Failed to write \"") + named)) << named.toStdString() << "\n" << failed.out.toStdString();
        EXPECT_TRUE(failed.out.contains(reason)) << failed.out.toStdString();
        const QMap<QString, QByteArray> files = folderContents(QDir(folder).filePath(banks));
        for (auto it = repacked.cbegin(); it != repacked.cend(); ++it) {
            const QByteArray now = files.value(it.key());
            EXPECT_TRUE(now == earlierHash || now == it.value()) << it.key().toStdString() << " is neither the earlier bank nor the new one";
        }
        const QStringList left = leftBehind(folder, userOf(folder));
        EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(QLatin1Char(' ')).toStdString();
        const QDir unpacked(QDir(userOf(folder).data).filePath(QStringLiteral("Zevo Sarnel/UnsavedProjects")));
        EXPECT_EQ(unpacked.entryList({ QStringLiteral("Unpack-*") }, QDir::AllEntries | QDir::Hidden), QStringList());
        QDir(folder).removeRecursively();
    };
    runEach(runs.size(), start, check);
    EXPECT_TRUE(exampleTemplate().intact()) << "a run wrote into a file its copy shares";
    EXPECT_EQ(folderContents(QDir(recordings().path()).filePath(QStringLiteral("built-banks"))), sBuiltBanks)
        << "a run wrote into a built bank its folder shares";
}

INSTANTIATE_TEST_SUITE_P(EachFailure, RepackFailureTest,
    ::testing::Values(Failure::WriteAtStart, Failure::WriteHalfWay, Failure::Sync, Failure::Rename, Failure::Close),
    failureName);

// The containers that bank builds and auditions killed in the middle left in the per-user temporary folder
// are removed at the next start; one that a build still running holds stays.
TEST_F(SaveWriteFailureTest, ContainersThatKilledBuildsLeftAreRemovedAtTheNextStart)
{
    const QDir temporary(temporaryFolder());
    // Of bank builds and of auditions with compression.
    const QStringList left { QStringLiteral("BankBuild-aB3dE9.vqz"), QStringLiteral("BankBuild-zz0000.vqz"),
        QStringLiteral("FileAudition-Qw12eR.vqz") };
    for (const QString& name : left) {
        QFile file(temporary.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("half a container"), 16);
    }
    // A file of another kind in the same folder is not the builds' to remove.
    QFile other(temporary.filePath(QStringLiteral("Notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A build of another process, still running, holds its container.
    QFile held(temporary.filePath(QStringLiteral("BankBuild-Held01.vqz")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    const QString folder = QDir(work.path()).filePath(QStringLiteral("started"));
    const CommandLineResult opened = runOnDisk({ QStringLiteral("-diagnostic"), copyExample(folder) }, folder);
    EXPECT_EQ(opened.exitCode, 0) << opened.out.toStdString();
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(temporary.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(held.fileName()));
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));
}

// An import whose file fails one read, at each read the import makes of it (found from a run that logs them), of the
// example's shortest and longest sound: the file is imported as on a sound disk, or refused naming the system's
// reason; never called a file that does not read as audio.
TEST_F(SaveWriteFailureTest, AnImportWhoseFileFailsOneReadTakesItOrTellsTheSystemsReason)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    const QString project = linkExample(QDir(work.path()).filePath(QStringLiteral("project")));
    QFileInfoList sounds;
    QDirIterator it(QFileInfo(project).absoluteDir().filePath(QStringLiteral("Assets")), { QStringLiteral("*.wav") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sounds.append(QFileInfo(it.next()));
    ASSERT_GE(sounds.size(), 2);
    std::sort(sounds.begin(), sounds.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.size() < b.size(); });
    for (const QFileInfo& sound : { sounds.first(), sounds.last() }) {
        SCOPED_TRACE(sound.fileName().toStdString());
        // The file to import, alone in a folder of its own: the only file whose reads are counted.
        const QString incoming = QDir(work.path()).filePath(QStringLiteral("incoming-%1").arg(sound.size()));
        ASSERT_TRUE(QDir().mkpath(incoming));
        const QString path = QDir(QFileInfo(incoming).canonicalFilePath()).filePath(sound.fileName());
        ASSERT_TRUE(QFile::copy(sound.filePath(), path));
        const QString script = QDir(work.path()).filePath(QStringLiteral("import-%1.js").arg(sound.size()));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("try { sarnel.system.print('imported: ' + sarnel.project.importAudioFile('%1').entity); }"
                                  " catch (e) { sarnel.system.print('refused: ' + e); }")
                       .arg(path)
                       .toUtf8());
        file.close();
        const QString log = QDir(work.path()).filePath(QStringLiteral("reads-%1.log").arg(sound.size()));
        const CommandLineResult sound_ = runOnDisk({ QStringLiteral("-script"), script, project }, incoming,
            { { QStringLiteral("FAIL_CALL"), QStringLiteral("read") }, { QStringLiteral("FAIL_AT"), QStringLiteral("0") },
                { QStringLiteral("FAIL_LOG"), log } });
        ASSERT_TRUE(sound_.out.contains(QStringLiteral("imported: AudioFile"))) << sound_.out.toStdString();
        int reads = 0;
        for (const QString& read : readCalls(log).value(QStringLiteral("read")))
            reads += read == path ? 1 : 0;
        ASSERT_GE(reads, 2);
        // Each run imports into a project of its own: runs side by side into one would share its staging folder.
        const auto start = [&](int n) {
            const QString own = linkExample(QDir(work.path()).filePath(QStringLiteral("import-%1-%2").arg(sound.size()).arg(n)));
            return startOnDisk({ QStringLiteral("-script"), script, own }, incoming, userOf(QStringLiteral("import-%1").arg(n)),
                { { QStringLiteral("FAIL_CALL"), QStringLiteral("read") }, { QStringLiteral("FAIL_AT"), QString::number(n + 1) },
                    { QStringLiteral("FAIL_COUNT"), QStringLiteral("1") } });
        };
        const auto check = [&](int n, const CommandLineResult& run) {
            SCOPED_TRACE(QStringLiteral("read %1 of %2 fails").arg(n + 1).arg(reads).toStdString());
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
            EXPECT_TRUE(run.out.contains(QStringLiteral("imported: AudioFile"))
                || run.out.contains(QStringLiteral("refused: Error: Cannot import \"%1\": it cannot be read: %2.").arg(path, reason)))
                << run.out.toStdString();
            EXPECT_FALSE(run.out.contains(QStringLiteral("does not read as audio"))) << run.out.toStdString();
        };
        runEach(reads, start, check);
    }
}

// A disk that goes bad while the tool reads: from one read on (the first read of each kind of file a run reads,
// and one in the middle of the file it reads most, found from a run that logs its reads), every read below the
// project fails with EIO. The run either ends as a run on a sound disk does (the same banks, the
// same save), or fails naming the system's reason, saying no success and leaving the project as before or after
// its save.
TEST_F(SaveWriteFailureTest, AReadThatFailsIsToldWithTheSystemsReasonAndNeverPassesForSuccess)
{
    const QString script = editingScript();
    const QString reason = QString::fromLocal8Bit(std::strerror(EIO));
    const QString reference = QDir(work.path()).filePath(QStringLiteral("reference"));
    const QString referenceProject = copyExample(reference);
    const QMap<QString, QByteArray> before = projectState(reference);
    const auto banksOf = [](const QString& folder) {
        QMap<QString, QByteArray> banks;
        const QMap<QString, QByteArray> all = folderContents(folder);
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("Build/")))
                banks.insert(it.key(), it.value());
        }
        return banks;
    };
    const struct
    {
        const char* what;
        QStringList arguments;
    } commands[] = {
        { "validation", { QStringLiteral("-diagnostic") } },
        { "build", { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop") } },
        { "scripted save", { QStringLiteral("-script"), script } },
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.what);
        // The run on a sound disk, logging its reads: what every failing run is held to.
        const QString clean = QDir(work.path()).filePath(QStringLiteral("clean-%1").arg(QLatin1String(command.what)));
        const QString cleanProject = copyExample(clean);
        const QString log = QDir(work.path()).filePath(QStringLiteral("reads-%1.log").arg(QLatin1String(command.what)));
        const CommandLineResult sound
            = runOnDisk(command.arguments + QStringList { cleanProject }, clean,
                { { QStringLiteral("FAIL_CALL"), QStringLiteral("read") }, { QStringLiteral("FAIL_AT"), QStringLiteral("0") },
                    { QStringLiteral("FAIL_LOG"), log } });
        ASSERT_EQ(sound.exitCode, 0) << sound.out.toStdString();
        const QMap<QString, QByteArray> cleanBanks = banksOf(clean);
        const QMap<QString, QByteArray> after = projectState(clean);
        QStringList reads;
        for (const QString& line : readCalls(log).value(QStringLiteral("read")))
            reads.append(QDir(QFileInfo(clean).canonicalFilePath()).relativeFilePath(line));
        ASSERT_GT(reads.size(), 10);
        // The failure points: (read from 1, reads that fail from it on, 0 for all).
        QList<QPair<int, int>> points;
        QSet<QString> kinds;
        QMap<QString, int> readsOf;
        for (int i = 0; i < reads.size(); ++i) {
            readsOf[reads[i]] += 1;
            const QString kind = QFileInfo(reads[i]).path() + QLatin1Char('/') + QFileInfo(reads[i]).suffix();
            if (!kinds.contains(kind) && readsOf[reads[i]] == 1) {
                kinds.insert(kind);
                points.append({ i + 1, 0 });
            }
        }
        const QString most = std::max_element(readsOf.cbegin(), readsOf.cend()).key();
        for (int i = 0, seen = 0; i < reads.size(); ++i) {
            if (reads[i] == most && ++seen == readsOf.value(most) / 2) {
                points.append({ i + 1, 0 });
                break;
            }
        }
        // A read that fails once, where the next one works: at the first read of each kind of file, at the middle
        // read of the file of each kind read most, at a quarter, half, three quarters and the end of the reads of
        // the file read most, and in a build at every read of the sound file read most (a build's threads read in an
        // order of their own: the read that fails is one about there, of that file or of one read beside it).
        for (int n = 0, from = points.size(); n < from; ++n)
            points.append({ points[n].first, 1 });
        QMap<QString, QString> mostOfKind;
        for (auto it = readsOf.cbegin(); it != readsOf.cend(); ++it) {
            const QString kind = QFileInfo(it.key()).path() + QLatin1Char('/') + QFileInfo(it.key()).suffix();
            if (!mostOfKind.contains(kind) || readsOf.value(mostOfKind.value(kind)) < it.value())
                mostOfKind.insert(kind, it.key());
        }
        for (const QString& file : qAsConst(mostOfKind)) {
            for (int i = 0, seen = 0; i < reads.size() && readsOf.value(file) > 2; ++i) {
                if (reads[i] == file && ++seen == (readsOf.value(file) + 1) / 2) {
                    points.append({ i + 1, 1 });
                    break;
                }
            }
        }
        QString mostSound;
        for (auto it = readsOf.cbegin(); it != readsOf.cend(); ++it) {
            if (it.key().endsWith(QLatin1String(".wav")) && (mostSound.isEmpty() || readsOf.value(mostSound) < it.value()))
                mostSound = it.key();
        }
        for (int i = 0; QLatin1String(command.what) == QLatin1String("build") && i < reads.size(); ++i) {
            if (reads[i] == mostSound)
                points.append({ i + 1, 1 });
        }
        for (int i = 0, seen = 0; i < reads.size(); ++i) {
            if (reads[i] != most)
                continue;
            ++seen;
            const int all = readsOf.value(most);
            if (seen == qMax(1, all / 4) || seen == qMax(1, all / 2) || seen == qMax(1, all * 3 / 4) || seen == all)
                points.append({ i + 1, 1 });
        }
        const auto start = [&](int n) {
            const QString folder = QDir(work.path()).filePath(QStringLiteral("%1-%2").arg(QLatin1String(command.what)).arg(n));
            const QString project = copyExample(folder);
            return startOnDisk(command.arguments + QStringList { project }, folder, userOf(QStringLiteral("run-%1").arg(n)),
                { { QStringLiteral("FAIL_CALL"), QStringLiteral("read") }, { QStringLiteral("FAIL_AT"), QString::number(points[n].first) },
                    { QStringLiteral("FAIL_COUNT"), QString::number(points[n].second) },
                    { QStringLiteral("FAIL_LOG"), folder + QStringLiteral(".log") } });
        };
        const auto check = [&](int n, const CommandLineResult& run) {
            const QString folder = QDir(work.path()).filePath(QStringLiteral("%1-%2").arg(QLatin1String(command.what)).arg(n));
            SCOPED_TRACE(QStringLiteral("read %1 (%2 in the logged run) fails%3")
                             .arg(points[n].first)
                             .arg(reads.value(points[n].first - 1))
                             .arg(points[n].second == 0 ? QStringLiteral(", and every one after it")
                                                        : QStringLiteral(", once"))
                             .toStdString());
            if (run.exitCode == 0) {
                // What was lost was read again, or was not needed: the run did what a sound one does (the per-user
                // files of a first open hold objects of their own, made anew by each run).
                const auto shared = [](QMap<QString, QByteArray> state) {
                    for (auto it = state.begin(); it != state.end();)
                        it = it.key().startsWith(QLatin1String(".user/")) ? state.erase(it) : std::next(it);
                    return state;
                };
                const QMap<QString, QByteArray> banks = banksOf(folder);
                QStringList differing;
                for (auto it = cleanBanks.cbegin(); it != cleanBanks.cend(); ++it) {
                    if (banks.value(it.key()) != it.value())
                        differing.append(it.key());
                }
                EXPECT_EQ(banks.keys(), cleanBanks.keys());
                EXPECT_TRUE(differing.isEmpty()) << "banks of other contents under success: "
                                                 << differing.join(QLatin1Char(' ')).toStdString() << "\n"
                                                 << readCalls(folder + QStringLiteral(".log")).value(QStringLiteral("failed read")).join(QLatin1Char(' ')).toStdString()
                                                 << "\n" << run.out.toStdString();
                EXPECT_TRUE(shared(projectState(folder)) == shared(after)) << run.out.toStdString();
                return;
            }
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
            // A file whose read failed is named with the reason, on one line (the threads of a build read in an
            // order of their own: which file's read failed is the run's log to tell).
            const QStringList failed = readCalls(folder + QStringLiteral(".log")).value(QStringLiteral("failed read"));
            const QStringList lines = run.out.split(QLatin1Char('\n'));
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
                // A file read with no name left (a temporary one, unlinked as it was made) is named as it was made.
                return line.contains(reason) && std::any_of(failed.cbegin(), failed.cend(), [&](const QString& file) {
                    return line.contains(QDir::toNativeSeparators(file)) || file.endsWith(QLatin1String(" (deleted)"));
                });
            })) << failed.join(QLatin1Char(' ')).toStdString() << "\n" << run.out.toStdString();
            // And none is told with another cause (a damaged file, the engine's bare "Error loading file").
            for (const QString& line : lines) {
                for (const QString& file : failed) {
                    EXPECT_TRUE(!line.contains(QDir::toNativeSeparators(file) + QLatin1Char(' ')) || line.contains(reason))
                        << line.toStdString();
                }
            }
            EXPECT_FALSE(run.out.contains(QStringLiteral("successfully"))) << run.out.toStdString();
            EXPECT_FALSE(run.out.contains(QStringLiteral("saved: true"))) << run.out.toStdString();
            expectBeforeOrAfter(folder, userOf(QStringLiteral("run-%1").arg(n)), before, after, false);
        };
        runEach(points.size(), start, check);
        QDir(clean).removeRecursively();
    }
}
