#include "SelectionTint.h"

#include "AppStyleProperties.h"

#include <QString>

#include <algorithm>

QColor styleColor(const QString& key)
{
    return QColor(appStyleString(key));
}

QColor blendColors(const QColor& first, const QColor& second, float t)
{
    const auto mix = [t](qreal a, qreal b) { return int((a * (1.0 - t) + b * t) * 255.0); };
    return QColor(mix(first.redF(), second.redF()), mix(first.greenF(), second.greenF()),
        mix(first.blueF(), second.blueF()), 255);
}

QColor selectionTint(const QColor& color, bool selected)
{
    if (!selected)
        return color;
    const QColor mixed = blendColors(color, styleColor(QStringLiteral("BrowserTree.Selection")), 0.6f);
    const int saturation = std::min(color.hsvSaturation() + 75, 255);
    return QColor::fromHsv(mixed.hsvHue(), saturation, color.value(), color.alpha());
}
