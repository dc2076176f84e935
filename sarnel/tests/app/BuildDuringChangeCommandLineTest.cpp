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
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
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

    std::unique_ptr<QProcess> start(const QStringList& arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(commandLineToolEnvironment(userData.path(), runtime.path()));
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

    CommandLineResult run(const QStringList& arguments) const { return finish(*start(arguments)); }

    QString writeScript(const QString& name, const QString& text) const
    {
        const QString path = QDir(work.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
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
    const int events = 500;
    const QString folder = QDir(work.path()).filePath(QStringLiteral("Project"));
    QString error;
    ASSERT_TRUE(writeLargeProject(folder, events, &error)) << error.toStdString();
    const QString project = largeProjectFile(folder);
    // The change: every event's input bus 3 dB quieter, which every bank holds.
    const QString edit = writeScript(QStringLiteral("edit.js"),
        QStringLiteral("var n = 0;\n"
                       "(function walk(f) {\n"
                       "    f.items.forEach(function (x) {\n"
                       "        if (x.isOfType('EventFolder')) walk(x);\n"
                       "        else if (x.isOfType('Event')) { x.mixerInput.volume = x.mixerInput.volume - 3; ++n; }\n"
                       "    });\n"
                       "})(sarnel.project.workspace.masterEventFolder);\n"
                       "console.log('edited ' + n);\n"
                       "console.log('saved: ' + sarnel.project.save());\n"));

    // The banks of each state, and the files of each.
    QElapsedTimer clock;
    clock.start();
    const CommandLineResult built = run({ QStringLiteral("-build"), project });
    const qint64 buildMs = clock.elapsed();
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString();
    const QMap<QString, QByteArray> oldBanks = banksOf(folder);
    const QMap<QString, QByteArray> oldState = projectFiles(folder);
    const CommandLineResult edited = run({ QStringLiteral("-script"), edit, project });
    ASSERT_TRUE(edited.out.contains(QStringLiteral("saved: true"))) << edited.out.toStdString();
    const QMap<QString, QByteArray> newState = projectFiles(folder);
    const CommandLineResult rebuilt = run({ QStringLiteral("-build"), project });
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.out.toStdString();
    const QMap<QString, QByteArray> newBanks = banksOf(folder);
    ASSERT_EQ(oldBanks.keys(), newBanks.keys());
    QStringList differing;
    for (auto it = oldBanks.cbegin(); it != oldBanks.cend(); ++it) {
        if (newBanks.value(it.key()) != it.value())
            differing.append(it.key());
    }
    ASSERT_GE(differing.size(), 2) << "the change changes too few banks to tell a mixed build";

    const struct
    {
        const char* what;
        bool checkout;
    } changes[] = { { "a script's save", false }, { "a checkout", true } };
    // Points spread over the build, from its start to past its end.
    const int points = 6;
    for (const auto& change : changes) {
        int mixed = 0;
        for (int point = 0; point < points; ++point) {
            const qint64 delayMs = buildMs * point / (points - 1);
            SCOPED_TRACE(QStringLiteral("%1 %2 ms into the build").arg(QLatin1String(change.what)).arg(delayMs).toStdString());
            checkOut(folder, oldState);
            ASSERT_EQ(projectFiles(folder), oldState);
            std::unique_ptr<QProcess> build = start({ QStringLiteral("-build"), project });
            ASSERT_TRUE(build->waitForStarted(30000));
            QThread::msleep(static_cast<unsigned long>(delayMs));
            if (change.checkout) {
                checkOut(folder, newState);
            } else {
                const CommandLineResult saved = run({ QStringLiteral("-script"), edit, project });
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
            } else {
                // A failure names the files of the project it could not build from one state.
                EXPECT_TRUE(result.out.contains(QDir::toNativeSeparators(folder))) << result.out.toStdString();
                EXPECT_FALSE(result.out.contains(QStringLiteral("Build completed successfully."))) << result.out.toStdString();
            }
        }
        EXPECT_EQ(mixed, 0) << change.what;
    }
}
