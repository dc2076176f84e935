/*
 * Writes curves as text and reads them back. Reading first matches the whole text against the
 * accepted form, then collects its number pairs by position and builds the kind of curve the name
 * chooses.
 */
#include "CurveText.h"

#include "CurveStrategy.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"

#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <algorithm>

QString curveText(const QString& className, const std::vector<std::pair<float, float>>& points)
{
    QString text = className + QLatin1Char('{');
    for (const auto& point : points) {
        text += QLatin1Char('(') + QString::number(point.first, 'f', 6) + QLatin1Char(',')
            + QString::number(point.second, 'f', 6) + QLatin1Char(')');
    }
    return text + QLatin1Char('}');
}

QString CurveStrategy::toString() const
{
    return QString();
}

QVariant curveStrategyToVariant(const CurveStrategyPointer& curve)
{
    return QVariant(curve ? curve->toString() : QString());
}

CurveStrategyPointer CurveStrategy::fromString(const QVariant& value)
{
    // Anchored, so text before or after the form is refused, as are spaces, exponents and fewer
    // than two pairs. Digits are optional, and a missing number reads as 0.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "(LinearPiecewiseCurveStrategy|LinearCurveStrategy)\\{(\\(([-+]?[0-9]*\\.?[0-9]*),([-+]?[0-9]*\\.?[0-9]*)\\)){2,}\\}")));
    static const QRegularExpression pair(QStringLiteral("([-+]?[0-9]*\\.?[0-9]*),([-+]?[0-9]*\\.?[0-9]*)"));
    const QString text = value.toString();
    const QRegularExpressionMatch whole = form.match(text);
    if (!whole.hasMatch())
        return nullptr;
    std::map<float, float> points;
    int from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch match = pair.match(text, from);
        if (!match.hasMatch())
            break;
        // The map sorts the pairs by position, and a later pair at the same position replaces the
        // earlier one: (0,1)(0,2) leaves only 0 -> 2.
        points[match.capturedRef(1).toFloat()] = match.capturedRef(2).toFloat();
        // Neighbouring pairs may share a character; an empty pair still moves the scan on.
        from = std::max(match.capturedStart() + match.capturedLength() - 1, match.capturedStart() + 1);
    }
    if (whole.captured(1) == QLatin1String("LinearPiecewiseCurveStrategy"))
        return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
    // The match guarantees at least one point, so both iterators are valid. Only the outermost
    // points count; pairs between them are dropped.
    const auto first = points.begin();
    const auto last = std::prev(points.end());
    return std::make_shared<LinearCurveStrategy>(first->first, first->second, last->first, last->second);
}
