#pragma once

#include <QColor>

class QString;

// The colour of a style key: a colour name such as "#rrggbb", or "r, g, b, a" in decimal;
// invalid when the key is missing or a component lies outside 0 to 255.
QColor styleColor(const QString& key);
// (1 - t) of the first colour and t of the second, per red, green and blue; opaque.
QColor blendColors(const QColor& first, const QColor& second, float t);
// A themed colour's selected look: the hue turns to the style's selection colour and the
// saturation grows by 75, while brightness and transparency stay.
QColor selectionTint(const QColor& color, bool selected);
