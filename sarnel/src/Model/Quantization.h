#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

// The quantization intervals of instruments and transition regions ("quantizationInterval"):
// 0 Off, 1 Two Bars, 2 One Bar, 3 Half Note, 4 Dotted Quarter Note, 5 Quarter Note, 6 Eighth
// Note, 7 to 12 Three to Eight Bars.

// The display names, in value order; shared.
const QStringList& quantizationIntervalNames();
// The runtime's {unit, multiplier}: unit 0 none, 1 bars, 2 eighth notes; {0, 0} out of range.
QPair<int, int> runtimeQuantization(int interval);
// The interval's length in beats for a time signature of `beatsPerBar` over `beatUnit`; 1 for Off.
double quantizationLengthInBeats(int interval, int beatsPerBar, int beatUnit);
// The short text: "1/2", "3/8", "1/4", "1/8" for the notes, else the number of bars.
QString quantizationIntervalLabel(int interval);

// Time signatures stay valid: the beat unit snaps down to 1, 2, 4, 8 or 16, and a bar holds 1 to 99 beats.
int snapBeatUnit(int beatUnit);
int clampBeatsPerBar(int beatsPerBar);
