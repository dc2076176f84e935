#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

// Hands every modal widget that opens while it lives to a handler, which must close it; lets tests
// drive code that runs a dialog's own event loop.
class ModalWatcher
{
public:
    explicit ModalWatcher(std::function<void(QWidget*)> handler)
        : mHandler(std::move(handler))
    {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Marked rather than remembered by address, which a later dialog may reuse.
            if (modal && !modal->property("modalWatcherSeen").toBool()) {
                modal->setProperty("modalWatcherSeen", true);
                ++mSeen;
                mHandler(modal);
            }
        });
        mTimer.start();
    }

    int seen() const { return mSeen; }

private:
    std::function<void(QWidget*)> mHandler;
    QTimer mTimer;
    int mSeen = 0;
};

// Clicks the message box's button with this text (mnemonic "&" ignored); fails the test and
// rejects the box when there is none.
inline void clickMessageBoxButton(QWidget* modal, const QString& text)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    box->reject();
}
