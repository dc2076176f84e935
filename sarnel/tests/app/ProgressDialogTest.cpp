// The progress dialog of opening a project: weighted steps that each report against their own
// total, its label with a shortened file name, and its hidden form for the command line.
#include "ProgressDialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

TEST(ProgressDialogTest, StepsAdvanceByTheirWeights)
{
    ProgressDialog dialog({ 60, 20, 20 }, true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.maximum(), 5000);
    EXPECT_EQ(dialog.width(), 300);
    struct Step {
        int progress;
        int total;
        int value;
        int step;
    };
    // 60 % of the bar for the first step (10 files), 20 % each for the next two.
    const Step steps[] = {
        { 5, 10, 1500, 0 },
        { 5, 10, 3000, 1 },
        { 1, 4, 3250, 1 },
        { 3, 4, 4000, 2 },
        { 2, 2, 5000, 3 },
        // Reports after the last step change nothing.
        { 1, 2, 5000, 3 },
    };
    for (const Step& s : steps) {
        dialog.advanceProgress(s.progress, s.total);
        EXPECT_EQ(dialog.value(), s.value);
        EXPECT_EQ(dialog.currentStep(), s.step);
    }
}

TEST(ProgressDialogTest, ATextStepSetsTheLabelAndAReportWithoutTotalIsIgnored)
{
    ProgressDialog dialog({ 1, 1 }, true);
    dialog.advanceProgress(1, 0);
    EXPECT_EQ(dialog.value(), 0);
    dialog.advanceProgress(QStringLiteral("Finalizing project migration"), 1, 2);
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Finalizing project migration"));
    EXPECT_EQ(dialog.value(), 1250);
}

TEST(ProgressDialogTest, TheFileLabelShortensLongNamesInTheMiddle)
{
    ProgressDialog dialog({ 1 }, true);
    dialog.setFileLabel(QStringLiteral("Opening \"%1\"..."), QStringLiteral("/projects/Game/Game.kavro"));
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Opening \"Game.kavro\"..."));

    const QString longName = QString(200, QLatin1Char('a')) + QStringLiteral("end.kavro");
    dialog.setFileLabel(QStringLiteral("Opening \"%1\"..."), QStringLiteral("/projects/") + longName);
    const QString label = dialog.labelText();
    EXPECT_TRUE(label.startsWith(QStringLiteral("Opening \"aaa")));
    EXPECT_TRUE(label.endsWith(QStringLiteral(".kavro\"..."))) << label.toStdString();
    EXPECT_TRUE(label.contains(QChar(0x2026))) << label.toStdString();
    EXPECT_LE(QFontMetrics(dialog.findChild<QLabel*>()->font()).horizontalAdvance(label), 250 + 10);
}

TEST(ProgressDialogTest, AShownDialogIsModal)
{
    ProgressDialog dialog({ 1 }, false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isModal());
    dialog.close();
}
