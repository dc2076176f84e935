#pragma once

class QString;

// A musical position in bars, beats and subdivision beats (counted from 1), or a musical length
// (counted from 0). A negative position carries its sign in the bar.
struct MusicalTime
{
    MusicalTime() = default;
    MusicalTime(int bar, int beat, int subdivision)
        : bar(bar)
        , beat(beat)
        , subdivision(subdivision)
    {
    }

    // "bar.beat.subdivision" or "bar.beat"; anything else gives 1.1.1.
    static MusicalTime fromString(const QString& text);
    // Zero-padded to the time-code field's masks: 0001.01.01, -005.01.01, 012345.02.
    QString toString() const;

    bool operator==(const MusicalTime& other) const
    {
        return bar == other.bar && beat == other.beat && subdivision == other.subdivision;
    }

    int bar = 1;
    int beat = 1;
    int subdivision = 1;
};
