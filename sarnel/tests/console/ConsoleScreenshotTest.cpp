// The console window's Validation tab over the bundled example project with two objects cut
// off from it, written to the build folder as a picture to look at.
#include "AppStyleProperties.h"
#include "ApplicationStyle.h"
#include "CommandLineRunner.h"
#include "ProjectTestSupport.h"

#include "Console/ConsoleView.h"
#include "Console/WarningsWidget.h"
#include "Entity.h"
#include "ManagedObjectPtr.h"
#include "Model.h"
#include "ProjectRecovery.h"
#include "SourceControl/SourceControlWidgets.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

TEST(ConsoleScreenshotTest, TheValidationTabOfTheExampleProject)
{
    // Both temporary folders are declared outside the inner block, so the view and the data set
    // are destroyed before the folders are deleted.
    QTemporaryDir userData;
    ASSERT_TRUE(userData.isValid());
    const QByteArray previous = qgetenv("LOCALAPPDATA");
    // The variable has to point at the temporary folder before the model is loaded and the
    // workspace opened, so that a path derived from it during the test does not lead into the real
    // user's data.
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    loadProjectModel();
    QTemporaryDir copy;
    // The workspace is opened on a copy, which leaves the bundled example as it was whatever the
    // test creates in it.
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), copy.path()));
    {
        WorkspaceDataSet dataSet(QDir(copy.path()).filePath(QStringLiteral("Example.kavro")), nullptr);
        Workspace* workspace = dataSet.workspace();
        ASSERT_NE(workspace, nullptr);
        // A bus routed nowhere, which recovery can connect, and an input bus without its event.
        Model* model = workspace->model();
        ManagedObjectPtr bus(model->entity(QStringLiteral("MixerGroup"))->createInstance(QUuid::createUuid()));
        bus->setPropertyValue("name", QStringLiteral("Ambience <Night>"));
        ManagedObjectPtr input(model->entity(QStringLiteral("MixerInput"))->createInstance(QUuid::createUuid()));
        // Neither object is given an owner, and that alone makes them invalid. This is checked
        // first, because a missing row would otherwise say nothing about the view.
        ASSERT_TRUE(isInvalidObject(bus.data()) && isInvalidObject(input.data()));

        ConsoleView view(&dataSet);
        view.resize(820, 640);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        WorkspaceWindowEventRequest request;
        request.arguments.insert(QStringLiteral("selectValidationTab"), true);
        ASSERT_TRUE(view.handleRequest(request));
        // The refresh is asked for explicitly, and pending events are run before the text is read
        // and the picture taken.
        view.warnings()->refresh();
        QCoreApplication::processEvents();

        const QString shown = view.warnings()->issueView()->toPlainText();
        // The angle brackets have to come back literally: inserted as markup, "<Night>" would be
        // taken for a tag and vanish from the plain text.
        EXPECT_TRUE(shown.contains(QStringLiteral("[\"Ambience <Night>\"] [recover] [discard]"))) << shown.toStdString();
        // The input was given no name, so its row is recognised by its id.
        EXPECT_TRUE(shown.contains(QStringLiteral("MixerInput - ") + input->id().toString())) << shown.toStdString();
        const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/console_validation.png");
        // The picture is compared with nothing; the expectation fails only when it cannot be
        // written.
        EXPECT_TRUE(view.grab().save(path)) << path.toStdString();
    }
    qputenv("LOCALAPPDATA", previous);
}

} // namespace
