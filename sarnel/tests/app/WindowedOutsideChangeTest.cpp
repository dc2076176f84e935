// The project open in the windowed tool while its files change on disk: an event file renamed outside (a
// checkout, a merge), a bus and a folder file, another tool's save. A save from the window (Ctrl+S) never
// writes over such a file: one without edits here is read again, one with edits here is named in a box
// whose buttons (clicked) write over it keeping the version on disk, or save nothing.
#include "AppController.h"
#include "CommandLine.h"
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ManagedObjectFileMapper.h"
#include "MessageBoxInterceptor.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ProjectTestSupport.h"
#include "TreeCycleEdits.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include <cstdio>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace outside_changes {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file as another program does: a new file put in place of the old one.
bool replaceOutside(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = fileBytes(path);
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    const QString next = path + QStringLiteral(".next");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

// Answers the question of a close with unsaved work: its edits are dropped.
class DiscardingBoxes : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        for (const QMessageBox::StandardButton answer : { QMessageBox::Discard, QMessageBox::No, QMessageBox::Ok }) {
            if (box->standardButtons().testFlag(answer))
                return int(answer);
        }
        return 0;
    }
};

// What the save's box showed and which of its buttons was clicked.
struct BoxSeen
{
    QString text;
    QStringList buttons;
};

// Presses the keys in the window; a box the save shows meanwhile is grabbed into the screenshot folder and
// its button of that text clicked with the mouse. The box seen, if any.
BoxSeen saveAnswering(QWidget* window, const QString& button, const QString& screenshot)
{
    BoxSeen seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen.text = box->text();
        for (QAbstractButton* each : box->buttons())
            seen.buttons.append(each->text());
        box->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(screenshot));
        for (QAbstractButton* each : box->buttons()) {
            if (each->text().remove(QLatin1Char('&')) == button) {
                QTest::mouseClick(each, Qt::LeftButton);
                return;
            }
        }
        box->reject();
    });
    poll.start();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        ADD_FAILURE() << "the window is not active for the keys";
    QTest::keySequence(window, QKeySequence::Save);
    poll.stop();
    return seen;
}

} // namespace outside_changes

using namespace outside_changes;

TEST(WindowedOutsideChangeTest, ASaveNeverWritesOverAFileChangedOnDiskSinceTheToolReadIt)
{
    QTemporaryDir folder;
    QTemporaryDir userData;
    QTemporaryDir otherUser;
    ASSERT_TRUE(folder.isValid() && userData.isValid() && otherUser.isValid());
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder.path()));
    QString error;
    ASSERT_TRUE(placeExamplePlugins(folder.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
        << error.toStdString();
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
    loadProjectModel();
    AppController* tool = AppController::instance();
    QPointer<WorkspaceWindowController> controller = tool->openWorkspaceFile(exampleProjectFile(folder.path()), true);
    ASSERT_NE(controller, nullptr);
    WorkspaceWindow* window = controller->windows().value(0);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ManagedObjectDataSet* dataSet = controller->dataSet();
    // The object of the example's file in the folder whose object has the name, read in full.
    const auto objectNamed = [&](const QString& subfolder, const QString& name) -> ManagedObject* {
        const QString file = tree_cycles::namedObjectFile(folder.path(), subfolder, name);
        return file.isEmpty() ? nullptr : dataSet->registry()->loadObjectWithId(QUuid(tree_cycles::idOfFile(file)));
    };
    // An edit, and the window's unsaved mark it brings.
    const auto edit = [&](ManagedObject* object, const QByteArray& property, const QVariant& value) {
        {
            UndoMacroScope scope(QStringLiteral("Edit"));
            object->setPropertyValue(property, value);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isWindowModified(); }, 5000)) << "the edit shows no unsaved mark";
    };
    ManagedObject* beep = objectNamed(QStringLiteral("Event"), QStringLiteral("Beep"));
    ManagedObject* bus = objectNamed(QStringLiteral("Group"), QStringLiteral("Vehicles"));
    ManagedObject* footsteps = objectNamed(QStringLiteral("EventFolder"), QStringLiteral("Footsteps"));
    ASSERT_TRUE(beep && bus && footsteps);
    const QString beepFile = beep->fileMapper()->filePath();
    const QString busFile = bus->fileMapper()->filePath();
    const QString folderFile = footsteps->fileMapper()->filePath();

    // The bus renamed here and saved; then saved again after another edit of it: what a save wrote is what
    // this session knows, so the second save asks nothing.
    edit(bus, "name", QStringLiteral("Vehicles Here"));
    BoxSeen seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-own-save.png"));
    EXPECT_TRUE(seen.text.isEmpty()) << seen.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
    edit(bus, "name", QStringLiteral("Vehicles Here Again"));
    seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-own-save-again.png"));
    EXPECT_TRUE(seen.text.isEmpty()) << "a second save took the first one's file for a change on disk: "
                                     << seen.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
    EXPECT_TRUE(fileBytes(busFile).contains("<value>Vehicles Here Again</value>"));

    // A bus file changed outside, with no edit of it here: the save reads it again (the window shows the
    // outside value) and writes the event edited here; no box.
    ASSERT_TRUE(replaceOutside(busFile, "<value>Vehicles Here Again</value>", "<value>Vehicles Outside</value>"));
    edit(beep, "note", QStringLiteral("edited in the tool"));
    seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-none.png"));
    EXPECT_TRUE(seen.text.isEmpty()) << seen.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
    EXPECT_TRUE(fileBytes(busFile).contains("<value>Vehicles Outside</value>"));
    ManagedObject* reread = dataSet->registry()->loadObjectWithId(QUuid(tree_cycles::idOfFile(busFile)));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->stringPropertyValue("name"), QStringLiteral("Vehicles Outside"))
        << "the tool shows the bus as it read it before the outside change";
    EXPECT_TRUE(fileBytes(beepFile).contains("<value>edited in the tool</value>"));

    // No undo reaches across the reload: Ctrl+Z (as often as there were edits) changes nothing, and the next
    // save leaves the outside name in place.
    for (int i = 0; i < 3; ++i)
        QTest::keySequence(window, QKeySequence::Undo);
    EXPECT_FALSE(window->isWindowModified());
    edit(beep, "note", QStringLiteral("edited after the reload"));
    seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-after-undo.png"));
    EXPECT_TRUE(seen.text.isEmpty()) << seen.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
    EXPECT_TRUE(fileBytes(busFile).contains("<value>Vehicles Outside</value>")) << "an undo renamed the bus back";
    EXPECT_TRUE(fileBytes(beepFile).contains("<value>edited after the reload</value>"));

    // The event renamed outside while another of its properties is edited here: the box names it; Cancel
    // saves nothing and leaves the outside rename on disk, the edit unsaved.
    ASSERT_TRUE(replaceOutside(beepFile, "<value>Beep</value>", "<value>Beep Renamed Outside</value>"));
    edit(beep, "note", QStringLiteral("second edit in the tool"));
    seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-event.png"));
    EXPECT_TRUE(seen.text.contains(QDir::toNativeSeparators(beepFile))) << seen.text.toStdString();
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Save")) || seen.buttons.contains(QStringLiteral("&Save")))
        << seen.buttons.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(fileBytes(beepFile).contains("<value>Beep Renamed Outside</value>"));
    EXPECT_FALSE(fileBytes(beepFile).contains("second edit in the tool"));

    // Save writes the edit over it and keeps the version on disk where the box said.
    seen = saveAnswering(window, QStringLiteral("Save"), QStringLiteral("outside-change-event-save.png"));
    EXPECT_TRUE(seen.text.contains(QDir::toNativeSeparators(beepFile))) << seen.text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
    EXPECT_TRUE(fileBytes(beepFile).contains("second edit in the tool"));
    const QString keptIn = seen.text.section(QLatin1Char('"'), 1, 1);
    ASSERT_FALSE(keptIn.isEmpty()) << seen.text.toStdString();
    const QString kept = QDir(keptIn).filePath(QDir(folder.path()).relativeFilePath(beepFile));
    EXPECT_TRUE(fileBytes(kept).contains("<value>Beep Renamed Outside</value>")) << kept.toStdString();

    // A second tool, with a per-user folder of its own, renames the folder and saves while this one edits it.
    const QString script = QDir(otherUser.path()).filePath(QStringLiteral("rename.js"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("sarnel.project.lookup('%1').name = 'Footsteps Other Tool';\n"
                                  "console.log('saved: ' + sarnel.project.save());\n")
                       .arg(footsteps->id().toString())
                       .toUtf8());
    }
    const CommandLineResult other = runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
        otherUser.path(), otherUser.path(), { QStringLiteral("-script"), script, exampleProjectFile(folder.path()) });
    ASSERT_TRUE(other.out.contains(QStringLiteral("saved: true"))) << other.out.toStdString();
    edit(footsteps, "name", QStringLiteral("Footsteps First Tool"));
    seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("outside-change-second-tool.png"));
    EXPECT_TRUE(seen.text.contains(QDir::toNativeSeparators(folderFile))) << seen.text.toStdString();
    EXPECT_TRUE(fileBytes(folderFile).contains("<value>Footsteps Other Tool</value>"));
    EXPECT_TRUE(window->isWindowModified());

    const DiscardingBoxes discard;
    EXPECT_TRUE(tool->closeAllWorkspaces());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace outside_changes {

// Whether a tree of the window shows a row of that text, at any depth.
bool windowShows(QWidget* window, const QString& text)
{
    for (QTreeView* tree : window->findChildren<QTreeView*>()) {
        QAbstractItemModel* model = tree->model();
        if (!model)
            continue;
        std::function<bool(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            if (model->canFetchMore(parent))
                model->fetchMore(parent);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data().toString() == text || walk(index))
                    return true;
            }
            return false;
        };
        if (walk(QModelIndex()))
            return true;
    }
    return false;
}

} // namespace outside_changes

TEST(WindowedOutsideChangeTest, AnObjectFileDeletedOnDiskLeavesTheWindowAtTheNextSave)
{
    for (const int variant : { 0, 1, 2, 3 }) {
        const bool otherEdit = variant % 2 == 0;
        const bool savedBefore = variant >= 2;
        SCOPED_TRACE(otherEdit ? "another object edited" : "nothing edited");
        SCOPED_TRACE(savedBefore ? "saved here before" : "as read");
        QTemporaryDir folder;
        QTemporaryDir userData;
        ASSERT_TRUE(folder.isValid() && userData.isValid());
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder.path()));
        QString error;
        ASSERT_TRUE(placeExamplePlugins(folder.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
        loadProjectModel();
        AppController* tool = AppController::instance();
        QPointer<WorkspaceWindowController> controller = tool->openWorkspaceFile(exampleProjectFile(folder.path()), true);
        ASSERT_NE(controller, nullptr);
        WorkspaceWindow* window = controller->windows().value(0);
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ManagedObjectDataSet* dataSet = controller->dataSet();
        const QString whooshFile = tree_cycles::namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Whoosh"));
        const QString beepFile = tree_cycles::namedObjectFile(folder.path(), QStringLiteral("Event"), QStringLiteral("Beep"));
        ASSERT_FALSE(whooshFile.isEmpty());
        const QUuid whooshId(tree_cycles::idOfFile(whooshFile));
        ASSERT_NE(dataSet->registry()->loadObjectWithId(whooshId), nullptr);
        EXPECT_TRUE(windowShows(window, QStringLiteral("Whoosh")));
        if (savedBefore) {
            {
                UndoMacroScope scope(QStringLiteral("Edit"));
                dataSet->registry()->loadObjectWithId(whooshId)->setPropertyValue("note", QStringLiteral("saved"));
            }
            EXPECT_TRUE(saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("deleted-outside-before.png")).text.isEmpty());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
            EXPECT_TRUE(fileBytes(whooshFile).contains("saved"));
        }
        ASSERT_TRUE(QFile::remove(whooshFile));
        if (otherEdit) {
            ManagedObject* beep = dataSet->registry()->loadObjectWithId(QUuid(tree_cycles::idOfFile(beepFile)));
            ASSERT_NE(beep, nullptr);
            UndoMacroScope scope(QStringLiteral("Edit"));
            beep->setPropertyValue("note", QStringLiteral("edited"));
        }
        const BoxSeen seen = saveAnswering(window, QStringLiteral("Cancel"), QStringLiteral("deleted-outside.png"));
        EXPECT_TRUE(seen.text.isEmpty()) << seen.text.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isWindowModified(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(whooshFile)) << "the save wrote the deleted file back";
        EXPECT_EQ(dataSet->registry()->loadObjectWithId(whooshId), nullptr) << "the model still holds the event";
        EXPECT_FALSE(windowShows(window, QStringLiteral("Whoosh"))) << "the window still lists the event";
        const DiscardingBoxes discard;
        EXPECT_TRUE(tool->closeAllWorkspaces());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
