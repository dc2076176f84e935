// The bundled example browsed without an edit: every event and the mixer shown in turn write no
// warning, neither Qt's nor the tool's log at warning level.
#include "ExampleBrowsingSupport.h"
#include "WorkspaceTestSupport.h"

#include "CommandLine.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Transport/TimeCodeLabel.h"

#include <QTabBar>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class ExampleBrowsingTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        // As the tool does at its start.
        ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
        projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    }

    void open()
    {
        controller = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        ASSERT_NE(controller->workspace(), nullptr);
        window = controller->windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->showNormal();
        window->resize(1600, 900);
    }

    QString projectFolder;
    WorkspaceWindowController* controller = nullptr;
    WorkspaceWindow* window = nullptr;
};

TEST_F(ExampleBrowsingTest, BrowsingEveryEventAndTheMixerWritesNoWarning)
{
    // From the open project on: a script server that finds its port taken by another tool is the
    // machine's business, not the browsing's.
    open();
    ExampleBrowsing::WarningLog warnings;
    ASSERT_NO_FATAL_FAILURE(ExampleBrowsing::browseEveryEventAndTheMixer(controller, window));
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.text(), "");
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "browsing is no edit";
}

// The least room a time code's digits take in the label's picture, or an empty rectangle when
// none is painted: the glyphs are the pixels much lighter than the label's dark background.
QRect glyphBounds(const QImage& shown)
{
    QRect bounds;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) > 90)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// At its least size, the event editor keeps that size while every event opens in turn, and with
// Vehicles/Engine open shows every tab title and the time code whole.
TEST_F(ExampleBrowsingTest, AtItsLeastSizeTheEventEditorKeepsItsSizeAndShowsEveryTabAndTheTimeCodeWhole)
{
    open();
    window->resize(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == window->minimumSize(); }, 5000));
    const QSize least = window->size();
    EXPECT_LE(least.width(), 1024) << "fits a laptop screen";
    EXPECT_LE(least.height(), 640) << "fits a laptop screen";

    auto* view = qobject_cast<EventsView*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    QTreeView* tree = view->eventsTree()->treeView();
    tree->expandAll();
    QStringList names;
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (!tree->model()->hasChildren(index))
            names.append(index.data().toString());
    }
    ASSERT_GT(names.size(), 10);
    names.removeAll(QStringLiteral("Engine"));
    names.append(QStringLiteral("Engine"));
    for (const QString& name : qAsConst(names)) {
        const QModelIndexList found = tree->model()->match(
            tree->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->editorTabWidget()->tabText(0) == name; }, 5000))
            << name.toStdString();
        QTest::qWait(50);
        EXPECT_EQ(window->size(), least) << "grew by itself as " << name.toStdString() << " opened";
    }

    // Vehicles/Engine: each tab bar has the room its titles ask for (nothing cut short, no
    // scroll arrows), and the time code has its whole size, its digits clear of its edges.
    int bars = 0;
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        ++bars;
        QStringList titles;
        for (int i = 0; i < bar->count(); ++i)
            titles.append(bar->tabText(i));
        EXPECT_GE(bar->width(), bar->sizeHint().width()) << titles.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(bars, 3) << "browser, editor and parameter tabs";
    int codes = 0;
    for (TimeCodeLabel* code : window->findChildren<TimeCodeLabel*>()) {
        if (!code->isVisible())
            continue;
        ++codes;
        EXPECT_GE(code->width(), code->sizeHint().width());
        EXPECT_EQ(code->visibleRegion().boundingRect(), code->rect()) << "covered or cut by its parents";
        const QRect glyphs = glyphBounds(code->grab().toImage());
        ASSERT_FALSE(glyphs.isEmpty()) << code->text().toStdString();
        EXPECT_TRUE(code->rect().adjusted(1, 1, -1, -1).contains(glyphs))
            << code->text().toStdString() << ": digits at " << glyphs.x() << "," << glyphs.y() << " "
            << glyphs.width() << "x" << glyphs.height() << " in " << code->width() << "x" << code->height();
    }
    EXPECT_EQ(codes, 1);
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("example_engine_least_size.png"));
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}

} // namespace
