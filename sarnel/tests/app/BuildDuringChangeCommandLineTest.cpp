// Command-line builds of a generated project while the project changes under them: a script's save of another
// run, or a checkout that rewrites its object files one by one. Each build ends with the banks of the project
// before the change, or with those after it, or it fails naming the files that changed; never with banks of
// both states under success.
#include "CommandLineRunner.h"
#include "LargeProject.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <memory>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char FULL_DISK_SHIM[];
}

namespace build_during_change {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of a project that a change of it touches (all but its builds, caches and staging), by relative path.
QMap<QString, QByteArray> projectFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        if (relative.startsWith(QLatin1String("Build/")) || relative.startsWith(QLatin1String(".cache/"))
            || relative.startsWith(QLatin1String(".unsaved/")) || relative.startsWith(QLatin1String(".restore/"))
            || relative == QLatin1String(".save.lock"))
            continue;
        files.insert(relative, contentOf(it.filePath()));
    }
    return files;
}

// Makes the project's files those of `state`, file by file in path order as a checkout does: a file that goes is
// removed, one that changes is removed and written anew.
void checkOut(const QString& folder, const QMap<QString, QByteArray>& state)
{
    const QMap<QString, QByteArray> now = projectFiles(folder);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!state.contains(it.key()))
            QFile::remove(QDir(folder).filePath(it.key()));
    }
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (now.value(it.key()) == it.value() && now.contains(it.key()))
            continue;
        const QString path = QDir(folder).filePath(it.key());
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

// A copy of an event's object file as another event of the same folder and banks: every object the file holds
// gets a new id, and the event another name. Returns the copy's file name.
QString copiedEventFile(const QByteArray& file, QByteArray* copy)
{
    QString text = QString::fromUtf8(file);
    QString eventId;
    const QRegularExpression object(QStringLiteral("<object class=\"([A-Za-z]+)\" id=\"(\\{[0-9a-f-]+\\})\""));
    for (auto match = object.globalMatch(QString::fromUtf8(file)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString id = QUuid::createUuid().toString();
        if (found.captured(1) == QLatin1String("Event"))
            eventId = id;
        text.replace(found.captured(2), id);
    }
    const QRegularExpression name(QStringLiteral("(<property name=\"name\">\\s*<value>)([^<]*)(</value>)"));
    const QRegularExpressionMatch named = name.match(text);
    if (named.hasMatch())
        text.replace(named.capturedStart(2), named.capturedLength(2), named.captured(2) + QStringLiteral(" copy"));
    *copy = text.toUtf8();
    return eventId + QStringLiteral(".xml");
}

// The relative paths of the files that differ between two states (in one only, or with other contents).
QStringList differingFiles(const QMap<QString, QByteArray>& one, const QMap<QString, QByteArray>& other)
{
    QStringList paths;
    for (auto it = one.cbegin(); it != one.cend(); ++it) {
        if (!other.contains(it.key()) || other.value(it.key()) != it.value())
            paths.append(it.key());
    }
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        if (!one.contains(it.key()))
            paths.append(it.key());
    }
    return paths;
}

// The lines of a log of the opens the disk library counted, "<n>\t<path>", as paths by their number.
QStringList openedPaths(const QString& log)
{
    QStringList paths;
    for (const QString& line : QString::fromUtf8(contentOf(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths.append(line.section(QLatin1Char('\t'), 1));
    return paths;
}

// The bank files of a build by name.
QMap<QString, QByteArray> banksOf(const QString& folder)
{
    QMap<QString, QByteArray> banks;
    const QDir built(QDir(folder).filePath(QStringLiteral("Build/Desktop")));
    for (const QString& name : built.entryList({ QStringLiteral("*.bank") }, QDir::Files))
        banks.insert(name, contentOf(built.filePath(name)));
    return banks;
}

class BuildDuringChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && userData.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        loadProjectModel();
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments, const QMap<QString, QString>& more = {}) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = commandLineToolEnvironment(userData.path(), runtime.path());
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            environment.insert(it.key(), it.value());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(userData.path());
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

    CommandLineResult run(const QStringList& arguments, const QMap<QString, QString>& more = {}) const
    {
        return finish(*start(arguments, more));
    }

    QString writeScript(const QString& name, const QString& text) const
    {
        const QString path = QDir(work.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // A script that makes every event's input bus 3 dB quieter, which every bank holds, and saves.
    QString writeEditOfEveryEvent(bool sayCount) const
    {
        return writeScript(QStringLiteral("edit.js"),
            QStringLiteral("var n = 0;\n"
                           "(function walk(f) {\n"
                           "    f.items.forEach(function (x) {\n"
                           "        if (x.isOfType('EventFolder')) walk(x);\n"
                           "        else if (x.isOfType('Event')) {\n"
                           "            x.mixerInput.volume = x.mixerInput.volume - 3;\n"
                           "            ++n;\n"
                           "        }\n"
                           "    });\n"
                           "})(sarnel.project.workspace.masterEventFolder);\n")
                + (sayCount ? QStringLiteral("console.log('edited ' + n);\n") : QString())
                + QStringLiteral("console.log('saved: ' + sarnel.project.save());\n"));
    }

    // Builds of a project of `events` events overlapped by a script's save and by a checkout, each at `points`
    // points spread over the build (and, with `changeFirst`, over the change begun before the build): every build
    // ends with the banks of one state or fails naming the project's files. Returns the counts of each kind of end,
    // by change.
    QString overlapTrials(int events, int points, bool changeFirst)
    {
        const QString folder = QDir(work.path()).filePath(QStringLiteral("Project"));
        QString error;
        EXPECT_TRUE(writeLargeProject(folder, events, &error)) << error.toStdString();
        const QString project = largeProjectFile(folder);
        // The change: every event's input bus 3 dB quieter, which every bank holds.
        const QString edit = writeEditOfEveryEvent(true);

        // The banks of each state, and the files of each.
        QElapsedTimer clock;
        clock.start();
        const CommandLineResult built = run({ QStringLiteral("-build"), project });
        const qint64 buildMs = clock.elapsed();
        EXPECT_EQ(built.exitCode, 0) << built.out.toStdString();
        const QMap<QString, QByteArray> oldBanks = banksOf(folder);
        const QMap<QString, QByteArray> oldState = projectFiles(folder);
        clock.restart();
        const CommandLineResult edited = run({ QStringLiteral("-script"), edit, project });
        const qint64 saveMs = clock.elapsed();
        EXPECT_TRUE(edited.out.contains(QStringLiteral("saved: true"))) << edited.out.toStdString();
        const QMap<QString, QByteArray> newState = projectFiles(folder);
        const CommandLineResult rebuilt = run({ QStringLiteral("-build"), project });
        EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.out.toStdString();
        const QMap<QString, QByteArray> newBanks = banksOf(folder);
        EXPECT_EQ(oldBanks.keys(), newBanks.keys());
        QStringList differing;
        for (auto it = oldBanks.cbegin(); it != oldBanks.cend(); ++it) {
            if (newBanks.value(it.key()) != it.value())
                differing.append(it.key());
        }
        EXPECT_GE(differing.size(), 2) << "the change changes too few banks to tell a mixed build";
        if (::testing::Test::HasFailure())
            return QString();
        clock.restart();
        checkOut(folder, oldState);
        const qint64 checkoutMs = clock.elapsed();

        const struct
        {
            const char* what;
            bool checkout;
        } changes[] = { { "a script's save", false }, { "a checkout", true } };
        QString counts;
        for (const auto& change : changes) {
            int allOldRuns = 0;
            int allNewRuns = 0;
            int failedRuns = 0;
            int mixed = 0;
            // From the change begun that long before the build (its own run's length) to the build's end.
            const qint64 fromMs = changeFirst ? -(change.checkout ? checkoutMs : saveMs) : 0;
            for (int point = 0; point < points; ++point) {
                const qint64 delayMs = fromMs + (buildMs - fromMs) * point / (points - 1);
                SCOPED_TRACE(QStringLiteral("%1 %2 ms into the build").arg(QLatin1String(change.what)).arg(delayMs).toStdString());
                checkOut(folder, oldState);
                EXPECT_EQ(projectFiles(folder), oldState);
                std::unique_ptr<QProcess> build;
                std::unique_ptr<QProcess> save;
                QThread* checkout = nullptr;
                const auto startBuild = [&] {
                    build = start({ QStringLiteral("-build"), project });
                    EXPECT_TRUE(build->waitForStarted(30000));
                };
                const auto startChange = [&] {
                    if (change.checkout) {
                        checkout = QThread::create([&] { checkOut(folder, newState); });
                        checkout->start();
                    } else {
                        save = start({ QStringLiteral("-script"), edit, project });
                        EXPECT_TRUE(save->waitForStarted(30000));
                    }
                };
                if (delayMs >= 0) {
                    startBuild();
                    QThread::msleep(static_cast<unsigned long>(delayMs));
                    startChange();
                } else {
                    startChange();
                    QThread::msleep(static_cast<unsigned long>(-delayMs));
                    startBuild();
                }
                if (checkout) {
                    EXPECT_TRUE(checkout->wait(120000));
                    delete checkout;
                } else {
                    const CommandLineResult saved = finish(*save);
                    EXPECT_TRUE(saved.out.contains(QStringLiteral("saved: true"))) << saved.out.toStdString();
                }
                const CommandLineResult result = finish(*build);
                const QMap<QString, QByteArray> banks = banksOf(folder);
                bool allOld = true;
                bool allNew = true;
                for (auto it = oldBanks.cbegin(); it != oldBanks.cend(); ++it) {
                    allOld = allOld && banks.value(it.key()) == it.value();
                    allNew = allNew && banks.value(it.key()) == newBanks.value(it.key());
                }
                if (result.exitCode == 0) {
                    EXPECT_TRUE(allOld || allNew) << "banks of two states under success:\n" << result.out.toStdString();
                    mixed += allOld || allNew ? 0 : 1;
                    allOldRuns += allOld ? 1 : 0;
                    allNewRuns += allNew && !allOld ? 1 : 0;
                } else {
                    // A failure names the files of the project it could not build from one state.
                    ++failedRuns;
                    EXPECT_TRUE(result.out.contains(QDir::toNativeSeparators(folder))) << result.out.toStdString();
                    EXPECT_FALSE(result.out.contains(QStringLiteral("Build completed successfully."))) << result.out.toStdString();
                }
            }
            EXPECT_EQ(mixed, 0) << change.what;
            counts += QStringLiteral("%1: %2 all old, %3 all new, %4 failed naming the files, %5 mixed under success; ")
                          .arg(QLatin1String(change.what))
                          .arg(allOldRuns)
                          .arg(allNewRuns)
                          .arg(failedRuns)
                          .arg(mixed);
        }
        return counts + QStringLiteral("build %1 ms, save %2 ms, checkout %3 ms").arg(buildMs).arg(saveMs).arg(checkoutMs);
    }

    QTemporaryDir work;
    QTemporaryDir userData;
    QTemporaryDir runtime;
};

} // namespace build_during_change

using namespace build_during_change;

// A build overlapped by a change at points spread over its run, for a script's save and a checkout alike.
TEST_F(BuildDuringChangeTest, ABuildOverlappedByAChangeBuildsOneStateOrFailsNamingTheFiles)
{
    // Two banks of 250 events each, and the master bank.
    overlapTrials(500, 6, false);
}

// The same of the large project, 30 builds overlapped by each change, either begun first: set ZEVO_LARGE_OVERLAPS to
// run it (some ten minutes); the counts of each kind of end go to the test's record.
TEST_F(BuildDuringChangeTest, ThirtyBuildsOfTheLargeProjectEachOverlappedByAChangeBuildOneStateOrFailNamingTheFiles)
{
    if (qEnvironmentVariableIsEmpty("ZEVO_LARGE_OVERLAPS"))
        GTEST_SKIP() << "set ZEVO_LARGE_OVERLAPS=1 to run";
    const QString counts = overlapTrials(4000, 30, true);
    RecordProperty("counts", counts.toStdString());
    std::printf("%s\n", qPrintable(counts));
}

// A checkout that lands at one point of the open: before or after each listing of the folder of the file it adds or
// removes, and each read of that file, and at the open's first and last step. The file it adds is not in the
// folder when the open lists it, the one it removes may already be read; with it, every other event is edited.
// The build ends with the banks of the project before the checkout or after it, or fails naming a file it
// changed.
TEST_F(BuildDuringChangeTest, ACheckoutAtAnyPointOfTheOpenBuildsOneStateOrFailsNamingTheFiles)
{
    const QString folder = QDir(work.path()).filePath(QStringLiteral("Project"));
    QString error;
    ASSERT_TRUE(writeLargeProject(folder, 6, &error)) << error.toStdString();
    const QString project = largeProjectFile(folder);
    const QString metadata = QDir(folder).filePath(QStringLiteral("Metadata"));
    const QString events = QDir(metadata).filePath(QStringLiteral("Event"));
    const QString edit = writeEditOfEveryEvent(false);

    // The open of the project as it is, step by step (encoded already, as at every trial), and the banks built of it.
    const CommandLineResult encoded = run({ QStringLiteral("-build"), project });
    ASSERT_EQ(encoded.exitCode, 0) << encoded.out.toStdString();
    const QString log = QDir(work.path()).filePath(QStringLiteral("opens.log"));
    const QMap<QString, QString> counted { { QStringLiteral("LD_PRELOAD"), QString::fromUtf8(zevo_test_paths::FULL_DISK_SHIM) },
        { QStringLiteral("ZEVO_FULL_DISK_DIR"), metadata }, { QStringLiteral("ZEVO_CHANGE_LOG"), log } };
    const CommandLineResult built = run({ QStringLiteral("-build"), project }, counted);
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString();
    const QMap<QString, QByteArray> oldState = projectFiles(folder);
    const QMap<QString, QByteArray> oldBanks = banksOf(folder);
    const QStringList opened = openedPaths(log);
    QStringList eventFiles;
    for (const QString& path : opened) {
        if (QFileInfo(path).absolutePath() == events && !eventFiles.contains(path))
            eventFiles.append(path);
    }
    ASSERT_GE(eventFiles.size(), 2) << "the open read too few event files";
    const CommandLineResult edited = run({ QStringLiteral("-script"), edit, project });
    ASSERT_TRUE(edited.out.contains(QStringLiteral("saved: true"))) << edited.out.toStdString();
    const QMap<QString, QByteArray> editedState = projectFiles(folder);

    // Each checkout: the edit and one event file more or less, of the event read first or last.
    struct Checkout
    {
        QString what;
        QString file;
        QMap<QString, QByteArray> state;
        QMap<QString, QByteArray> banks;
    };
    QList<Checkout> checkouts;
    const QDir base(folder);
    for (const QString& event : { eventFiles.first(), eventFiles.last() }) {
        const QString relative = base.relativeFilePath(event);
        Checkout added { QStringLiteral("an event file added beside %1").arg(relative), QString(), editedState, {} };
        QByteArray copy;
        const QString name = copiedEventFile(editedState.value(relative), &copy);
        added.file = QDir(events).filePath(name);
        added.state.insert(base.relativeFilePath(added.file), copy);
        checkouts.append(added);
        Checkout removed { QStringLiteral("%1 removed").arg(relative), event, editedState, {} };
        removed.state.remove(relative);
        checkouts.append(removed);
    }
    for (Checkout& checkout : checkouts) {
        checkOut(folder, checkout.state);
        const CommandLineResult result = run({ QStringLiteral("-build"), project });
        ASSERT_EQ(result.exitCode, 0) << checkout.what.toStdString() << "\n" << result.out.toStdString();
        checkout.banks = banksOf(folder);
        ASSERT_NE(checkout.banks, oldBanks) << checkout.what.toStdString();
    }

    int failed = 0;
    int trials = 0;
    for (int index = 0; index < checkouts.size(); ++index) {
        const Checkout& checkout = checkouts.at(index);
        // The checkout's own commands, file by file: what goes is removed, what changes is written anew.
        const QString stateFolder = QDir(work.path()).filePath(QStringLiteral("state-%1").arg(index));
        QString commands;
        const auto quoted = [](const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); };
        for (auto it = oldState.cbegin(); it != oldState.cend(); ++it) {
            if (!checkout.state.contains(it.key()))
                commands += QStringLiteral("rm -f %1\n").arg(quoted(base.filePath(it.key())));
        }
        for (auto it = checkout.state.cbegin(); it != checkout.state.cend(); ++it) {
            if (oldState.contains(it.key()) && oldState.value(it.key()) == it.value())
                continue;
            const QString source = QDir(stateFolder).filePath(it.key());
            QDir().mkpath(QFileInfo(source).absolutePath());
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
            commands += QStringLiteral("rm -f %1\ncp %2 %1\n").arg(quoted(base.filePath(it.key())), quoted(source));
        }
        const QString script = writeScript(QStringLiteral("checkout-%1.sh").arg(index), commands);
        // The points: the first and last step, and before and after each listing of the file's folder and each
        // read of it.
        QList<int> points { 1, int(opened.size()) };
        for (int n = 1; n <= opened.size(); ++n) {
            const QString& path = opened.at(n - 1);
            if (path == events || path == checkout.file)
                points << n << n + 1;
        }
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (int point : qAsConst(points)) {
            SCOPED_TRACE(QStringLiteral("%1 before step %2 of %3 (%4)")
                             .arg(checkout.what)
                             .arg(point)
                             .arg(opened.size())
                             .arg(point <= opened.size() ? opened.at(point - 1) : QStringLiteral("none"))
                             .toStdString());
            checkOut(folder, oldState);
            ASSERT_EQ(differingFiles(projectFiles(folder), oldState), QStringList());
            QMap<QString, QString> change = counted;
            change.remove(QStringLiteral("ZEVO_CHANGE_LOG"));
            change.insert(QStringLiteral("ZEVO_CHANGE_AT"), QString::number(point));
            change.insert(QStringLiteral("ZEVO_CHANGE_COMMAND"), QStringLiteral("/bin/sh ") + quoted(script));
            const CommandLineResult result = run({ QStringLiteral("-build"), project }, change);
            ++trials;
            const QMap<QString, QByteArray> banks = banksOf(folder);
            const QMap<QString, QByteArray> now = projectFiles(folder);
            if (differingFiles(now, oldState).isEmpty()) {
                // A run that ended before the point: nothing changed under it.
                EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
                EXPECT_TRUE(banks == oldBanks) << result.out.toStdString();
                continue;
            }
            EXPECT_EQ(differingFiles(now, checkout.state), QStringList()) << "the checkout landed in part";
            if (result.exitCode == 0) {
                EXPECT_TRUE(banks == oldBanks || banks == checkout.banks)
                    << "banks of neither state under success:\n" << result.out.toStdString();
            } else {
                ++failed;
                bool named = false;
                for (const QString& changed : differingFiles(oldState, checkout.state))
                    named = named || result.out.contains(QDir::toNativeSeparators(base.filePath(changed)));
                EXPECT_TRUE(named) << result.out.toStdString();
                EXPECT_FALSE(result.out.contains(QStringLiteral("Build completed successfully.")))
                    << result.out.toStdString();
            }
        }
    }
    // The points inside the open leave a build that read part of each state.
    EXPECT_GT(failed, 0) << trials << " trials";
}
