#include "PopupLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

PopupLineEdit::PopupLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_DeleteOnClose);
}

bool PopupLineEdit::isTextAcceptable() const
{
    const QValidator* checker = validator();
    if (!checker)
        return true;
    QString copy = text();
    int position = 0;
    return checker->validate(copy, position) == QValidator::Acceptable;
}

void PopupLineEdit::mousePressEvent(QMouseEvent* event)
{
    // A popup sees every press while it is open; one outside it confirms like a focus change.
    if (rect().contains(event->pos())) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    clearFocus();
    // The window system may not report the focus loss of a popup that keeps the grab.
    if (!mClosing)
        focusOutEvent(nullptr);
}

void PopupLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Closing must not confirm, even when the toolkit reports a focus loss on the way.
        mClosing = true;
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isTextAcceptable()) {
            const QString reason = refusal();
            if (!reason.isEmpty()) {
                showRefusal(reason);
                selectAll();
                return;
            }
        }
        clearFocus();
        if (!mClosing)
            focusOutEvent(nullptr);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void PopupLineEdit::focusOutEvent(QFocusEvent*)
{
    if (mClosing)
        return;
    mClosing = true;
    if (isTextAcceptable()) {
        const QString reason = refusal();
        if (reason.isEmpty())
            emit editConfirmed(text());
        else
            QToolTip::showText(mapToGlobal(rect().bottomLeft()), reason);
    }
    close();
}

void PopupLineEdit::showRefusal(const QString& reason)
{
    setToolTip(reason);
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #e04040; }"));
    QToolTip::showText(mapToGlobal(rect().bottomLeft()), reason, this);
}

void PopupLineEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    setFocus(Qt::PopupFocusReason);
    // The focus change places the cursor; selecting at the next turn of the event loop wins.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}
