#pragma once

// Command-line runs of the tool, each with the test's own per-user and runtime folders, on copies of the
// example project with its plug-in libraries in place (so that only what a test changes stops a build).
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

class ExampleCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    // A copy of the example in the folder, with its plug-in libraries; the copy's project file.
    QString copyExample(const QString& into) const
    {
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), into));
        QString error;
        EXPECT_TRUE(placeExamplePlugins(into, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        return exampleProjectFile(into);
    }
    QString copyExample(const QTemporaryDir& into) const { return copyExample(into.path()); }

    CommandLineResult runCli(const QStringList& arguments) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), arguments);
    }

    // Runs the tool once for each argument list, `parallel` at a time, each in a per-user folder of its own;
    // each run is bounded in wall time.
    std::vector<CommandLineResult> runAllCli(const std::vector<QStringList>& runs, int parallel) const
    {
        std::vector<CommandLineResult> results(runs.size());
        std::vector<std::unique_ptr<QProcess>> processes(runs.size());
        std::vector<std::unique_ptr<QTemporaryDir>> folders(runs.size());
        std::vector<QElapsedTimer> started(runs.size());
        size_t next = 0;
        size_t done = 0;
        std::vector<size_t> running;
        while (done < runs.size()) {
            while (int(running.size()) < parallel && next < runs.size()) {
                folders[next] = std::make_unique<QTemporaryDir>();
                processes[next] = std::make_unique<QProcess>();
                processes[next]->setProcessEnvironment(commandLineToolEnvironment(folders[next]->path(), runtime.path()));
                processes[next]->setWorkingDirectory(folders[next]->path());
                processes[next]->start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), runs[next]);
                started[next].start();
                running.push_back(next++);
            }
            for (auto it = running.begin(); it != running.end();) {
                QProcess& process = *processes[*it];
                if (!process.waitForFinished(20) && process.state() != QProcess::NotRunning) {
                    if (started[*it].elapsed() < 60000) {
                        ++it;
                        continue;
                    }
                    process.kill();
                    process.waitForFinished();
                    ADD_FAILURE() << "timed out: " << runs[*it].join(QLatin1Char(' ')).toStdString();
                }
                results[*it].exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
                results[*it].out = QString::fromUtf8(process.readAllStandardOutput());
                results[*it].err = QString::fromUtf8(process.readAllStandardError());
                processes[*it].reset();
                ++done;
                it = running.erase(it);
            }
        }
        return results;
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
};
