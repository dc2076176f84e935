/*
 * Loads deck images from compiled-in resources and paints one of them centred in a widget.
 */
#include "Deck/PluginLogoGraphicsWidget.h"

#include <QPainter>

// Stays outside any namespace, as Q_INIT_RESOURCE requires.
static void registerEffectsDeckIcons()
{
    Q_INIT_RESOURCE(EffectsDeckIcons);
}

QPixmap effectsDeckImage(const QString& resourcePath)
{
    // The static initialiser registers the resources once, before the first pixmap is loaded.
    static const bool registered = (registerEffectsDeckIcons(), true);
    Q_UNUSED(registered);
    return QPixmap(resourcePath);
}

PluginLogoGraphicsWidget::PluginLogoGraphicsWidget(const QString& resourcePath, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPixmap(effectsDeckImage(resourcePath))
{
    setPreferredSize(mPixmap.size());
}

void PluginLogoGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPointF centre = rect().center();
    // Dividing by 2.0 keeps the half pixel: a width of 25 shifts by 12.5.
    painter->drawPixmap(QPointF(centre.x() - mPixmap.width() / 2.0, centre.y() - mPixmap.height() / 2.0), mPixmap);
}
