// The status bar's loading bar and the context menu class used by the loader's clients.
#include "LoadingProgressIndicator.h"
#include "Menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A view whose painting reads what is not loaded yet (a browser row asking whether its file is referred to): the
// load reports its progress to the window's loading bar while the view paints.
class LoadingWhilePainting : public QWidget
{
public:
    LoadingWhilePainting(LoadingProgressIndicator* bar, QWidget* parent)
        : QWidget(parent)
        , mBar(bar)
    {
        setMinimumSize(200, 100);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        ++paints;
        mBar->updateProgress(1, 4);
        painter.drawText(rect(), QStringLiteral("row"));
    }

private:
    LoadingProgressIndicator* mBar;
};

} // namespace

// The bar paints itself at once (its text changed) only outside another widget's paint in its window: a paint
// inside a paint is a misuse of the window's backing store (Qt says so, and the test fails on it). Its new value
// is painted with the window's next paint.
TEST(LoadingProgressIndicatorTest, ProgressReportedWhileTheWindowPaintsIsPaintedAfterIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new LoadingProgressIndicator(&window);
    auto* view = new LoadingWhilePainting(bar, &window);
    layout->addWidget(view);
    layout->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first report of a load, and one past the bar's pause between paints.
    for (const int pauseMs : { 0, 80 }) {
        SCOPED_TRACE(pauseMs);
        QTest::qWait(pauseMs);
        const int before = bar->value();
        const int paints = view->paints;
        window.repaint();
        EXPECT_GT(view->paints, paints);
        EXPECT_GT(bar->value(), before);
        QCoreApplication::processEvents();
    }
}

TEST(LoadingProgressIndicatorTest, ThreeStagesFillTheBar)
{
    LoadingProgressIndicator bar;
    EXPECT_EQ(bar.maximum(), 1000);
    EXPECT_EQ(bar.format(), QStringLiteral("Loading %p%"));
    struct Step
    {
        int progress;
        int total;
        int value;
    };
    // Two files, then three links, then one object.
    const Step steps[]
        = { { 1, 2, 166 }, { 1, 2, 333 }, { 1, 3, 444 }, { 1, 3, 555 }, { 1, 3, 666 }, { 1, 1, 1000 } };
    for (const Step& step : steps) {
        bar.updateProgress(step.progress, step.total);
        EXPECT_EQ(bar.value(), step.value) << step.progress << "/" << step.total;
    }
    bar.lazyLoadInProgress(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.value(), bar.minimum() - 1) << "the bar is reset after a lazy load";
}

TEST(MenuTest, EntryShowsOnceAVisibleActionIsAdded)
{
    Menu parent(QStringLiteral("Parent"), nullptr);
    EXPECT_FALSE(parent.menuAction()->isVisible());
    Menu* sub = parent.addMenu(QStringLiteral("Add"));
    EXPECT_FALSE(sub->menuAction()->isVisible());
    EXPECT_EQ(sub->contextObject(), nullptr);

    sub->addSeparator();
    EXPECT_FALSE(sub->menuAction()->isVisible()) << "a separator alone keeps the entry hidden";
    sub->addAction(QStringLiteral("Hidden"), &parent, SLOT(close()), false);
    EXPECT_FALSE(sub->menuAction()->isVisible());
    EXPECT_EQ(sub->addAction(QStringLiteral("Shown"), &parent, SLOT(close()), true), sub);
    EXPECT_TRUE(sub->menuAction()->isVisible());

    auto* action = new QAction(QStringLiteral("Plain"), &parent);
    parent.addAction(action);
    EXPECT_TRUE(parent.menuAction()->isVisible());
}
