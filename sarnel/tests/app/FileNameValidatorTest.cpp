// The name checks of in-place renames.
#include "Browser/FileNameValidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QStandardItemModel>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

namespace {

// Keeps the status tips a widget receives.
class TipCatcher : public QLineEdit
{
public:
    // One entry for each status tip event, in order of arrival.
    QStringList tips;

protected:
    // The event still goes on to QLineEdit, so recording changes nothing in how the widget
    // behaves.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::StatusTip)
            tips << static_cast<QStatusTipEvent*>(event)->tip();
        return QLineEdit::event(event);
    }
};

} // namespace

// Each row sets up a fresh validator and checks three results together: the state, the message
// kept by the validator and the tip sent to the focused widget.
TEST(FileNameValidator, NamesAreRatedAndRefusalsExplained)
{
    const QString characters = QStringLiteral("The following characters are not permitted: < > : \" / \\ | ? *");
    // Lacks the two slashes, which are permitted once path separators are allowed.
    const QString charactersInPaths = QStringLiteral("The following characters are not permitted: < > : \" | ? *");
    const struct {
        const char* input;
        // The position matters when whitespace is off: "a b" is refused at 2, just behind the
        // space, but accepted at 3.
        int cursor; // -1: at the end
        bool whitespace;
        // Also decides on a leading period: ".boom" is refused as a plain name and accepted as a
        // path.
        bool separators;
        // Intermediate rows (empty, trailing space, taken name) have no message, since typing on
        // can still mend them; each Invalid row has one.
        QValidator::State state;
        QString message;
    } cases[] = {
        { "boom.wav", -1, true, false, QValidator::Acceptable, {} },
        { "", -1, true, false, QValidator::Intermediate, {} },
        { "boom ", -1, true, false, QValidator::Intermediate, {} },
        { "Taken.WAV", -1, true, false, QValidator::Intermediate, {} },
        { " boom", -1, true, false, QValidator::Invalid, QStringLiteral("Leading whitespace is not permitted") },
        { ".boom", -1, true, false, QValidator::Invalid, QStringLiteral("Leading period is not permitted") },
        { ".boom", -1, true, true, QValidator::Acceptable, {} },
        { "a b", 2, false, false, QValidator::Invalid, QStringLiteral("Whitespace is not permitted") },
        { "a b", 3, false, false, QValidator::Acceptable, {} },
        { "a b", -1, true, false, QValidator::Acceptable, {} },
        { "a/b", -1, true, false, QValidator::Invalid, characters },
        { "a\\b", -1, true, false, QValidator::Invalid, characters },
        { "a/b", -1, true, true, QValidator::Acceptable, {} },
        { "a?b", -1, true, true, QValidator::Invalid, charactersInPaths },
        { "a<b", -1, true, false, QValidator::Invalid, characters },
        { "a\"b", -1, true, false, QValidator::Invalid, characters },
        { "a|b", -1, true, false, QValidator::Invalid, characters },
        { "a*b", -1, true, false, QValidator::Invalid, characters },
        { "a:b", -1, true, false, QValidator::Invalid, characters },
    };
    TipCatcher focused;
    focused.show();
    focused.activateWindow();
    focused.setFocus();
    // A widget has the focus only in the active window, so the catcher's window is made active by
    // hand.
    QApplication::setActiveWindow(&focused);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        FileNameValidator validator;
        validator.setAllowWhitespace(c.whitespace);
        validator.setAllowPathSeparators(c.separators);
        // Lower case on purpose: the row "Taken.WAV" must still be found taken.
        validator.addExistingName(QStringLiteral("taken.wav"));
        // validate() may change both the text and the position, so each row works on copies.
        QString input = QString::fromUtf8(c.input);
        int pos = c.cursor < 0 ? input.size() : c.cursor;
        focused.tips.clear();
        EXPECT_EQ(validator.validate(input, pos), c.state);
        EXPECT_EQ(validator.message(), c.message);
        // Where the platform does not grant the focus, the tips cannot arrive and are not checked;
        // state and message still are.
        if (QApplication::focusWidget() == &focused) {
            EXPECT_EQ(focused.tips, c.message.isEmpty() ? QStringList() : QStringList { c.message });
        }
    }
}

TEST(FileNameValidator, LineFeedsGoAndAnEmptyNameFallsBackToTheFormerOne)
{
    FileNameValidator validator;
    validator.setFallbackText(QStringLiteral("theme.wav"));
    // The line feed goes and the cursor moves with it: 12 characters with the cursor at 12 become
    // 11 with the cursor at 11.
    QString pasted = QStringLiteral("new\nname.wav");
    int pos = pasted.size();
    EXPECT_EQ(validator.validate(pasted, pos), QValidator::Acceptable);
    EXPECT_EQ(pasted, QStringLiteral("newname.wav"));
    EXPECT_EQ(pos, pasted.size());

    QString empty;
    validator.fixup(empty);
    EXPECT_EQ(empty, QStringLiteral("theme.wav"));
    // Text that is not empty after trimming is kept without its outer spaces, not replaced by the
    // fallback.
    QString padded = QStringLiteral("  x.wav ");
    validator.fixup(padded);
    EXPECT_EQ(padded, QStringLiteral("x.wav"));

    // A taken name tells which row has it, whatever its letter case.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Other.wav")));
    // The index given with the name is what existingIndex() hands back; a free name gives an
    // invalid index.
    validator.addExistingName(QStringLiteral("Other.wav"), model.index(0, 0));
    EXPECT_EQ(validator.existingIndex(QStringLiteral("OTHER.WAV")), model.index(0, 0));
    EXPECT_FALSE(validator.existingIndex(QStringLiteral("free.wav")).isValid());
}

// Runs the validator inside a real line edit, where each key press is validated, to see that the
// reason travels from the edit up to its window.
TEST(FileNameValidator, ARefusalOfTypedTextReachesTheWindowsStatusBar)
{
    QMainWindow window;
    auto* edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    QStatusBar* bar = window.statusBar();
    FileNameValidator validator;
    edit->setValidator(&validator);
    window.show();
    QApplication::setActiveWindow(&window);
    // The key presses depend on the edit having the focus, so the test stops here if the window
    // does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // The first four keys pass one by one; only the question mark is refused, so "kick" stays.
    QTest::keyClicks(edit, QStringLiteral("kick?"));
    // The refused character is not taken, and the window says why.
    EXPECT_EQ(edit->text(), QStringLiteral("kick"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("The following characters are not permitted: < > : \" / \\ | ? *"));
    EXPECT_EQ(edit->whatsThis(), bar->currentMessage());
    // The validator was declared after the window and is destroyed before it, so the edit lets go
    // of it first.
    edit->setValidator(nullptr);
}
