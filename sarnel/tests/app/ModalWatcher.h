#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

// Hands every modal widget that shows while it lives to a handler, which must close it; lets tests drive code
// that runs a dialog's own event loop. Each show is seen as it happens (an event filter on the application), so a
// dialog that opens and closes by itself between two turns of the event loop is handed too: once its own loop
// runs (a dialog closed in its show event, before its loop starts, would leave that loop running), or, when it
// hides before that, as it hides.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QWidget*)> handler)
        : mHandler(std::move(handler))
    {
        qApp->installEventFilter(this);
        // One already open when the watcher starts.
        if (QWidget* modal = QApplication::activeModalWidget())
            shown(modal);
    }

    ~ModalWatcher() override { qApp->removeEventFilter(this); }

    int seen() const { return mSeen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            if (widget->isModal())
                shown(widget);
        } else {
            if (widget->property(kClaimed).isValid())
                widget->setProperty(kClaimed, QVariant());
            if (mPending.contains(widget))
                hand(widget);
        }
        return false;
    }

private:
    void shown(QWidget* widget)
    {
        // Watchers alive at once: the newest (the first filter asked) takes the show.
        if (widget->property(kClaimed).toBool())
            return;
        widget->setProperty(kClaimed, true);
        mPending.removeAll(QPointer<QWidget>());
        mPending.append(widget);
        QPointer<QWidget> guard(widget);
        QTimer::singleShot(0, this, [this, guard] {
            if (guard && mPending.contains(guard))
                hand(guard.data());
        });
    }

    void hand(QWidget* widget)
    {
        mPending.removeAll(widget);
        ++mSeen;
        mHandler(widget);
    }

    static constexpr const char* kClaimed = "modalWatcherClaimed";
    std::function<void(QWidget*)> mHandler;
    QList<QPointer<QWidget>> mPending;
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
