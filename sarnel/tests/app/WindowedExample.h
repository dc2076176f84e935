#pragma once

#include "AppController.h"
#include "ProjectTestSupport.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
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
