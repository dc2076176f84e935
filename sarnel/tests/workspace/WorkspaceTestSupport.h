#pragma once

#include "AnsweringInterceptor.h"
#include "MessageBoxInterceptor.h"
#include "ModalWatcher.h"
#include "UndoMacroScope.h"
#include "ToolSettingsTestSupport.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"
#include "copy_folder.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>

// Projects opened in their own window controllers, with the tool settings in a temporary
// per-user folder; whatever a test leaves open is closed at its end.
class WorkspaceWindowTest : public ToolSettingsTest
{
protected:
    void TearDown() override
    {
        for (const QPointer<WorkspaceWindowController>& controller : qAsConst(controllers))
            delete controller.data();
        controllers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ToolSettingsTest::TearDown();
    }

    // A new, unsaved project with its first event editor window.
    WorkspaceWindowController* openProject(const QString& name = QStringLiteral("Untitled"))
    {
        auto* dataSet = new WorkspaceDataSet(nullptr);
        if (dataSet->workspace())
            dataSet->workspace()->setUntitledName(name);
        return adopt(dataSet);
    }

    // Lets the project go now, with its windows, sound system and engine (unsaved changes discarded, as at the
    // test's end): a test that opens many keeps within the engine's count of systems.
    void release(WorkspaceWindowController* controller)
    {
        controllers.removeAll(controller);
        delete controller;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A controller for a data set opened elsewhere (the controller owns it).
    WorkspaceWindowController* adopt(WorkspaceDataSet* dataSet)
    {
        auto* controller = new WorkspaceWindowController(dataSet);
        controllers.append(controller);
        return controller;
    }

    // A new project saved as `relativePath` below the test's folder, then opened with its windows; null
    // when it could not be saved.
    WorkspaceWindowController* openSaved(const QString& relativePath)
    {
        const QString path = QDir(folder.path()).filePath(relativePath);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return nullptr;
        {
            WorkspaceDataSet created;
            if (!created.saveAs(path))
                return nullptr;
        }
        return adopt(new WorkspaceDataSet(path, nullptr));
    }

    // The project's one window, shown and active; null when it is not so.
    static WorkspaceWindow* shownOnlyWindow(WorkspaceWindowController* project)
    {
        if (!project || project->windows().size() != 1)
            return nullptr;
        WorkspaceWindow* window = project->windows().first();
        window->show();
        return activate(window) ? window : nullptr;
    }

    static bool activate(QWidget* window)
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    static void send(WorkspaceWindowController* controller, int request, int windowType, const QVariantMap& arguments = {})
    {
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(controller->workspace()), request, windowType, arguments);
    }

    // Copies the folder's files into the target folder, keeping their relative paths.
    static bool copyFolder(const QString& from, const QString& to) { return ZevoTest::copyFolder(from, to); }

    // Processes the posted events until the condition holds or a second has passed.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, 1000);
    }

    // The top-level menu of the window's menu bar with that title (its access key's mark left
    // out), or null.
    static QMenu* menuOf(QWidget* window, const QString& title)
    {
        auto* main = qobject_cast<QMainWindow*>(window);
        for (QAction* action : main ? main->menuBar()->actions() : QList<QAction*>()) {
            if (action->menu() && QString(action->text()).remove(QLatin1Char('&')) == title)
                return action->menu();
        }
        return nullptr;
    }

    // The visible action of the menu with that text (mnemonics removed), or null.
    static QAction* actionOf(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->isVisible() && QString(action->text()).remove(QLatin1Char('&')) == text)
                return action;
        }
        return nullptr;
    }

    // One undoable edit of the project: its master event folder renamed.
    static void edit(WorkspaceWindowController* controller, const QString& name)
    {
        UndoMacroScope scope(QStringLiteral("Rename Folder"));
        controller->workspace()->masterEventFolder()->setPropertyValue("name", name);
    }

    QList<QPointer<WorkspaceWindowController>> controllers;
    QTemporaryDir folder;
};
