#pragma once

#include <QLineEdit>
#include <QToolTip>

// A plain text field's refusal where it can be seen: a red frame and the reason as its tool tip,
// shown at once beside it. An empty reason takes both away.
inline void showFieldRefusal(QLineEdit* field, const QString& reason)
{
    field->setStyleSheet(reason.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #e0413a; }"));
    field->setToolTip(reason);
    if (!reason.isEmpty())
        QToolTip::showText(field->mapToGlobal(field->rect().bottomLeft()), reason, field);
}
