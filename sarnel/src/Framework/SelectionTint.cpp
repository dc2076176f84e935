/*
 * Reads colours from the application style and derives the selected look of a themed colour from
 * them.
 */
#include "SelectionTint.h"

#include "AppStyleProperties.h"

#include <QString>
#include <QStringList>

#include <algorithm>

QColor styleColor(const QString& key)
{
    const QString text = appStyleString(key);
    // A comma marks the decimal form; anything else goes to QColor, which is invalid for a text it
    // cannot read.
    if (!text.contains(QLatin1Char(',')))
        return QColor(text);
    // "r, g, b, a": a part that is no number, or is missing, reads as 0; a missing alpha as 255.
    const QStringList parts = text.split(QLatin1Char(','));
    int components[4] = { 0, 0, 0, 255 };
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        components[i] = parts.at(i).trimmed().toInt();
    for (const int component : components) {
        if (component < 0 || component > 255)
            return QColor();
    }
    return QColor(components[0], components[1], components[2], components[3]);
}

QColor blendColors(const QColor& first, const QColor& second, float t)
{
    // The cast cuts off instead of rounding: from 1 to 0 at t = 0.6f gives 101.99…, hence 101.
    const auto mix = [t](qreal a, qreal b) { return int((a * (1.0 - t) + b * t) * 255.0); };
    return QColor(mix(first.redF(), second.redF()), mix(first.greenF(), second.greenF()),
        mix(first.blueF(), second.blueF()), 255);
}

QColor selectionTint(const QColor& color, bool selected)
{
    if (!selected)
        return color;
    const QColor mixed = blendColors(color, styleColor(QStringLiteral("BrowserTree.Selection")), 0.6f);
    // Only the hue comes from the blend. Saturation starts from the original colour and stops at
    // 255, so 40 becomes 115 and 200 becomes 255.
    const int saturation = std::min(color.hsvSaturation() + 75, 255);
    return QColor::fromHsv(mixed.hsvHue(), saturation, color.value(), color.alpha());
}
