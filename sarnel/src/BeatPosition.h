#pragma once

class QString;

// A musical position in bars, beats and quarter beats (counted from 1), or a musical length
// (counted from 0). A negative position carries its sign in the bar.
struct BeatPosition
{
    BeatPosition() = default;
    BeatPosition(int bar, int beat, int quarter)
        : bar(bar)
        , beat(beat)
        , quarter(quarter)
    {
    }

    // "bar.beat.quarter" or "bar.beat"; anything else gives 1.1.1.
    static BeatPosition fromText(const QString& text);
    // Zero-padded to the time-code field's masks: 0001.01.01, -005.01.01, 012345.02.
    QString toText() const;

    bool operator==(const BeatPosition& other) const
    {
        return bar == other.bar && beat == other.beat && quarter == other.quarter;
    }

    int bar = 1;
    int beat = 1;
    int quarter = 1;
};
