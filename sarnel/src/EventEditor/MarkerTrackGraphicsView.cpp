#include "EventEditor/MarkerTrackGraphicsView.h"

#include <QGraphicsLinearLayout>

MarkerTrackGraphicsView::MarkerTrackGraphicsView(Parameter* parameter, QWidget* parent)
    : TrackGraphicsView(parameter, parent)
{
    setObjectName(QStringLiteral("MarkerTrackGraphicsView"));
    initContainerWidget();
}

TrackContainerGraphicsWidget* MarkerTrackGraphicsView::createContainerWidget()
{
    auto* container = new TrackContainerGraphicsWidget(parameter());
    container->setObjectName(QStringLiteral("MarkerTrackContainer"));
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, container);
    rows->setContentsMargins(0, 0, 0, 0);
    return container;
}

MarqueeSelectionWidget::MarqueeSelectionWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MarqueeSelectionWidget"));
    hide();
}

void MarqueeSelectionWidget::beginMarquee(const QPoint& point)
{
    Q_UNUSED(point);
}

void MarqueeSelectionWidget::updateMarquee(const QPoint& point)
{
    Q_UNUSED(point);
}

void MarqueeSelectionWidget::endMarquee()
{
}
