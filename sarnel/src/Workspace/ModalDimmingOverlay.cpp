/*
 * Lays a child widget over a window and shows it while the application has an active modal widget.
 * A change of focus window or the destruction of the modal dialog runs updateVisibility, the event
 * filter keeps the size equal to the window's, and each show restarts the fade whose current
 * colour paintEvent fills in.
 */
#include "ModalDimmingOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

ModalDimmingOverlay::ModalDimmingOverlay(QWidget* window)
    : QWidget(window)
{
    setAcceptDrops(true);
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    mAnimation.setDuration(250);
    mAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    mAnimation.setStartValue(QColor(0, 0, 0, 0));
    mAnimation.setEndValue(QColor(0, 0, 0, 120));
    connect(&mAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ModalDimmingOverlay::updateVisibility);
    resize(window->size());
    setVisible(QApplication::activeModalWidget() != nullptr);
    raise();
}

void ModalDimmingOverlay::updateVisibility()
{
    QWidget* modal = QApplication::activeModalWidget();
    setVisible(modal != nullptr);
    // Sibling widgets created or raised since the last call would otherwise lie above the dimming.
    raise();
    // This runs repeatedly for the same dialog; the unique connection keeps the calls from piling
    // up.
    if (modal)
        connect(modal, &QObject::destroyed, this, &ModalDimmingOverlay::updateVisibility, Qt::UniqueConnection);
}

bool ModalDimmingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void ModalDimmingOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mAnimation.stop();
    mAnimation.start();
}

void ModalDimmingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), mAnimation.currentValue().value<QColor>());
}
