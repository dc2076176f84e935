/*
 * Paints small button icons at run time, and loads others from image files named in the style
 * table. The painters hand a description and a painting lambda to one cache helper, which runs the
 * lambda only when no icon of that look is stored. Each painter keeps its own cache, because the
 * key describes the fields and not which painter drew them. The badge helpers only fill in a
 * description and so share the pill painter's cache. Pixmaps and the unlocked static caches tie
 * all of this to the GUI thread.
 */
#include "PaintedIcon.h"

#include "AppStyleProperties.h"

#include <QCache>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// The description's bold flag wins over the weight passed in. The size is in pixels, so the text
// keeps its proportion to pixmaps that are measured in pixels too.
QFont fontOf(const IconPainter& d, int weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(d.fontPixelSize);
    font.setWeight(d.bold ? QFont::Bold : weight);
    return font;
}

// Every drawn field by value, so two descriptions share an icon only when they look alike
// (the cacheable flag does not change the look).
QString cacheKey(const IconPainter& d)
{
    // A null off text gives "-" and any other gives "+" and the text, since null means "use the
    // normal text" while an empty one draws no word. Text "M" with no off text, colour #ff112233,
    // no accent, height 14 and drawText set gives "M|-|#ff112233||0|14|10|1|0".
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(d.text, d.offText.isNull() ? QStringLiteral("-") : QStringLiteral("+") + d.offText,
            d.color.isValid() ? d.color.name(QColor::HexArgb) : QString(),
            d.accentColor.isValid() ? d.accentColor.name(QColor::HexArgb) : QString())
        .arg(d.width)
        .arg(d.height)
        .arg(d.fontPixelSize)
        .arg(int(d.drawText))
        .arg(int(d.bold));
}

// Returns icons by value, because a pointer into the cache dies with its entry.
QIcon cachedIcon(QCache<QString, QIcon>& cache, const IconPainter& d, const std::function<QIcon()>& make)
{
    const QString key = cacheKey(d);
    if (const QIcon* found = cache.object(key))
        return *found;
    const QIcon icon = make();
    // The flag governs storing only: an uncached description still gets an icon that a cached one
    // of the same look left behind. Each entry costs 1, so a cache's limit is a number of icons.
    if (d.cached)
        cache.insert(key, new QIcon(icon), 1);
    return icon;
}

// Paints one state of the word icon. The on state is a filled shape with dark text, the off state
// an outline with the text in the description's colour.
QPixmap pill(const IconPainter& d, bool on, bool abbreviated)
{
    const QFont font = fontOf(d);
    const QFontMetrics metrics(font);
    QString text = !on && !d.offText.isNull() ? d.offText : d.text;
    // The short variant is the first letter and a dot: "Solo" becomes "S.".
    if (abbreviated)
        text = text.left(1) + QLatin1Char('.');
    // This colour is for the outline and the fill. With an accent colour the off outline turns
    // grey, while the off text further down still takes the description's own colour.
    QColor color = d.color;
    if (d.accentColor.isValid())
        color = on ? d.accentColor : QColor(128, 128, 128);
    const int height = d.height != 0 ? d.height : metrics.height() + 6;
    // The short variant ignores a fixed width, otherwise it would come out no narrower than the
    // full one. The 8 pixels of margin are added to a fixed width as well: 20 gives a pixmap 28
    // wide.
    const int width = d.width != 0 && !abbreviated ? d.width : metrics.horizontalAdvance(text);
    QPixmap pixmap(width + 8, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(color);
    painter.setBrush(on ? QBrush(color) : QBrush(Qt::NoBrush));
    // The pen straddles the edge of the rectangle, so the inset of 1 keeps the smoothed outline
    // from being cut off at the pixmap's border.
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(1, 1, -1, -1), 2, 2);
    const QColor ink = on ? QColor(17, 17, 17) : d.color;
    if (d.drawText) {
        painter.setPen(ink);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
        return pixmap;
    }
    QPainterPath path;
    path.addText(0, metrics.height() * 0.5, font, text);
    const QRectF bounds = path.boundingRect();
    // Horizontally the real bounds are centred, less their left edge, as glyphs need not start at
    // 0. Vertically only the font and pixmap heights count, so words with and without descenders
    // share a baseline: font height 12 in a pixmap 18 high puts it at 6 + 9 - 2 = 13.
    path.translate((pixmap.width() - bounds.width()) / 2.0 - bounds.left(), pixmap.height() / 2.0 - 2.0);
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, ink);
    return pixmap;
}

// Width and height must both be set here, as there is no fallback to the text's size. A zero gives
// a null pixmap, which is returned before a painter is opened on it.
QPixmap gradientPill(const IconPainter& d, const QColor& top, const QColor& bottom)
{
    QPixmap pixmap(d.width, d.height);
    pixmap.fill(Qt::transparent);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient gradient(0, 0, 0, d.height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(pixmap.rect()), 2, 2);
    // The text is first tried as an image path, and only when nothing loads is it drawn as a word.
    // The picture keeps its own size: 16 wide in a pill of 20 starts at x = 2, and a larger one
    // gets a negative start and is cropped on both sides.
    const QPixmap picture(d.text);
    if (!picture.isNull()) {
        painter.drawPixmap((d.width - picture.width()) / 2, (d.height - picture.height()) / 2, picture);
        return pixmap;
    }
    const QFont font = fontOf(d);
    QPainterPath path;
    path.addText(0, QFontMetrics(font).height() / 2, font, d.text);
    const QRectF bounds = path.boundingRect();
    path.translate((d.width - bounds.width()) / 2.0 - bounds.left(), d.height / 2.0);
    painter.fillPath(path, Qt::black);
    return pixmap;
}

QPixmap boldText(const IconPainter& d, const QColor& color)
{
    // 75 equals QFont::Bold on the 0 to 99 weight scale, so the description's bold flag changes
    // nothing here.
    const QFont font = fontOf(d, 75);
    const QFontMetrics metrics(font);
    const int width = d.width != 0 ? d.width : metrics.horizontalAdvance(d.text);
    const int height = d.height != 0 ? d.height : metrics.height();
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(color);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, d.text);
    return pixmap;
}

} // namespace

// Full and short pixmaps are added under the same mode and state, and QIcon picks between them by
// the size asked for.
QIcon paintedIcon(const IconPainter& description)
{
    static QCache<QString, QIcon> cache(40);
    return cachedIcon(cache, description, [&] {
        QIcon icon;
        icon.addPixmap(pill(description, false, false), QIcon::Normal, QIcon::Off);
        icon.addPixmap(pill(description, true, false), QIcon::Normal, QIcon::On);
        icon.addPixmap(pill(description, false, true), QIcon::Normal, QIcon::Off);
        icon.addPixmap(pill(description, true, true), QIcon::Normal, QIcon::On);
        // Only the text colour is changed in the copy. The selected pixmaps are off pills, so with
        // an accent colour their outline stays grey, and without one it turns dark like the text.
        IconPainter selected = description;
        selected.color = QColor(17, 17, 17);
        icon.addPixmap(pill(selected, false, false), QIcon::Selected, QIcon::Off);
        icon.addPixmap(pill(selected, false, true), QIcon::Selected, QIcon::Off);
        return icon;
    });
}

QIcon paintedGradientIcon(const IconPainter& description)
{
    static QCache<QString, QIcon> cache(40);
    return cachedIcon(cache, description, [&] {
        const QPixmap off = gradientPill(description, QColor(101, 101, 101), QColor(91, 90, 90));
        const QPixmap on = gradientPill(description, QColor(250, 210, 76), QColor(204, 169, 49));
        QIcon icon;
        // Adding the same pixmaps for the Selected mode keeps QIcon from having the style tint
        // them in a selected row.
        icon.addPixmap(off, QIcon::Normal, QIcon::Off);
        icon.addPixmap(off, QIcon::Selected, QIcon::Off);
        icon.addPixmap(on, QIcon::Normal, QIcon::On);
        icon.addPixmap(on, QIcon::Selected, QIcon::On);
        return icon;
    });
}

QIcon paintedTextIcon(const IconPainter& description)
{
    static QCache<QString, QIcon> cache(10);
    return cachedIcon(cache, description, [&] {
        QIcon icon;
        // A factor of 200 halves the colour's brightness (240 becomes 120), and 100 leaves it
        // unchanged.
        icon.addPixmap(boldText(description, description.color.darker(200)), QIcon::Normal, QIcon::Off);
        icon.addPixmap(boldText(description, description.color.darker(100)), QIcon::Normal, QIcon::On);
        return icon;
    });
}

QIcon coloredIcon(const QString& text, const QColor& color)
{
    IconPainter description;
    description.text = text;
    description.color = QColor(240, 240, 240);
    description.accentColor = color;
    description.height = 14;
    description.drawText = true;
    return paintedIcon(description);
}

// No accent colour is set, so the outline, the off text and the on fill all take the given colour.
QIcon badgeIcon(const QString& text, const QColor& color, int width, int centred)
{
    IconPainter description;
    description.text = text;
    description.color = color;
    description.width = width;
    description.drawText = centred != 0;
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
    // The ".Off" entry wins and the bare key is the fallback. The On and Disabled images have no
    // such fallback: without an entry QIcon derives them from what was added.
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
    // Copied before the insert, which hands the heap icon to the cache, free to delete it from
    // then on.
    const QIcon result = *icon;
    // A key the table does not hold yet (no table set, or one without it) is not cached: a
    // button made before the table was set would otherwise stay without its picture for good.
    if (result.isNull())
        delete icon;
    else
        cache.insert(key, icon, 1);
    return result;
}
