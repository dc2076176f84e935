// The status bar's loading bar and the context menu class used by the loader's clients.
#include "LoadingProgressIndicator.h"
#include "Menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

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
