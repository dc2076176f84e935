#pragma once

#include <QColor>

// The contrast of two colours as a ratio from 1 (the same) to 21 (black and white), from their
// relative luminance; texts read at 4.5 or more against what is behind them.
double contrastRatio(const QColor& a, const QColor& b);

// Of a light and a dark text colour, the one that reads better on the background: for names
// painted on a colour the user chose.
QColor readableTextColor(const QColor& background, const QColor& light = Qt::white, const QColor& dark = Qt::black);
