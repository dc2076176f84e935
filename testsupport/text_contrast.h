// The contrast of two colours as the legibility figure defines it (1 for the same colour, 21 for
// black on white), computed here on its own so that tests do not take the tool's figure as their
// oracle.
#pragma once

#include <QColor>
#include <QRgb>

#include <algorithm>
#include <cmath>

namespace ZevoTest {

// Relative luminance of an sRGB colour.
inline double relativeLuminance(const QColor& colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

inline double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double contrast(QRgb a, QRgb b)
{
    return contrast(QColor(a), QColor(b));
}

} // namespace ZevoTest
