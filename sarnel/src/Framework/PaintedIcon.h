#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// What a painted word icon shows. Small buttons show a short word instead of a picture; their
// icons are painted at run time from this description and kept in a cache per look.
struct IconPainter
{
    QString text;
    // Shown by `paintedIcon` in the Off state instead of the text, when not null.
    QString offText;
    // The text colour (and, without a fill colour, the outline's and the fill's).
    QColor color;
    // `paintedIcon`'s fill in the On state.
    QColor accentColor;
    // 0 takes the text's width.
    int width = 0;
    // 0 takes the font's height (plus 6 for `paintedIcon`).
    int height = 0;
    int fontPixelSize = 10;
    // The text in bold: a small word whose thin strokes would read too faint.
    bool bold = false;
    // `paintedIcon` draws the text as text (true) or as a filled path (false).
    bool drawText = false;
    // Whether the made icon goes into its look's cache.
    bool cached = true;
};

// A rounded pill, outlined when off and filled when on, with a narrower abbreviated variant
// for small sizes and a dark-text variant for the selected mode. The latest 40 are cached.
QIcon paintedIcon(const IconPainter& description);
// A rounded pill with a vertical gradient (grey off, gold on) and a centred picture (the text
// as a picture path) or black text. The latest 40 are cached.
QIcon paintedGradientIcon(const IconPainter& description);
// Bold text only, darker when off. The latest 10 are cached.
QIcon paintedTextIcon(const IconPainter& description);
// A text badge in the strip style with the given accent colour.
QIcon coloredIcon(const QString& text, const QColor& color);
// A text badge of browser rows in the colour; `width` 0 fits the text; `centred` non-zero
// draws it as text, centred.
QIcon badgeIcon(const QString& text, const QColor& color, int width, int centred);
// The icon of a style key's image: K".Off" (or K) for the Off state, K".On" for the On state,
// both also for the Selected mode, and K".Disabled" for the Disabled mode. The latest 100
// icons are cached by key, so a table entry changed later is seen once its icon is evicted.
QIcon styleIcon(const QString& key);
