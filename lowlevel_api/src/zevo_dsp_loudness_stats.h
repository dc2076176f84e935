// Gated loudness statistics over stored block mean squares: an ascending list that admits blocks above an
// absolute gate, with gated loudness, loudness-range percentiles and a loudness histogram over it.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Loudness in LUFS of a mean square of K-weighted, channel-weighted signal; -80.691 for no signal.
float loudnessOf(double meanSquare) noexcept;

class LoudnessBlockList
{
public:
    struct Node
    {
        float value;
        Node* next;
    };

    /// Admits `value` when it is at or above the mean square of `absoluteGate` LUFS, in ascending order (equal
    /// values newest first). 0, or ZEVO_ERR_MEMORY with the list unchanged.
    ZEVO_RESULT insert(float value, float absoluteGate) noexcept;
    /// Loudness of the mean of the values at or above the mean of all values lowered by `relativeGate` LU.
    float gatedLoudness(float relativeGate) const noexcept;
    /// The `low`th and `high`th percentile loudness of the values above the relative gate; returns high - low.
    float percentiles(float relativeGate, float low, float high, float* lowLoudness, float* highLoudness) const noexcept;
    /// Counts the values into `bins` one-width bins from `lowest` to `highest` LUFS; the first bin also takes
    /// everything below its upper edge, values at or above `highest` are not counted.
    void histogram(float lowest, float highest, int bins, float* out) const noexcept;
    /// Frees every node.
    void empty() noexcept;

    int count() const noexcept { return mCount; }
    const Node* first() const noexcept { return mHead.next; }

private:
    const Node* relativeTail(float relativeGate, int* tailCount) const noexcept;

    Node mHead = {0.0f, nullptr};
    // Kept on insertion, so that an evaluation walks the list once less.
    double mSum = 0.0;
    int mCount = 0;
};

} // namespace Zevo
