#include "ApplicationStyle.h"

#include <QStyleFactory>
#include <QWidget>

ApplicationProxyStyle::ApplicationProxyStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
{
}

void ApplicationProxyStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    if (element == PE_IndicatorItemViewItemDrop) {
        if (auto* view = dynamic_cast<const OwnDropIndicator*>(widget)) {
            view->drawDropIndicator(*option, painter);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ApplicationProxyStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}

int ApplicationProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarExtent)
        return 11;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ApplicationProxyStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    if (type == CT_TabWidget)
        return contentsSize;
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}
