// The console's text view: coloured appends, escaping, lines replaced in place, and a view
// scrolled back by the user that stays where it is while lines arrive.
#include "ConsoleTestSupport.h"

#include "Console/ConsoleLineEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each line is made by a pair of calls: appendText collects the text and flush ends the line. The
// colour is set before the append it is meant for, and the first line keeps OrangeRed after the
// view has moved on to Gray.
TEST(ConsoleTextEditTest, AppendedTextKeepsItsBlanksAndMarkupAsText)
{
    ConsoleTextEdit view;
    EXPECT_EQ(view.color().name(), QStringLiteral("#000000"));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.focusPolicy(), Qt::ClickFocus);
    view.setColor(QColor(QStringLiteral("OrangeRed")));
    // Three blanks in a row would shrink to one in HTML and the tags would turn into bold text.
    // The view keeps the blanks as non-breaking ones, which coloredLines turns back into plain
    // blanks before comparing.
    view.appendText(QStringLiteral("a   <b>bold</b> & more"));
    view.flush();
    view.setColor(QColor(QStringLiteral("Gray")));
    view.appendText(QStringLiteral("two\nrows"));
    view.flush();
    const auto lines = coloredLines(&view);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), qMakePair(QStringLiteral("a   <b>bold</b> & more"), colorName("OrangeRed")));
    // A line break inside one append does not start a new block. It becomes a line separator
    // within the block, which is why two appends give two lines here and not three.
    EXPECT_EQ(lines.at(1).first, QStringLiteral("two") + QChar(QChar::LineSeparator) + QStringLiteral("rows"));
    EXPECT_EQ(lines.at(1).second, colorName("Gray"));
    EXPECT_EQ(ConsoleTextEdit::coloredHtml(QColor(QStringLiteral("Gray")), QStringLiteral("a b")),
              QStringLiteral("<span style=\"color:#808080\">a&nbsp;b</span>"));
}

TEST(ConsoleTextEditTest, FlushingNothingAddsNoLine)
{
    ConsoleTextEdit view;
    view.flush();
    // An empty text document already has one block, so a count of 1 means that the flush added
    // none.
    EXPECT_EQ(view.document()->blockCount(), 1);
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST(ConsoleTextEditTest, TheLastLineIsReplacedInPlace)
{
    ConsoleTextEdit view;
    for (const char* text : { "first", "second" }) {
        view.appendText(QLatin1String(text));
        view.flush();
    }
    // Removing the last block makes room for its replacement: "first", "second" becomes "first"
    // alone, and the next append and flush put "second [#2 times]" in the second place. No empty
    // line may remain between them.
    view.removeLastBlock();
    view.appendText(QStringLiteral("second [#2 times]"));
    view.flush();
    const auto lines = coloredLines(&view);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).first, QStringLiteral("first"));
    EXPECT_EQ(lines.at(1).first, QStringLiteral("second [#2 times]"));
}

TEST(ConsoleTextEditTest, AViewScrolledBackStaysAndOneAtTheBottomFollows)
{
    ConsoleTextEdit view;
    // The view is far too low for 200 lines, so that there is something to scroll. With a maximum
    // of 0 the comparison of value and maximum below would hold without any scrolling.
    view.resize(300, 120);
    view.show();
    for (int i = 0; i < 200; ++i) {
        view.appendText(QStringLiteral("line %1").arg(i));
        view.flush();
    }
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "following the output";

    // Halfway up counts as scrolled back by the user, so the value must survive the next line even
    // though the range grows.
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    view.appendText(QStringLiteral("more"));
    view.flush();
    EXPECT_EQ(bar->value(), kept);

    bar->setValue(bar->maximum());
    // The old maximum is kept to show that the new line really lengthened the range. Only then
    // does a value equal to the maximum prove that the view moved along.
    const int before = bar->maximum();
    view.appendText(QStringLiteral("more"));
    view.flush();
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ConsoleTextEditTest, ReplacingAllLinesMakesOneLineEach)
{
    ConsoleTextEdit view;
    // setLines takes finished HTML and not plain text, so each line goes through coloredHtml,
    // which escapes it and gives it its colour.
    view.setLines({ ConsoleTextEdit::coloredHtml(QColor(QStringLiteral("Orange")), QStringLiteral("one")),
        ConsoleTextEdit::coloredHtml(QColor(QStringLiteral("Gray")), QStringLiteral("two")) });
    auto lines = coloredLines(&view);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), qMakePair(QStringLiteral("one"), colorName("Orange")));
    EXPECT_EQ(lines.at(1), qMakePair(QStringLiteral("two"), colorName("Gray")));
    // A line added afterwards is a line of its own.
    view.appendText(QStringLiteral("three"));
    view.flush();
    lines = coloredLines(&view);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(2).first, QStringLiteral("three"));
}

TEST(ConsoleTextEditTest, TheContextMenuOffersClear)
{
    ConsoleTextEdit view;
    view.appendText(QStringLiteral("output"));
    view.flush();
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QStringList offered;
    // The menu runs its own loop: it is answered from there.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            offered.append(action->text());
            if (action->text() == QLatin1String("Clear")) {
                // Closing the menu lets its loop end once this callback returns. Left open, it
                // would keep sendEvent below from returning.
                menu->close();
                action->trigger();
            }
        }
    });
    // The event goes to the viewport, since that is the widget of a scroll area that receives
    // mouse events; the position is given both in its coordinates and in global ones.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(offered.last(), QStringLiteral("Clear")) << "added after the standard entries";
    EXPECT_GT(offered.size(), 1);
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST(ConsoleLineEditTest, EnteredLinesGoToTheHistoryOnceAndTheArrowsWalkIt)
{
    ConsoleLineEdit input;
    QSignalSpy entered(&input, &ConsoleLineEdit::textEntered);
    QTest::keyClick(&input, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 0) << "an empty line sends nothing";
    EXPECT_TRUE(input.history().isEmpty());

    // The same line entered twice in a row is sent twice but remembered once, hence three signals
    // and two history entries.
    for (const char* line : { "var a = 1", "a + 1", "a + 1" }) {
        QTest::keyClicks(&input, QLatin1String(line));
        QTest::keyClick(&input, Qt::Key_Return);
        EXPECT_TRUE(input.text().isEmpty());
    }
    EXPECT_EQ(entered.count(), 3);
    EXPECT_EQ(input.history(), (QStringList{ QStringLiteral("var a = 1"), QStringLiteral("a + 1") }));

    // The walk starts behind the newest entry. Up gives "a + 1", then "var a = 1", and a third Up
    // stays there; Down gives "a + 1" again, and one more Down leaves the history with an empty
    // line.
    QTest::keyClick(&input, Qt::Key_Up);
    EXPECT_EQ(input.text(), QStringLiteral("a + 1"));
    QTest::keyClick(&input, Qt::Key_Up);
    EXPECT_EQ(input.text(), QStringLiteral("var a = 1"));
    QTest::keyClick(&input, Qt::Key_Up);
    EXPECT_EQ(input.text(), QStringLiteral("var a = 1")) << "the oldest entry ends the walk";
    QTest::keyClick(&input, Qt::Key_Down);
    EXPECT_EQ(input.text(), QStringLiteral("a + 1"));
    QTest::keyClick(&input, Qt::Key_Down);
    EXPECT_TRUE(input.text().isEmpty());

    QTest::keyClick(&input, Qt::Key_Up);
    // Escape has to reset the position as well as the text. If only the text were cleared, the
    // next Up would go on from "a + 1" to "var a = 1".
    QTest::keyClick(&input, Qt::Key_Escape);
    EXPECT_TRUE(input.text().isEmpty());
    QTest::keyClick(&input, Qt::Key_Up);
    EXPECT_EQ(input.text(), QStringLiteral("a + 1")) << "Escape left the history walk";
}

} // namespace
