// The console's log page: filtering by category and by the verbose switch, repeats folded into
// one line, and messages logged from several threads at once.
#include "ConsoleTestSupport.h"

#include "Console/LoggingWidget.h"
#include "Framework/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The logging history is one object shared by the whole process, so messages and the verbose
// switch outlive a test. The fixture therefore puts the switch back and looks only at lines that
// carry its own tag.
class LoggingWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousVerbose = LoggingHistory::instance()->isVerboseLoggingEnabled();
        LoggingHistory::instance()->setVerboseLoggingEnabled(false);
        // Unique texts, so that lines logged by earlier tests do not count.
        tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    }
    void TearDown() override { LoggingHistory::instance()->setVerboseLoggingEnabled(previousVerbose); }

    // Puts the tag in front, as in "1a2b3c4d warning", which is what shown() searches for.
    QString text(const char* what) const { return tag + QLatin1Char(' ') + QLatin1String(what); }

    // The view's lines of this test, with their colours, once the queued messages arrived.
    QList<QPair<QString, QString>> shown(const LoggingWidget& widget) const
    {
        // Messages reach the view through the event queue, so without this the newest ones would
        // be missing.
        QCoreApplication::processEvents();
        QList<QPair<QString, QString>> mine;
        for (const auto& line : coloredLines(widget.messageView())) {
            // "hh:mm:ss <text> <suffix>": the time is left out.
            const QString rest = line.first.mid(9);
            // The time takes 8 characters and the blank after it one, hence the 9 left out above.
            // For a shorter line mid() returns an empty text, which does not match the tag.
            if (rest.startsWith(tag))
                mine.append({ rest, line.second });
        }
        return mine;
    }

    // Picks the entry by its visible text, as a user would. An unknown name gives -1, and setting
    // that index would leave the box with no selection, so the test stops there.
    void choose(LoggingWidget& widget, const QString& category) const
    {
        const int index = widget.categoryFilter()->findText(category);
        ASSERT_GE(index, 0) << category.toStdString();
        widget.categoryFilter()->setCurrentIndex(index);
    }

    bool previousVerbose = false;
    QString tag;
};

TEST_F(LoggingWidgetTest, TheFilterListsAllCategoriesThenEachByName)
{
    LoggingWidget widget;
    QStringList items;
    for (int i = 0; i < widget.categoryFilter()->count(); ++i)
        items.append(widget.categoryFilter()->itemText(i));
    EXPECT_EQ(items, (QStringList{ QStringLiteral("All Categories"), QStringLiteral("General"), QStringLiteral("Runtime"),
                 QStringLiteral("Command Line"), QStringLiteral("Scripting"), QStringLiteral("Source Control") }));
    EXPECT_EQ(widget.verboseSwitch()->text(), QStringLiteral("Show verbose logging"));
    // The document drops its oldest lines beyond this limit. The 800 lines of the thread test
    // below stay well under it.
    EXPECT_EQ(widget.messageView()->document()->maximumBlockCount(), 5000);
}

TEST_F(LoggingWidgetTest, LevelsAreColouredAndALineEndsWithABlank)
{
    LoggingWidget widget;
    writeLog(LogCategoryGeneral, LogLevelInformation, text("information"));
    writeLog(LogCategoryGeneral, LogLevelWarning, text("warning"));
    writeLog(LogCategoryGeneral, LogLevelError, text("error"));
    const auto lines = shown(widget);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), qMakePair(text("information") + QLatin1Char(' '), colorName("Gray")));
    EXPECT_EQ(lines.at(1), qMakePair(text("warning") + QLatin1Char(' '), colorName("Orange")));
    EXPECT_EQ(lines.at(2), qMakePair(text("error") + QLatin1Char(' '), colorName("OrangeRed")));
}

TEST_F(LoggingWidgetTest, VerboseMessagesShowOnlyWithTheSwitchOn)
{
    LoggingWidget widget;
    // Logged while the switch is off, the message is hidden but still recorded; turning the switch
    // on brings it back from the history.
    writeLog(LogCategoryRuntime, LogLevelVerbose, text("verbose"));
    EXPECT_TRUE(shown(widget).isEmpty());
    EXPECT_FALSE(widget.verboseSwitch()->isChecked());
    widget.verboseSwitch()->click();
    // The box changes the setting of the shared history and not just its own view, which is why
    // the reverse direction is tested below too.
    EXPECT_TRUE(LoggingHistory::instance()->isVerboseLoggingEnabled());
    const auto lines = shown(widget);
    ASSERT_EQ(lines.size(), 1) << "switching on repopulates";
    EXPECT_EQ(lines.first().first, text("verbose") + QLatin1Char(' '));

    // Switched off elsewhere: the box follows and the line goes.
    LoggingHistory::instance()->setVerboseLoggingEnabled(false);
    // Checked before any events are run: the box follows the history at once.
    EXPECT_FALSE(widget.verboseSwitch()->isChecked());
    EXPECT_TRUE(shown(widget).isEmpty());
}

TEST_F(LoggingWidgetTest, ACategoryShowsOnlyItsMessagesUntilAllAreChosenAgain)
{
    LoggingWidget widget;
    writeLog(LogCategoryScripting, LogLevelInformation, text("script"));
    writeLog(LogCategorySourceControl, LogLevelInformation, text("depot"));
    choose(widget, QStringLiteral("Scripting"));
    auto lines = shown(widget);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().first.startsWith(text("script")));
    // A message of another category arriving meanwhile stays hidden.
    writeLog(LogCategoryGeneral, LogLevelInformation, text("general"));
    EXPECT_EQ(shown(widget).size(), 1);
    choose(widget, QStringLiteral("All Categories"));
    // Choosing all categories brings back the message that arrived while the filter was on, so the
    // filter hides messages without losing them.
    EXPECT_EQ(shown(widget).size(), 3);
}

TEST_F(LoggingWidgetTest, ARepeatedMessageIsOneLineWithItsCount)
{
    LoggingWidget widget;
    writeLog(LogCategoryGeneral, LogLevelWarning, text("before"));
    // Equal messages in a row are folded: the line for "again" is replaced each time and ends with
    // "[#3 times]". The different text before it keeps its own line, so two lines remain.
    for (int i = 0; i < 3; ++i)
        writeLog(LogCategoryGeneral, LogLevelWarning, text("again"));
    auto lines = shown(widget);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), qMakePair(text("again") + QStringLiteral(" [#3 times]"), colorName("Orange")));
    // A new view shows the count the history holds.
    LoggingWidget reopened;
    lines = shown(reopened);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1).first, text("again") + QStringLiteral(" [#3 times]"));
}

// The order in which four threads get their messages in differs from run to run. The expected
// lines are therefore taken from the history, and the view has to match it line by line.
TEST_F(LoggingWidgetTest, MessagesLoggedFromFourThreadsAppearOnceEachInHistoryOrder)
{
    LoggingWidget widget;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread and message numbers make each text unique, such as "1a2b3c4d 2 17", so no two
        // are folded into one line and the count stays exact.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i)
                writeLog(LogCategoryRuntime, LogLevelInformation, QStringLiteral("%1 %2 %3").arg(tag).arg(t).arg(i));
        });
    }
    // The view repopulates while they log, as a category change would.
    widget.repopulate();
    // All threads have to finish before the history is read, or the expected list could miss late
    // messages. Joining also comes before the vector is destroyed, as destroying a running
    // std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();

    QStringList expected;
    for (const LoggingHistory::Message& message : LoggingHistory::instance()->messages()) {
        if (message.text.startsWith(tag))
            expected.append(message.text + QLatin1Char(' '));
    }
    // 4 threads with 200 messages each make 800 entries; this shows that the history lost none
    // before the view is compared with it.
    ASSERT_EQ(expected.size(), kThreads * kPerThread);
    QStringList lines;
    for (const auto& line : shown(widget))
        lines.append(line.first);
    EXPECT_EQ(lines, expected);
}

} // namespace
