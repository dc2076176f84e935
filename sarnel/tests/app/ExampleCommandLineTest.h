#pragma once

// Command-line runs of the tool, each with the test's own per-user and runtime folders, on copies of the
// example project with its plug-in libraries in place (so that only what a test changes stops a build).
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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

    QTemporaryDir userData;
    QTemporaryDir runtime;
};
