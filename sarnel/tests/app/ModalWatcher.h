#pragma once

#include <QApplication>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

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
