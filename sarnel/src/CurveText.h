#pragma once

#include <utility>
#include <vector>

class QString;

// "Name{(x0,y0)(x1,y1)...}" with every number in fixed notation with six decimals.
QString curveText(const QString& className, const std::vector<std::pair<float, float>>& points);
