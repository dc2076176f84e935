// The project validator walks every object file of a project on its own thread, reporting its
// progress, and fails with one error naming the files that hold invalid objects.
#include "BuildTestProject.h"
#include "ProjectTestSupport.h"
#include "../persistence/PersistenceTestSupport.h"
#include "AppController.h"
#include "Console/WarningsWidget.h"
#include "ModalWatcher.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"
#include "ProjectValidator.h"

#include <gtest/gtest.h>

#include "QueuedSignalLog.h"
#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>

namespace {

// Long enough for slow builds (sanitizers); a wait ends as soon as its signal arrives.
constexpr int SignalTimeoutMs = 120000;

class ProjectValidatorTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildTestProject made;
        ASSERT_NE(made.addEvent(QStringLiteral("Music"), QStringLiteral("Theme")), nullptr);
        ASSERT_TRUE(made.dataSet->saveAs(projectFile()));
    }
};

} // namespace

TEST_F(ProjectValidatorTest, AValidProjectIsCheckedFileByFileAndPasses)
{
    WorkspaceDataSet dataSet(projectFile(), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    const int files = dataSet.workspace()->dataSetRegistry()->fileMappers().size();
    ASSERT_GT(files, 0);

    ProjectValidator validator(dataSet.workspace());
    QueuedSignalLog range(&validator, &ProjectValidator::progressRangeChanged);
    QueuedSignalLog values(&validator, &ProjectValidator::progressValueChanged);
    QueuedSignalLog statuses(&validator, &ProjectValidator::statusChanged);
    QueuedSignalLog errors(&validator, &ProjectValidator::error);
    QueuedSignalLog finished(&validator, &ProjectValidator::finished);
    validator.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_TRUE(validator.result());
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range.at(0), (QList<QVariant>{ 0, files }));
    ASSERT_EQ(values.count(), files);
    EXPECT_EQ(values.last().at(0).toInt(), files - 1);
    ASSERT_FALSE(statuses.isEmpty());
    // Each status names the file it checks, relative to the project folder: no two say the same.
    QSet<QString> named;
    QSet<QString> texts;
    for (ManagedObjectFileMapper* mapper : dataSet.workspace()->dataSetRegistry()->fileMappers())
        named.insert(QStringLiteral("\"%1\" for errors...").arg(mapper->relativePath()));
    for (const QVariantList& status : statuses.calls()) {
        const QString text = status.at(0).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Checking ")) && text.endsWith(QStringLiteral(" for errors...")))
            << text.toStdString();
        EXPECT_TRUE(std::any_of(named.cbegin(), named.cend(), [&](const QString& end) { return text.endsWith(end); }))
            << "names no file of the project: " << text.toStdString();
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), statuses.count());
}

TEST_F(ProjectValidatorTest, WithoutAProjectTheRunEndsAtOnceWithoutAMessage)
{
    ProjectValidator validator(nullptr);
    QueuedSignalLog errors(&validator, &ProjectValidator::error);
    QueuedSignalLog finished(&validator, &ProjectValidator::finished);
    validator.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_FALSE(validator.result());
    EXPECT_EQ(errors.count(), 0);

    ProjectValidatorCommandLine commandLine(nullptr);
    EXPECT_FALSE(commandLine.validate());
}

TEST_F(ProjectValidatorTest, TheCommandLineSinkWaitsForTheRunAndReturnsItsResult)
{
    WorkspaceDataSet dataSet(projectFile(), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    ProjectValidatorCommandLine commandLine(dataSet.workspace());
    EXPECT_TRUE(commandLine.validate());
}

namespace {

// The files whose objects are loaded (not skeletons).
QSet<QString> loadedFiles(const ManagedObjectDataSetRegistry* registry)
{
    QSet<QString> loaded;
    for (const ManagedObjectFileMapper* mapper : registry->fileMappers()) {
        const ManagedObject* root = mapper->topLevelObject();
        if (root && (root->state() == ManagedObject::Inserted || root->state() == ManagedObject::Removed))
            loaded.insert(mapper->relativePath());
    }
    return loaded;
}

} // namespace

TEST_F(ProjectValidatorTest, CheckedFilesAreHandedBackUnloadedExceptThoseHoldingInvalidObjects)
{
    // More event files than are checked between two hand-overs.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QString project = QDir(own.path()).filePath(QStringLiteral("Many.kavro"));
    {
        BuildTestProject made;
        for (int i = 0; i < 150; ++i)
            ASSERT_NE(made.addEvent(QStringLiteral("Folder %1").arg(i % 3), QStringLiteral("Event %1").arg(i)), nullptr);
        ASSERT_TRUE(made.dataSet->saveAs(project));
    }
    // One event file names a folder that does not exist: its event is invalid.
    const QDir events(QDir(own.path()).filePath(QStringLiteral("Metadata/Event")));
    const QStringList eventFiles = events.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(eventFiles.size(), 150);
    const QString broken = QStringLiteral("Metadata/Event/") + eventFiles.at(eventFiles.size() / 2);
    {
        QFile file(QDir(own.path()).filePath(broken));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QString before = text;
        text.replace(QRegularExpression(QStringLiteral("(<relationship name=\"folder\">\\s*<destination>)\\{[^}]*\\}")),
            QStringLiteral("\\1{00000000-0000-0000-0000-00000000dead}"));
        ASSERT_NE(text, before);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    WorkspaceDataSet dataSet(project, nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    ManagedObjectDataSetRegistry* registry = dataSet.workspace()->dataSetRegistry();
    const QSet<QString> loadedBefore = loadedFiles(registry);
    ASSERT_FALSE(loadedBefore.contains(broken)) << "event files are read when first needed";

    ProjectValidator validator(dataSet.workspace());
    QueuedSignalLog errors(&validator, &ProjectValidator::error);
    QueuedSignalLog finished(&validator, &ProjectValidator::finished);
    validator.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_FALSE(validator.result());
    // The invalid event, then the folder it names that no file of the project holds.
    ASSERT_EQ(errors.count(), 2);
    const QString error = errors.at(0).at(0).toString();
    // Named with its file and the required relationship that keeps it out of the project.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^The following objects contains invalid components:\nEvent Event \\d+ "
                                                  "\\(Metadata/Event/\\{[^}]*\\}\\.xml\\): the Event \"Event \\d+\" \\{[^}]*\\}: "
                                                  "its required \"folder\" names the object "
                                                  "\\{00000000-0000-0000-0000-00000000dead\\}, which is not part of the project$"))
                    .match(error)
                    .hasMatch())
        << error.toStdString();
    const QString missing = errors.at(1).at(0).toString();
    EXPECT_TRUE(missing.startsWith(QStringLiteral("The project is incomplete"))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("(refers to the object {00000000-0000-0000-0000-00000000dead}, which is in "
                                                "no object file of the project)")))
        << missing.toStdString();
    EXPECT_EQ(loadedFiles(registry), loadedBefore + QSet<QString>{ broken });
}

namespace {

// Each file's root object as it stands: load state, set property values, and the ids of its
// relationships' destinations in order.
QMap<QString, QStringList> rootObjects(const ManagedObjectDataSetRegistry* registry)
{
    QMap<QString, QStringList> roots;
    for (const ManagedObjectFileMapper* mapper : registry->fileMappers()) {
        const ManagedObject* root = mapper->rootObject();
        if (!root)
            continue;
        QStringList& lines = roots[mapper->relativePath()];
        lines.append(QString::number(int(root->state())));
        for (const ManagedProperty* property : root->properties()) {
            if (property->isSet())
                lines.append(property->description()->name + QLatin1Char('=') + property->value().toString());
        }
        for (ManagedRelationship* relationship : root->relationships()) {
            QStringList ids;
            for (const ManagedObject* destination : relationship->destinations(false))
                ids.append(destination->id().toString());
            lines.append(QString::fromLatin1(relationship->name()) + QLatin1Char(':') + ids.join(QLatin1Char(',')));
        }
    }
    return roots;
}

} // namespace

TEST_F(ProjectValidatorTest, HandingCheckedFilesBackLeavesEveryFileUnmodifiedAndEveryRootAsOpened)
{
    // Events in folders and in a bank: handing them back takes them out of both and puts them
    // in again, which edits neither file and leaves each skeleton, folder and bank as the open
    // left it.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QString project = QDir(own.path()).filePath(QStringLiteral("Banked.kavro"));
    {
        BuildTestProject made;
        Bank* bank = made.addBank(QStringLiteral("Level"));
        ASSERT_NE(bank, nullptr);
        for (int i = 0; i < 70; ++i) {
            Event* event = made.addEvent(QStringLiteral("Folder %1").arg(i % 2), QStringLiteral("Event %1").arg(i));
            ASSERT_NE(event, nullptr);
            bank->addEvent(event);
        }
        ASSERT_TRUE(made.dataSet->saveAs(project));
    }
    WorkspaceDataSet dataSet(project, nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    ManagedObjectDataSetRegistry* registry = dataSet.workspace()->dataSetRegistry();
    const auto modified = [&] {
        QStringList paths;
        for (ManagedObjectFileMapper* mapper : registry->fileMappers()) {
            if (registry->isFileModified(mapper))
                paths.append(mapper->relativePath());
        }
        paths.sort();
        return paths;
    };
    const QStringList before = modified();
    const QMap<QString, QStringList> opened = rootObjects(registry);

    ProjectValidatorCommandLine commandLine(dataSet.workspace());
    EXPECT_TRUE(commandLine.validate());
    EXPECT_EQ(modified(), before);
    const QMap<QString, QStringList> handedBack = rootObjects(registry);
    ASSERT_EQ(handedBack.keys(), opened.keys());
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        EXPECT_EQ(handedBack.value(it.key()).join(QLatin1Char('\n')).toStdString(), it.value().join(QLatin1Char('\n')).toStdString())
            << it.key().toStdString();
}

// The windowed tool on a project one of whose event files was cut in half: the open names the
// file, File > Validate Project and the console's Validation page report the project incomplete
// naming it, as the command line does, and saving another edit leaves the cut file as it is.
TEST_F(ProjectValidatorTest, AFileThatDoesNotDecodeMakesTheWindowedToolSayTheProjectIsIncomplete)
{
    const QDir project(folder.path());
    const QStringList events = QDir(project.filePath(QStringLiteral("Metadata/Event"))).entryList(QDir::Files);
    ASSERT_EQ(events.size(), 1);
    const QString cutFile = project.filePath(QStringLiteral("Metadata/Event/") + events.first());
    QByteArray cut;
    {
        QFile file(cutFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        cut = file.readAll().left(int(file.size() / 2));
        ASSERT_TRUE(file.resize(0));
        ASSERT_EQ(file.write(cut), cut.size());
    }
    const QString incomplete = QStringLiteral("The project is incomplete: these object files could not be loaded:\n") + cutFile;
    const auto triggerAction = [](QWidget* window, const QString& text) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (QString(action->text()).remove(QLatin1Char('&')) == text && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    };

    persistence_test::RecordingInterceptor boxes;
    QStringList plainBoxes;
    AppController* app = AppController::instance();
    WorkspaceWindowController* controller = nullptr;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                plainBoxes << box->text();
                box->accept();
            }
        });
        controller = app->openWorkspaceFile(projectFile(), true);
        ASSERT_NE(controller, nullptr);
        ASSERT_FALSE(boxes.texts.isEmpty()) << "the open says nothing";
        EXPECT_TRUE(boxes.texts.last().startsWith(incomplete + QStringLiteral("\n\n"))) << boxes.texts.last().toStdString();
        boxes.texts.clear();

        WorkspaceWindow* window = controller->windows().value(0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(triggerAction(window, QStringLiteral("Validate Project...")));
    }
    EXPECT_EQ(boxes.texts, QStringList({ incomplete })) << plainBoxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(plainBoxes.contains(QStringLiteral("No errors were found in the project.")));

    Workspace* workspace = controller->workspace();
    sendWorkspaceWindowEvent(WorkspaceWindowEventScope(workspace), WorkspaceWindowEventRequest::OpenWindow,
        WorkspaceWindow::Console, QVariantMap());
    WorkspaceWindow* console = controller->windows(WorkspaceWindow::Console).value(0);
    ASSERT_NE(console, nullptr);
    auto* page = console->findChild<WarningsWidget*>();
    ASSERT_NE(page, nullptr);
    const QString shown = page->issueView()->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("No issues detected"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("The project is incomplete"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(cutFile)) << shown.toStdString();

    // Another edit, saved through the menu: it reaches its file; the cut file keeps its bytes.
    const QString masterFolderFile = controller->workspace()->masterEventFolder()->fileMapper()->absoluteFilePath();
    {
        UndoMacroScope edit(QStringLiteral("Rename Folder"));
        workspace->masterEventFolder()->setPropertyValue("name", QStringLiteral("Renamed Events"));
    }
    ASSERT_TRUE(triggerAction(controller->windows().value(0), QStringLiteral("Save")));
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges());
    QFile saved(masterFolderFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Renamed Events"));
    QFile kept(cutFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut);

    // A closed project's windows go through the event loop, then its controller and the project with it: wait
    // until it is gone, else the next test would meet its objects (their ids are the new project's own).
    const QPointer<WorkspaceDataSet> closing(controller->dataSet());
    EXPECT_TRUE(app->closeAllWorkspaces());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 10000)) << "the closed project is still there";
}
