/*
 * Puts one wrapped label into a layout it installs itself, so the view must not have a layout yet;
 * the view owns both.
 */
#include "Editor/PendingViewLabel.h"

#include <QLabel>
#include <QVBoxLayout>

void showPendingViewNote(QWidget* view, const QString& text)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(text, view);
    label->setObjectName(QStringLiteral("pendingViewNote"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
    layout->addWidget(label);
}
