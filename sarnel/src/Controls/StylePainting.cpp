/*
 * Shared drawing helpers for the controls: a cached selection tint for pixmaps, the pen setups for
 * scope marks, and one-time registration of the image resources.
 */
#include "Controls/StylePainting.h"

#include "Framework/SelectionTint.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPen>

static void registerControlsIcons()
{
    // Q_INIT_RESOURCE declares an external function and so cannot stand inside a namespace, hence
    // this global helper.
    Q_INIT_RESOURCE(ControlsIcons);
}

void initControlsResources()
{
    // The static initialiser runs once, however often the function is called.
    static const bool registered = (registerControlsIcons(), true);
    Q_UNUSED(registered);
}

QPixmap tintedPixmap(const QPixmap& pixmap, bool tint)
{
    if (!tint)
        return pixmap;
    if (pixmap.isNull())
        return QPixmap();
    static QCache<qint64, QPixmap> cache(20);
    const qint64 key = pixmap.cacheKey();
    if (const QPixmap* cached = cache.object(key))
        return *cached;
    // This format stores each pixel as a non-premultiplied QRgb, which the cast of the scan line
    // below depends on.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor tinted = selectionTint(QColor::fromRgba(line[x]), true);
            line[x] = qRgba(tinted.red(), tinted.green(), tinted.blue(), qAlpha(line[x]));
        }
    }
    auto* result = new QPixmap(QPixmap::fromImage(image));
    // Copied before the insert, because the cache takes ownership of the pointer and may delete
    // it; the copy shares the pixel data.
    const QPixmap copy = *result;
    cache.insert(key, result, 1);
    return copy;
}

void drawScopeMarker(QPainter& painter, const QPointF& centre)
{
    painter.setPen(QPen(QBrush(styleColor(QStringLiteral("Editor.Scope.Color"))), 1.5, Qt::SolidLine,
        Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(centre + QPointF(-3, 0), centre + QPointF(3, 0));
    painter.drawLine(centre + QPointF(0, -3), centre + QPointF(0, 3));
}

void setScopeOutlinePen(QPainter& painter)
{
    painter.setPen(QPen(styleColor(QStringLiteral("Editor.Scope.Color")), 1.5, Qt::DashLine));
    // Without a brush the outlined shape stays empty.
    painter.setBrush(Qt::NoBrush);
}
