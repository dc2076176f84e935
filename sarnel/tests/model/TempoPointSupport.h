#pragma once

#include "Model/TimelineRuler.h"

// A tempo marker's contribution to a tempo map, for tests that build maps without markers.
inline TempoPoint point(double position, double tempo, int numerator, int denominator)
{
    TempoPoint p;
    p.position = position;
    p.tempo = tempo;
    p.numerator = numerator;
    p.denominator = denominator;
    return p;
}
