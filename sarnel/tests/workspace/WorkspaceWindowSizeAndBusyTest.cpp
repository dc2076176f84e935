// Windows on a small screen and during a long step: each kind of window shrunk to its least size
// fits a 1024 x 600 screen, and the screen it is on, under a title bar with its status bar in view; an import of many audio
// files chosen in File > Import Audio File... says that the tool is busy while it copies (a wait
// cursor and the status bar's message on every paint of the windows meanwhile, both gone once the
// files are in); a build started with F7 ends with a line in the status bar that says how it ended
// and where the banks went.
#include "WorkspaceTestSupport.h"

#include "../audio/WavFixtures.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "BankBuilderDialog.h"
#include "Model/Platform.h"
#include "Workspace/BusyIndication.h"

#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Counts the paints of a status bar that show a message, and those of them under a wait cursor.
class PaintWatcher : public QObject
{
public:
    PaintWatcher(QStatusBar* bar, const QString& message)
        : mBar(bar)
        , mMessage(message)
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mBar && event->type() == QEvent::Paint && mBar->currentMessage() == mMessage) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busyPaints += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
            ++messagePaints;
        }
        return false;
    }

    int messagePaints = 0;
    int busyPaints = 0;

private:
    QStatusBar* mBar;
    QString mMessage;
};

} // namespace

TEST_F(WorkspaceWindowTest, EveryKindOfWindowAtItsLeastSizeFitsASmallScreenWithItsStatusBar)
{
    WorkspaceWindowController* project = openProject(QStringLiteral("Small"));
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Profiler);
    const struct
    {
        int type;
        const char* name;
    } kinds[] = { { WorkspaceWindow::EventEditor, "event_editor" }, { WorkspaceWindow::Mixer, "mixer" },
        { WorkspaceWindow::Profiler, "profiler" } };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(project->windows(kind.type).size(), 1);
        WorkspaceWindow* window = project->windows(kind.type).first();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(1, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == window->minimumSize(); }, 5000));
        EXPECT_LE(window->width(), 1024);
        EXPECT_LE(window->height(), 560) << "a 1024 x 600 screen under a title bar of 40 pixels";
        // And within the screen it is on, however small or scaled (at 1.5, 1280 x 720 pixels give
        // 853 x 480), below the window manager's title bar.
        const QRect available = window->screen()->availableGeometry();
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        EXPECT_LE(window->minimumWidth(), available.width()) << "the screen's width " << available.width();
        EXPECT_LE(window->minimumHeight(), available.height() - title) << "the screen's height " << available.height();
        QStatusBar* bar = window->statusBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_TRUE(window->rect().contains(bar->geometry())) << "the status bar is cut off";
        const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                                 .filePath(QStringLiteral("least_size_%1.png").arg(QLatin1String(kind.name)));
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
}

TEST_F(WorkspaceWindowTest, AnImportOfManyFilesShowsABusyCursorAndMessageWhileItCopies)
{
    WorkspaceWindowController* project = openSaved(QStringLiteral("Game/Game.kavro"));
    WorkspaceWindow* editor = shownOnlyWindow(project);
    ASSERT_NE(editor, nullptr);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        WavFixture wav;
        wav.rate = 8000;
        const QString name = QStringLiteral("tone%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(wav.writeSine(outside.filePath(name), 8000, 220.0 + i));
        names.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }

    PaintWatcher watcher(editor->statusBar(), QStringLiteral("Importing audio files..."));

    // The file dialog is answered with every file of the folder; any other box fails the test.
    QStringList others;
    ModalWatcher answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            others.append(modal->windowTitle());
            modal->close();
            return;
        }
        dialog->setDirectory(outside.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(names.join(QLatin1Char(' ')));
        QTest::keyClick(name, Qt::Key_Return);
    });
    BusyIndication::setDelayMilliseconds(0);
    QAction* import = actionOf(menuOf(editor, QStringLiteral("File")), QStringLiteral("Import Audio File..."));
    ASSERT_NE(import, nullptr);
    import->trigger();
    BusyIndication::setDelayMilliseconds(-1);

    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('|')).toStdString();
    MasterAssetFolder* assets = MasterAssetFolder::existingInstance(project->workspace()->model());
    ASSERT_NE(assets, nullptr);
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("tone%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_NE(qobject_cast<AudioFile*>(assets->findAsset(name, false)), nullptr) << name.toStdString();
    }
    EXPECT_GE(watcher.messagePaints, 1) << "the windows were not painted while the files were copied";
    EXPECT_EQ(watcher.busyPaints, watcher.messagePaints);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_NE(editor->statusBar()->currentMessage(), QStringLiteral("Importing audio files..."));
}

TEST_F(WorkspaceWindowTest, ABuildFromF7SaysInTheStatusBarHowItEndedAndWhereTheBanksWent)
{
    WorkspaceWindowController* project = openSaved(QStringLiteral("Game/Game.kavro"));
    WorkspaceWindow* editor = shownOnlyWindow(project);
    ASSERT_NE(editor, nullptr);
    auto* desktop = qobject_cast<Platform*>(project->workspace()->platforms().value(0));
    ASSERT_NE(desktop, nullptr);
    const QString banks = desktop->builtBanksDirectory().value().absolutePath();

    const struct
    {
        const char* what;
        bool blocked; // a folder where the master bank's file goes: its write fails
        QString line;
    } cases[] = {
        { "a build that finishes", false,
            QStringLiteral("Build finished: banks for Desktop in \"%1\".").arg(QDir::toNativeSeparators(banks)) },
        { "a build with an error", true,
            QStringLiteral("Build finished with errors: banks for Desktop in \"%1\".").arg(QDir::toNativeSeparators(banks)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(banks).removeRecursively();
        if (c.blocked) {
            ASSERT_TRUE(QDir(banks).mkpath(QStringLiteral("Master Bank.bank")));
        }
        QStringList boxes;
        QPointer<BankBuilderDialog> shown;
        bool seen = false;
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<BankBuilderDialog*>(modal)) {
                shown = dialog;
                seen = true;
                return;
            }
            boxes.append(modal->windowTitle());
            // The error's box is answered, then the build goes on with Continue where it waits for it.
            modal->close();
            // Sent to the build window itself: nothing arrives once it has gone.
            if (BankBuilderDialog* dialog = shown.data()) {
                QTimer::singleShot(0, dialog, [dialog] {
                    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("continueButton"));
                    if (next && next->isVisible())
                        QTest::keyClick(next, Qt::Key_Space);
                });
            }
        });
        editor->statusBar()->clearMessage();
        ASSERT_TRUE(activate(editor));
        QTest::keyClick(editor, Qt::Key_F7);
        EXPECT_TRUE(seen) << "the build window showed";
        EXPECT_EQ(boxes, c.blocked ? QStringList { QStringLiteral("Build Error") } : QStringList());
        EXPECT_EQ(editor->statusBar()->currentMessage(), c.line);
        EXPECT_EQ(QFileInfo(QDir(banks).filePath(QStringLiteral("Master Bank.bank"))).isFile(), !c.blocked);
    }
    const QString path2 = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("build_finished_status.png"));
    QDir(banks).removeRecursively();
    // Shot as a 1024x600 screen shows it under a title bar: the message reads in full.
    editor->resize(1024, 570);
    ASSERT_TRUE(activate(editor));
    QTest::keyClick(editor, Qt::Key_F7);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->size(), QSize(1024, 570));
    EXPECT_TRUE(editor->grab().save(path2)) << path2.toStdString();
}
