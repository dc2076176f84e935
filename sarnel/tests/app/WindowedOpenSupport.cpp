/*
 * Brings the windowed tool to a started state, then drives its File menu as a user would. Each
 * function stops at the first step that fails and returns the reason as an assertion result. The
 * two menu functions trigger an action, then keep events running until the expected state is
 * reached or a time limit passes.
 */
#include "WindowedOpenSupport.h"

#include "AppController.h"
#include "Application.h"
#include "CommandLine.h"
#include "ModalWatcher.h"
#include "ProjectTestSupport.h"
#include "WindowedStartUp.h"
#include "WorkspaceWindowController.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

::testing::AssertionResult startWindowedTool()
{
    Application* app = Application::instance();
    if (!app)
        return ::testing::AssertionFailure() << "no application";
    // Queued before exec() so that it fires inside the loop; an exit called ahead of exec() would
    // not end it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    if (!CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }))
        return ::testing::AssertionFailure() << "the command line does not parse";
    initializeWindowing(*app);
    loadProjectModel();
    app->setStarted(true);
    if (!AppController::instance()->windowControllers().isEmpty())
        return ::testing::AssertionFailure() << "a project is open before the test opens one";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult validateFromTheFileMenu(QWidget* window, TitledBoxLog& log, int boxes)
{
    QAction* validate = menuBarAction(window, QStringLiteral("File"), QStringLiteral("Validate Project..."));
    if (!validate)
        return ::testing::AssertionFailure() << "no File > Validate Project...";
    // Boxes of an earlier call must not count towards this one.
    log.boxes.clear();
    // Stays alive through the wait below, so boxes opened after trigger() returns are answered
    // too. A recovery box is dismissed unlogged and does not count.
    ModalWatcher watcher([&log](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->windowTitle() == QLatin1String("Project Recovery"))
            box->done(QMessageBox::Cancel);
        if (box && box->windowTitle() == QLatin1String("Project Validation")) {
            log.boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
            box->done(QMessageBox::Ok);
        }
    });
    validate->trigger();
    // With `boxes` 2, one logged box keeps the wait going; with 0 it ends at once.
    if (!QTest::qWaitFor([&] { return log.boxes.size() >= boxes; }, 30000))
        return ::testing::AssertionFailure() << "the validation showed " << log.boxes.size() << " of " << boxes
                                             << " boxes: " << log.boxes.join(QLatin1Char('\n')).toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult exitFromTheFileMenu(QPointer<WorkspaceWindowController> controller)
{
    QAction* exit = controller ? menuBarAction(controller->windows().value(0), QStringLiteral("File"), QStringLiteral("Exit"))
                               : nullptr;
    if (!exit)
        return ::testing::AssertionFailure() << "no File > Exit";
    exit->trigger();
    AppController* tool = AppController::instance();
    // Kept rather than returned at once, so the controller is deleted even after a timeout.
    const bool closed = QTest::qWaitFor([&] { return tool->windowControllers().isEmpty(); }, 10000);
    // The QPointer is null if the close already destroyed the controller, and deleting null does
    // nothing.
    delete controller.data();
    // Carries out pending deleteLater() calls now, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!closed)
        return ::testing::AssertionFailure() << "the project stayed open";
    return ::testing::AssertionSuccess();
}
