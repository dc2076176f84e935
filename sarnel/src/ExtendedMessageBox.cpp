/*
 * Offers a message box to the interceptors first and lets Qt show it only when they answer 0.
 * exec() hands over the box itself. The static functions hand over a temporary one, because Qt's
 * own versions build a plain QMessageBox that would not pass through this exec().
 */
#include "ExtendedMessageBox.h"

#include "MessageBoxInterceptor.h"

#include <QAbstractButton>

namespace {

int interceptedAnswer(const QString& title, const QString& text, QMessageBox::StandardButtons buttons)
{
    // A stand-in the interceptors inspect; it is never shown.
    ExtendedMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(buttons);
    return messageBoxInterceptorAnswer(&box);
}

} // namespace

ExtendedMessageBox::ExtendedMessageBox(QWidget* parent)
    : QMessageBox(parent)
{
}

int ExtendedMessageBox::exec()
{
    // A box given no button of its own shows an Ok (its details button aside): the interceptors are
    // offered it too.
    const QList<QAbstractButton*> present = buttons();
    // A detailed text makes QMessageBox add a details button with ActionRole, so a list holding
    // just that one still lacks a button that closes the box.
    const bool onlyDetails = present.size() == 1 && !detailedText().isEmpty() && buttonRole(present.first()) == ActionRole;
    if (standardButtons() == NoButton && (present.isEmpty() || onlyDetails))
        setStandardButtons(Ok);
    const int answer = messageBoxInterceptorAnswer(this);
    if (answer != 0)
        return answer;
    return QMessageBox::exec();
}

QMessageBox::StandardButton ExtendedMessageBox::information(QWidget* parent, const QString& title,
    const QString& text, StandardButtons buttons, StandardButton defaultButton)
{
    // NoButton is 0, so 0 means unanswered. The default button reaches only Qt's box, not the
    // interceptors.
    if (const int answer = interceptedAnswer(title, text, buttons))
        return static_cast<StandardButton>(answer);
    return QMessageBox::information(parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton ExtendedMessageBox::warning(QWidget* parent, const QString& title,
    const QString& text, StandardButtons buttons, StandardButton defaultButton)
{
    if (const int answer = interceptedAnswer(title, text, buttons))
        return static_cast<StandardButton>(answer);
    return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}
