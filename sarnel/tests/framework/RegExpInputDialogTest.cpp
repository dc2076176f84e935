/*
 * Exercises the text prompt by running it modally and acting on it from inside its own event loop.
 * Each test queues an action first, then makes the blocking call; the action edits or inspects the
 * dialog and closes it, which lets the call return the text.
 */
#include "RegExpInputDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `action` on the dialog once it is shown modally.
void whenShown(const std::function<void(RegExpInputDialog*)>& action)
{
    // The zero timer cannot fire until an event loop runs, and the modal dialog starts that loop.
    // It must therefore be queued before the prompt is called.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<RegExpInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog shown";
            return;
        }
        action(dialog);
    });
}

} // namespace

TEST(RegExpInputDialogTest, FileNamesRefuseReservedCharacters)
{
    QString typed;
    bool okWithEmptyText = false;
    whenShown([&](RegExpInputDialog* dialog) {
        dialog->lineEdit()->clear();
        okWithEmptyText = dialog->isOkEnabled();
        // Typed key by key, so each refused character is dropped alone and the rest of the text
        // goes in.
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral("kick: drum/1.wav-A?*|<>\"\\"));
        typed = dialog->text();
        dialog->accept();
    });
    const QString name = promptForFileName(nullptr, QStringLiteral("Name"), QStringLiteral("File name:"), QStringLiteral("x"));
    EXPECT_TRUE(okWithEmptyText);
    EXPECT_EQ(typed, QStringLiteral("kick drum1.wav-A"));
    EXPECT_EQ(name, typed);
}

TEST(RegExpInputDialogTest, AnAcceptedEmptyTextIsEmptyAndACancelIsNull)
{
    whenShown([](RegExpInputDialog* dialog) {
        EXPECT_TRUE(dialog->isOkEnabled());
        dialog->accept();
    });
    const QString empty = promptForFileName(nullptr, QStringLiteral("Name"), QStringLiteral("File name:"), QString());
    EXPECT_TRUE(empty.isEmpty());
    // isEmpty() is true for a null string as well, so only this check separates an accepted empty
    // name from a cancel.
    EXPECT_FALSE(empty.isNull());

    whenShown([](RegExpInputDialog* dialog) { dialog->reject(); });
    // Starts as true so that the false below must come from the call.
    bool accepted = true;
    const QString cancelled = RegExpInputDialog::getText(nullptr, QStringLiteral("Name"), QStringLiteral("Name:"),
        QStringLiteral("abc"), QRegularExpression(QStringLiteral("^[a-z]+$")), &accepted);
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_FALSE(accepted);
}

TEST(RegExpInputDialogTest, AnUnacceptableInitialTextOpensWithOkDisabled)
{
    // Both flags start opposite to what is expected, so an action that never ran fails the test.
    bool enabledAtStart = true;
    bool enabledAfterFix = false;
    whenShown([&](RegExpInputDialog* dialog) {
        enabledAtStart = dialog->isOkEnabled();
        dialog->lineEdit()->setText(QStringLiteral("fine"));
        enabledAfterFix = dialog->isOkEnabled();
        dialog->accept();
    });
    const QString name = promptForFileName(nullptr, QStringLiteral("Name"), QStringLiteral("File name:"), QStringLiteral("why?"));
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(enabledAfterFix);
    EXPECT_EQ(name, QStringLiteral("fine"));
}
