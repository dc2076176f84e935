// The progress dialog of long operations: weighted major steps that each report minor steps
// against their own total, rounding, overshoot, its label with a shortened file name, its hidden
// form for runs without a window, and its place over the first workspace window.
#include "ProgressDialog.h"

#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TEST(ProgressDialogTest, StepsAdvanceByTheirWeights)
{
    ProgressDialog dialog({ 60, 20, 20 }, false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.maximum(), 5000);
    EXPECT_EQ(dialog.width(), 300);
    struct Step
    {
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

TEST(ProgressDialogTest, TheSpecifiedSequencesRoundHalfUpAndAnOvershootStaysInItsStep)
{
    struct Call
    {
        int minor;
        int total;
        int value;
    };
    const struct
    {
        QList<int> weights;
        QVector<Call> calls;
    } cases[] = {
        // The fourth call completes the step.
        { { 100 }, { { 1, 4, 1250 }, { 1, 4, 2500 }, { 1, 4, 3750 }, { 1, 4, 5000 } } },
        // The defaults complete one major step: 1250; then half of the second: 1250 + 0.75 × 0.5 × 5000.
        { { 1, 3 }, { { 1, 1, 1250 }, { 1, 2, 3125 } } },
        // One third of 5000 is 1666.67: 1667; then 1/3 + 2/3 × 1/5 = 7/15, 2333.33: 2333.
        { { 1, 2 }, { { 1, 1, 1667 }, { 1, 5, 2333 } } },
        // 1/8 of 5000 is 625 exactly, 1/16 is 312.5: rounded up.
        { { 1 }, { { 1, 16, 313 }, { 1, 16, 625 } } },
        // 3 of 2 passes the total without equalling it: the step is not finished and shows more than its
        // share.
        { { 1, 1 }, { { 3, 2, 3750 }, { 1, 2, 5000 } } },
        // Weights that sum to 0 fill the bar.
        { { 0, 0 }, { { 1, 2, 5000 } } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        ProgressDialog dialog(c.weights, false);
        for (const Call& call : c.calls) {
            dialog.advanceProgress(call.minor, call.total);
            EXPECT_EQ(dialog.value(), call.value);
        }
    }
    // The overshoot left the first step open.
    ProgressDialog overshoot({ 1, 1 }, false);
    overshoot.advanceProgress(3, 2);
    EXPECT_EQ(overshoot.currentStep(), 0);
}

TEST(ProgressDialogTest, ATextStepSetsTheLabelAndAReportWithoutTotalIsIgnored)
{
    ProgressDialog dialog({ 1, 1 }, false);
    dialog.advanceProgress(1, 0);
    EXPECT_EQ(dialog.value(), 0);
    dialog.advanceProgress(QStringLiteral("Finalizing project migration"), 1, 2);
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Finalizing project migration"));
    EXPECT_EQ(dialog.value(), 1250);
}

TEST(ProgressDialogTest, AHiddenDialogIsNeverShownAndItsValueStaysZero)
{
    ProgressDialog dialog({ 1, 3 }, true);
    int ran = 0;
    // Progress calls still process pending events, so queued work runs inside them.
    QTimer::singleShot(0, [&] { ++ran; });
    for (int i = 0; i < 5; ++i)
        dialog.advanceProgress(QStringLiteral("Working"), 1, 2);
    dialog.advanceProgress();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(dialog.value(), 0);
    EXPECT_FALSE(dialog.isVisible());
    // Not by the base class's delayed show either.
    dialog.show();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialogTest, TheFileLabelShortensLongNamesInTheMiddle)
{
    ProgressDialog dialog({ 1 }, true);
    dialog.setLabelTextForFile(
        QStringLiteral("Opening \"%1\"..."), QStringLiteral("/projects/Game/Game.kavro"));
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Opening \"Game.kavro\"..."));

    const QString longName = QString(200, QLatin1Char('a')) + QStringLiteral("end.kavro");
    dialog.setLabelTextForFile(QStringLiteral("Opening \"%1\"..."), QStringLiteral("/projects/") + longName);
    const QString label = dialog.labelText();
    EXPECT_TRUE(label.startsWith(QStringLiteral("Opening \"aaa")));
    EXPECT_TRUE(label.endsWith(QStringLiteral(".kavro\"..."))) << label.toStdString();
    EXPECT_TRUE(label.contains(QChar(0x2026))) << label.toStdString();
    EXPECT_LE(QFontMetrics(dialog.font()).horizontalAdvance(label), 250 + 10);
}

TEST(ProgressDialogTest, AShownDialogIsWindowModalOverTheFirstWorkspaceWindowWithoutCancelButton)
{
    {
        ProgressDialog alone({ 1 }, false);
        EXPECT_EQ(alone.parentWidget(), nullptr);
    }
    WorkspaceWindow first(WorkspaceWindow::AudioBin, nullptr);
    WorkspaceWindow second(WorkspaceWindow::AudioBin, nullptr);
    WorkspaceWindowContext::instance()->registerWindow(&first);
    WorkspaceWindowContext::instance()->registerWindow(&second);
    {
        ProgressDialog dialog({ 1 }, false);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog.parentWidget(), &first);
        EXPECT_TRUE(dialog.isWindow());
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);
        // Reaching the end neither closes nor resets it.
        dialog.advanceProgress();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.value(), 5000);
        // Callers may add a cancel button.
        dialog.setCancelButtonText(QStringLiteral("Cancel"));
        EXPECT_NE(dialog.findChild<QPushButton*>(), nullptr);
    }
    WorkspaceWindowContext::instance()->unregisterWindow(&second);
    WorkspaceWindowContext::instance()->unregisterWindow(&first);
}
