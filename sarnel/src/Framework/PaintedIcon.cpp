#include "PaintedIcon.h"

#include "AppStyleProperties.h"

#include <QCache>
#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap badge(const IconPainter& d, const QString& text, bool on)
{
    QFont font;
    font.setPixelSize(d.fontPixelSize);
    const int width = d.width > 0 ? d.width : QFontMetrics(font).horizontalAdvance(text) + 8;
    QPixmap pixmap(width, d.height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    const QRectF box = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    if (d.plate) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, on ? QColor(250, 210, 76) : QColor(101, 101, 101));
        gradient.setColorAt(1, on ? QColor(204, 169, 49) : QColor(91, 90, 90));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPath(path);
        painter.setPen(Qt::black);
    } else if (on) {
        painter.setPen(d.accentColor);
        painter.setBrush(d.accentColor);
        painter.drawPath(path);
        painter.setPen(QColor(17, 17, 17));
    } else {
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(d.color);
    }
    painter.drawText(pixmap.rect(), int(d.alignment), text);
    return pixmap;
}

QString cacheKey(const IconPainter& d)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(d.text, d.offText, d.color.name(QColor::HexArgb), d.accentColor.name(QColor::HexArgb))
        .arg(d.width)
        .arg(d.height)
        .arg(d.fontPixelSize)
        .arg(int(d.alignment))
        .arg(int(d.plate));
}

} // namespace

QIcon paintedIcon(const IconPainter& description)
{
    static QHash<QString, QIcon> cache;
    const QString key = cacheKey(description);
    if (description.cached) {
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return found.value();
    }
    QIcon icon;
    const QString offText = description.offText.isEmpty() ? description.text : description.offText;
    icon.addPixmap(badge(description, offText, false), QIcon::Normal, QIcon::Off);
    icon.addPixmap(badge(description, description.text, true), QIcon::Normal, QIcon::On);
    if (description.cached)
        cache.insert(key, icon);
    return icon;
}

QIcon coloredIcon(const QString& text, const QColor& color)
{
    IconPainter description;
    description.text = text;
    description.color = QColor(240, 240, 240);
    description.accentColor = color;
    description.width = 0;
    description.height = 14;
    description.fontPixelSize = 10;
    description.alignment = Qt::AlignCenter;
    description.cached = true;
    return paintedIcon(description);
}

QIcon badgeIcon(const QString& text, const QColor& color, int width, int centred)
{
    IconPainter description;
    description.text = text;
    description.color = color;
    description.width = width;
    description.alignment = centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    return paintedIcon(description);
}

QIcon styleIcon(const QString& key)
{
    // Keyed by the key text itself: a hash as the key would let two keys show each other's icon.
    static QCache<QString, QIcon> cache(100);
    if (const QIcon* cached = cache.object(key))
        return *cached;
    auto* icon = new QIcon;
    const QString off = appStyleString(key + QStringLiteral(".Off"));
    const QString offPath = off.isEmpty() ? appStyleString(key) : off;
    if (!offPath.isEmpty()) {
        icon->addFile(offPath, QSize(), QIcon::Normal, QIcon::Off);
        icon->addFile(offPath, QSize(), QIcon::Selected, QIcon::Off);
    }
    const QString on = appStyleString(key + QStringLiteral(".On"));
    if (!on.isEmpty()) {
        icon->addFile(on, QSize(), QIcon::Normal, QIcon::On);
        icon->addFile(on, QSize(), QIcon::Selected, QIcon::On);
    }
    const QString disabled = appStyleString(key + QStringLiteral(".Disabled"));
    if (!disabled.isEmpty())
        icon->addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
    const QIcon result = *icon;
    cache.insert(key, icon, 1);
    return result;
}
