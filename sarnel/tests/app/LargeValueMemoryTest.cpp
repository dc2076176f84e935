// Command-line runs on a copy of the example one of whose event files carries a text value of 64 MB:
// the run's peak resident memory beyond that of the same run on the example stays a small multiple of
// the file's size. The tool runs as the child of a small launcher, which reports the peak the system
// gives for it when it is reaped.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char PEAK_MEMORY_LAUNCHER[];
}

namespace {

struct MeasuredRun
{
    int exitCode = -1;
    // The child's peak resident set in KiB.
    long peakKiB = 0;
    QString out;
};

// Runs the tool with its output in `outFile`, killed with its launcher when it has not ended within
// two minutes.
MeasuredRun runMeasured(const QStringList& arguments, const QString& userData, const QString& runtime,
    const QString& outFile)
{
    MeasuredRun run;
    const QString peakFile = outFile + QStringLiteral(".peak");
    std::vector<QByteArray> texts;
    texts.push_back(QByteArray(zevo_test_paths::PEAK_MEMORY_LAUNCHER));
    texts.push_back(peakFile.toLocal8Bit());
    texts.push_back(QByteArray(zevo_test_paths::ZEVOSARNEL_CLI_PATH));
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    for (const QString& variable : commandLineToolEnvironment(userData, runtime).toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outPath = outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A group of their own, so that a kill reaches the tool too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        ADD_FAILURE() << "the tool does not start: " << spawned;
        return run;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, std::chrono::minutes(2), [&] { return done; })) {
            killed = true;
            kill(-pid, SIGKILL);
        }
    });
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    EXPECT_FALSE(killed) << "the tool did not end within two minutes";
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile peak(peakFile);
    if (peak.open(QIODevice::ReadOnly))
        run.peakKiB = peak.readAll().trimmed().toLong();
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly))
        run.out = QString::fromUtf8(out.readAll());
    return run;
}

} // namespace

TEST(LargeValueMemoryTest, ATextValueOf64MegabytesTakesASmallMultipleOfItsFileToValidateOrBuild)
{
    const int valueBytes = 64 << 20;
    const struct
    {
        const char* option;
        // The most that the run may take beyond the example's run, in sizes of the file. A validation
        // opens the project a second time, as stored on disk, beside the copy the run opened: both
        // hold the value (as UTF-16 text, twice its bytes), and one decodes it while the other holds
        // it. A build holds it once and decodes it again when it completes the event.
        double files;
        const char* ends;
    } cases[] = {
        { "-diagnostic", 7.5, "Project validation completed successfully.\n" },
        { "-build", 3.4, "Build completed successfully.\n" },
    };
    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir plain;
    QTemporaryDir large;
    for (QTemporaryDir* folder : { &userData, &runtime, &plain, &large })
        ASSERT_TRUE(folder->isValid());
    QString error;
    for (QTemporaryDir* folder : { &plain, &large }) {
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder->path()));
        ASSERT_TRUE(placeExamplePlugins(folder->path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
    }
    // The note of an event: a text property written as one value element.
    const QString event = tree_cycles::namedObjectFile(large.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
    ASSERT_FALSE(event.isEmpty());
    qint64 fileBytes = 0;
    {
        QFile file(event);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const QByteArray name("<value>Beep</value>\n        </property>");
        const int at = text.indexOf(name);
        ASSERT_GE(at, 0);
        text.insert(at + name.size(),
            QByteArray("\n        <property name=\"note\">\n            <value>") + QByteArray(valueBytes, 'n')
                + QByteArray("</value>\n        </property>"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        fileBytes = text.size();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const QString option = QString::fromLatin1(c.option);
        const MeasuredRun base = runMeasured({ option, exampleProjectFile(plain.path()) }, userData.path(),
            runtime.path(), QDir(runtime.path()).filePath(QStringLiteral("plain.txt")));
        const MeasuredRun run = runMeasured({ option, exampleProjectFile(large.path()) }, userData.path(),
            runtime.path(), QDir(runtime.path()).filePath(QStringLiteral("large.txt")));
        ASSERT_EQ(base.exitCode, 0) << base.out.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith(QString::fromLatin1(c.ends))) << run.out.toStdString();
        ASSERT_GT(base.peakKiB, 0);
        const double beyond = double(run.peakKiB - base.peakKiB) * 1024.0 / double(fileBytes);
        EXPECT_LE(beyond, c.files) << "peak " << run.peakKiB << " KiB, the example's " << base.peakKiB
                                   << " KiB, the file " << fileBytes << " bytes";
        // The value was read: a run that skipped the file would take nothing for it.
        EXPECT_GE(beyond, 1.0) << "peak " << run.peakKiB << " KiB, the example's " << base.peakKiB << " KiB";
    }
}
