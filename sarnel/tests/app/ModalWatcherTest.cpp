// The tests' modal watcher: every modal window that shows while it lives is handed to its handler once per show,
// however briefly it shows, and one watcher of several takes each show.
#include "ModalWatcher.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A dialog run in its own event loop that closes itself at its loop's first turn: open and closed between two
// turns of the caller's loop, as a quick build's window is.
void runSelfClosingDialog(int closeAfterMs)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Quick"));
    QTimer::singleShot(closeAfterMs, &dialog, &QDialog::accept);
    dialog.exec();
}

TEST(ModalWatcherTest, ADialogThatClosesByItselfAtOnceIsHandedToo)
{
    for (const int closeAfterMs : {0, 1, 20}) {
        SCOPED_TRACE(closeAfterMs);
        QStringList handed;
        ModalWatcher watcher([&](QWidget* modal) { handed.append(modal->windowTitle()); });
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            runSelfClosingDialog(closeAfterMs);
        EXPECT_EQ(handed, (QStringList {QStringLiteral("Quick"), QStringLiteral("Quick"), QStringLiteral("Quick"),
                              QStringLiteral("Quick"), QStringLiteral("Quick")}));
        EXPECT_EQ(watcher.seen(), 5);
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST(ModalWatcherTest, ABoxThatWaitsIsHandedInItsOwnLoopWhereItsAnswerEndsIt)
{
    int handed = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        ++handed;
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        clickMessageBoxButton(modal, QStringLiteral("No"));
    });
    // The same box shown twice is handed twice.
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Ask"), QStringLiteral("Sure?"), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.exec(), int(QMessageBox::No));
    EXPECT_EQ(box.exec(), int(QMessageBox::No));
    EXPECT_EQ(handed, 2);
}

TEST(ModalWatcherTest, OfTwoWatchersTheNewerTakesEachShow)
{
    int older = 0;
    int newer = 0;
    ModalWatcher first([&](QWidget* modal) {
        ++older;
        qobject_cast<QDialog*>(modal)->reject();
    });
    {
        ModalWatcher second([&](QWidget* modal) {
            ++newer;
            qobject_cast<QDialog*>(modal)->reject();
        });
        QDialog dialog;
        dialog.exec();
    }
    QDialog dialog;
    dialog.exec();
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 1);
}

} // namespace
