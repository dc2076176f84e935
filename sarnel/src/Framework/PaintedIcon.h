#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// How a text badge icon looks: drawn once per description and kept in a process-wide cache
// when `cached` is set.
struct IconPainter
{
    QString text;
    // The text of the unchecked state; empty for the same text.
    QString offText;
    QColor color;
    QColor accentColor;
    // 0 fits the width to the text.
    int width = 0;
    int height = 14;
    int fontPixelSize = 10;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool cached = true;
    // The deck's text plate instead of the badge: black text on a rounded plate with a grey
    // gradient (Off) or a gold one (On); the colours above are not used.
    bool plate = false;
};

// The badge of a description: for the Off state an outlined rounded box with the text in the
// text colour, for the On state the box filled in the accent colour with dark text (or the
// plate, when the description asks for it).
QIcon paintedIcon(const IconPainter& description);
// A text badge in the strip style with the given accent colour.
QIcon coloredIcon(const QString& text, const QColor& color);
// A text badge of browser rows: the text and its outline in the colour. `width` 0 fits the
// text; `centred` non-zero centres it.
QIcon badgeIcon(const QString& text, const QColor& color, int width, int centred);
// The icon of a style key's image: K".Off" (or K) for the Off state, K".On" for the On state,
// both also for the Selected mode, and K".Disabled" for the Disabled mode. The latest 100
// icons are cached by key, so a table entry changed later is seen once its icon is evicted.
QIcon styleIcon(const QString& key);
