// The in-place popup editor driven by keys and mouse presses: what confirms, what closes
// without confirming, and that a closed popup deletes itself.
#include "Editor/PopupLineEdit.h"

#include <QApplication>
#include <QIntValidator>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds one popup at a time together with a spy on its confirmations. The guarded pointer turns
// null when the popup is deleted, so a test can check for the deletion and TearDown() can still
// run after it.
class PopupLineEditTest : public ::testing::Test
{
protected:
    // A shown popup with the text, its first selection made.
    PopupLineEdit* open(const QString& text, QValidator* validator = nullptr)
    {
        auto* popup = new PopupLineEdit(text);
        if (validator) {
            // A line edit does not take ownership of its validator, so the popup is made its
            // parent and the two are deleted together.
            validator->setParent(popup);
            popup->setValidator(validator);
        }
        popup->setGeometry(100, 100, 160, 24);
        popup->show();
        // Handles what showing the popup has queued, so that a test's first key or press meets a
        // popup that is fully shown.
        QCoreApplication::processEvents();
        mPopup = popup;
        // A new spy starts at zero, so a test that opens several popups in a loop can expect a
        // count of one in every round.
        mSpy = std::make_unique<QSignalSpy>(popup, &PopupLineEdit::editConfirmed);
        return popup;
    }

    // Lets the deferred deletion of a closed popup run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Deletes a popup the test left open, or closed without calling settle(). When it has already
    // gone the guard is null, and deleting null does nothing.
    void TearDown() override { delete mPopup.data(); }

    QPointer<PopupLineEdit> mPopup;
    std::unique_ptr<QSignalSpy> mSpy;
};

TEST_F(PopupLineEditTest, IsAPopupThatDeletesItselfWhenClosed)
{
    // Made on the stack, so it must not be closed here: with this attribute set, closing would
    // delete an object the stack owns.
    PopupLineEdit popup(QStringLiteral("x"));
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(popup.hasFrame());
}

TEST_F(PopupLineEditTest, ReturnOrEnterConfirmsAnAcceptableTextOnceAndCloses)
{
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter }) {
        PopupLineEdit* popup = open(QStringLiteral("Kick"));
        QTest::keyClick(popup, key);
        ASSERT_EQ(mSpy->count(), 1) << key;
        EXPECT_EQ(mSpy->at(0).at(0).toString(), QStringLiteral("Kick"));
        EXPECT_FALSE(popup->isVisible());
        // Until this call the closed popup still exists, which is why isVisible() can be asked
        // just above. Afterwards the raw pointer dangles and mPopup is the one to ask.
        settle();
        EXPECT_TRUE(mPopup.isNull()) << "a closed popup is deleted";
    }
}

TEST_F(PopupLineEditTest, ShowingSelectsTheWholeTextSoTypingReplacesIt)
{
    PopupLineEdit* popup = open(QStringLiteral("Old name"));
    EXPECT_EQ(popup->selectedText(), QStringLiteral("Old name"));
    QTest::keyClicks(popup, QStringLiteral("New"));
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_EQ(mSpy->count(), 1);
    EXPECT_EQ(mSpy->at(0).at(0).toString(), QStringLiteral("New"));
}

TEST_F(PopupLineEditTest, WithoutValidatorEveryTextIsAcceptedEvenTheEmptyOneUntrimmed)
{
    // The first round types a null string. It compares equal to an empty one, so the test does not
    // tell the two apart.
    for (const QString& typed : { QString(), QStringLiteral("  spaced  ") }) {
        PopupLineEdit* popup = open(QStringLiteral("Text"));
        popup->setText(typed);
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_EQ(mSpy->count(), 1);
        EXPECT_EQ(mSpy->at(0).at(0).toString(), typed);
        settle();
    }
}

TEST_F(PopupLineEditTest, AnIntermediateOrInvalidTextClosesWithoutConfirming)
{
    // With the range 10 to 99, "50" is acceptable from the start, so the later refusal comes from
    // the changed text alone.
    PopupLineEdit* popup = open(QStringLiteral("50"), new QIntValidator(10, 99));
    EXPECT_TRUE(popup->isTextAcceptable());
    // "5" could still become a number in range: intermediate, so not confirmed.
    popup->setText(QStringLiteral("5"));
    EXPECT_FALSE(popup->isTextAcceptable());
    EXPECT_EQ(popup->text(), QStringLiteral("5")) << "the test must not fix the text up";
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(mSpy->count(), 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupLineEditTest, EscapeNeverConfirms)
{
    PopupLineEdit* popup = open(QStringLiteral("Acceptable"));
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    settle();
    EXPECT_TRUE(mPopup.isNull());
    EXPECT_EQ(mSpy->count(), 0);
}

TEST_F(PopupLineEditTest, APressOutsideConfirmsAndAPressInsideOnlyMovesTheCursor)
{
    PopupLineEdit* popup = open(QStringLiteral("Inside"));
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(4, popup->height() / 2));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(mSpy->count(), 0);
    EXPECT_EQ(popup->cursorPosition(), 0) << "the press placed the cursor at the start";

    // The position is relative to the popup: it is 160 px wide, so x = 210 lies 50 px past its
    // right edge.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(popup->width() + 50, 5));
    ASSERT_EQ(mSpy->count(), 1);
    EXPECT_EQ(mSpy->at(0).at(0).toString(), QStringLiteral("Inside"));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupLineEditTest, APressOutsideWithAnIntermediateTextClosesWithoutConfirming)
{
    PopupLineEdit* popup = open(QStringLiteral("5"), new QIntValidator(10, 99));
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(mSpy->count(), 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(PopupLineEditTest, AFocusLossMadeByOtherCodeConfirms)
{
    PopupLineEdit* popup = open(QStringLiteral("Focus"));
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Delivered at once rather than queued, so the outcome can be checked on the next line and the
    // event can live on the stack.
    QCoreApplication::sendEvent(popup, &out);
    ASSERT_EQ(mSpy->count(), 1);
    EXPECT_FALSE(popup->isVisible());
}

} // namespace
