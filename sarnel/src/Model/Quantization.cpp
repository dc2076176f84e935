/*
 * Translates the stored quantization interval into a display name, a runtime unit and multiplier,
 * a length in beats or a short label, and keeps time signatures in range. The name list and the
 * runtime table are both indexed by the interval, so their entries must stay in the same order.
 * The functions share no changing state.
 */
#include "Model/Quantization.h"

#include <algorithm>
#include <cmath>

const QStringList& quantizationIntervalNames()
{
    static const QStringList names { QStringLiteral("Off"), QStringLiteral("Two Bars"), QStringLiteral("One Bar"),
        QStringLiteral("Half Note"), QStringLiteral("Dotted Quarter Note"), QStringLiteral("Quarter Note"),
        QStringLiteral("Eighth Note"), QStringLiteral("Three Bars"), QStringLiteral("Four Bars"),
        QStringLiteral("Five Bars"), QStringLiteral("Six Bars"), QStringLiteral("Seven Bars"),
        QStringLiteral("Eight Bars") };
    return names;
}

QPair<int, int> runtimeQuantization(int interval)
{
    static const QPair<int, int> table[] = { { 0, 0 }, { 1, 2 }, { 1, 1 }, { 2, 4 }, { 2, 3 }, { 2, 2 }, { 2, 1 },
        { 1, 3 }, { 1, 4 }, { 1, 5 }, { 1, 6 }, { 1, 7 }, { 1, 8 } };
    if (interval < 0 || interval >= int(sizeof(table) / sizeof(table[0])))
        return qMakePair(0, 0);
    return table[interval];
}

double quantizationLengthInBeats(int interval, int beatsPerBar, int beatUnit)
{
    // A beat is the note the beat unit names, so a quarter note lasts beatUnit / 4 beats: in 6/8
    // it is 2 beats, a dotted quarter 3 and a bar 6.
    const double bar = beatsPerBar;
    const double quarter = beatUnit * 0.25;
    switch (interval) {
    case 1: return 2.0 * bar;
    case 2: return bar;
    case 3: return 2.0 * quarter;
    case 4: return 1.5 * quarter;
    case 5: return quarter;
    case 6: return 0.5 * quarter;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return (interval - 4) * bar;
    default: return 1.0;
    }
}

QString quantizationIntervalLabel(int interval)
{
    switch (interval) {
    case 3: return QStringLiteral("1/2");
    case 4: return QStringLiteral("3/8");
    case 5: return QStringLiteral("1/4");
    case 6: return QStringLiteral("1/8");
    // With one beat per bar the length equals the number of bars, so interval 9 gives (9 - 4) * 1
    // = "5".
    default: return QString::number(std::lround(quantizationLengthInBeats(interval, 1, 4)));
    }
}

// 3 gives 2, 6 gives 4, and zero or a negative unit gives 1.
int snapBeatUnit(int beatUnit)
{
    if (beatUnit > 15)
        return 16;
    if (beatUnit > 7)
        return 8;
    if (beatUnit >= 4)
        return 4;
    if (beatUnit < 2)
        return 1;
    return 2;
}

int clampBeatsPerBar(int beatsPerBar)
{
    return std::min(std::max(beatsPerBar, 1), 99);
}
