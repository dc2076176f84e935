#pragma once

#include "AppController.h"
#include "CommandLine.h"
#include "ProjectTestSupport.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

// A copy of the example (its plug-ins placed) in `folder`, opened in the windowed tool with its first window
// shown; null, with a failure added, when any of it did not happen.
inline QPointer<WorkspaceWindowController> openWindowedExample(const QString& folder)
{
    QString error;
    if (!QDir().mkpath(folder) || !copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder)
        || !placeExamplePlugins(folder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error)) {
        ADD_FAILURE() << "the example was not copied to " << folder.toStdString() << ": " << error.toStdString();
        return nullptr;
    }
    QPointer<WorkspaceWindowController> controller =
        AppController::instance()->openWorkspaceFile(exampleProjectFile(folder), true);
    WorkspaceWindow* window = controller ? controller->windows().value(0) : nullptr;
    if (!window) {
        ADD_FAILURE() << "the example opened no window";
        return nullptr;
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        ADD_FAILURE() << "the example's window was never shown";
        return nullptr;
    }
    return controller;
}

// The windowed tool's start for a test: a temporary folder for its projects, a per-user folder of its own and
// the windowed tool's command line.
class WindowedToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
        loadProjectModel();
    }
    QString inWork(const QString& name) const { return QDir(work.path()).filePath(name); }

    QTemporaryDir work;
    QTemporaryDir userData;
};
