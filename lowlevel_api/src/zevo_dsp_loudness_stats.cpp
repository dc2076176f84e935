/*
 * Keeps block mean squares in an ascending linked list and derives gated loudness, percentiles and
 * a histogram from it. Values stay in the power domain and turn into loudness only on the way out,
 * because means must be taken over power. The sorted order lets one forward walk serve each
 * evaluation: relativeTail() skips the values under the gate, and what follows all passes. The
 * list owns its nodes but has no destructor, so its user has to call empty().
 */
#include "zevo_dsp_loudness_stats.h"

#include "zevo_memory.h"

#include <math.h>

namespace Zevo {

namespace {

// The mean square of a block of `lufs` loudness; 0 at -80 LUFS of signal power or less.
double meanSquareOf(double lufs) noexcept
{
    // The inverse of loudnessOf(): -70 LUFS gives an exponent of -69.309 and a mean square of
    // about 1.17e-7.
    const double exponent = lufs + 0.691;
    return exponent > -80.0 ? pow(10.0, exponent * 0.1) : 0.0;
}

// The value at fractional position `position` of a walk that stands at node `at` with index `*index`; the walk
// moves on to the node holding the position's integer part.
double valueAt(const LoudnessBlockList::Node** at, int* index, double position) noexcept
{
    // The walk only goes forward, so successive calls must not ask for a smaller position. From
    // index 0, position 2.7 stops at index 2 and blends 0.3 of that value with 0.7 of the next.
    while ((*at)->next && (double)(*index + 1) <= position) {
        *at = (*at)->next;
        (*index)++;
    }
    const double fraction = position - (double)*index;
    const LoudnessBlockList::Node* n = *at;
    if (!n->next)
        return n->value;
    return (1.0 - fraction) * (double)n->value + fraction * (double)n->next->value;
}

} // namespace

float loudnessOf(double meanSquare) noexcept
{
    if (meanSquare > 0.0)
        return (float)(10.0 * log10(meanSquare) - 0.691);
    return -80.691f;
}

ZEVO_RESULT LoudnessBlockList::insert(float value, float absoluteGate) noexcept
{
    // NaN is never less than the gate, so it needs its own test; in the list it would spoil both
    // the order and the running sum.
    if ((double)value < meanSquareOf((double)absoluteGate) || !(value == value))
        return ZEVO_OK;
    // Starting at the embedded head makes insertion at the front the same as anywhere else.
    Node* before = &mHead;
    while (before->next && before->next->value < value)
        before = before->next;
    Node* node = (Node*)ZEVO_Memory_Alloc(sizeof(Node));
    if (!node)
        return ZEVO_ERR_MEMORY;
    node->value = value;
    node->next = before->next;
    before->next = node;
    mSum += (double)value;
    mCount++;
    return ZEVO_OK;
}

const LoudnessBlockList::Node* LoudnessBlockList::relativeTail(float relativeGate, int* tailCount) const noexcept
{
    int n = mCount;
    *tailCount = 0;
    if (n == 0)
        return nullptr;
    // For 0.001, 0.1 and 0.2 with a gate of 10 the mean is about 0.1003 and the threshold 0.01003,
    // so the tail starts at 0.1 with a count of 2. A gate of 80 or more lets every value pass.
    const double threshold = -relativeGate > -80.0 ? mSum / (double)n * pow(10.0, -relativeGate * 0.1) : 0.0;
    const Node* p = mHead.next;
    while (p && (double)p->value < threshold) {
        p = p->next;
        n--;
    }
    *tailCount = n;
    return p;
}

float LoudnessBlockList::gatedLoudness(float relativeGate) const noexcept
{
    int n = 0;
    const Node* tail = relativeTail(relativeGate, &n);
    double sum = 0.0;
    for (const Node* p = tail; p; p = p->next)
        sum += (double)p->value;
    // The tail 0.1 and 0.2 has mean 0.15, which is about -8.93 LUFS. An empty tail gives -80.691.
    return loudnessOf(n > 0 ? sum / (double)n : 0.0);
}

float LoudnessBlockList::percentiles(float relativeGate, float low, float high, float* lowLoudness,
                                     float* highLoudness) const noexcept
{
    int n = 0;
    const Node* at = relativeTail(relativeGate, &n);
    if (n == 0 || low > high) {
        *lowLoudness = -80.0f;
        *highLoudness = -80.0f;
        return 0.0f;
    }
    int index = 0;
    // Positions run from 0 to n - 1: with 21 values the 10th and 95th percentiles are at 2 and 19.
    // The second call continues from the node where the first stopped, which is why low must not
    // exceed high.
    const float lo = loudnessOf(valueAt(&at, &index, (double)(n - 1) * (double)low * 0.01));
    float hi = loudnessOf(valueAt(&at, &index, (double)(n - 1) * (double)high * 0.01));
    if (hi < lo)
        hi = lo;
    *lowLoudness = lo;
    *highLoudness = hi;
    return hi - lo;
}

void LoudnessBlockList::histogram(float lowest, float highest, int bins, float* out) const noexcept
{
    if (bins <= 0)
        return;
    const double width = ((double)highest - (double)lowest) / (double)bins;
    if (width <= 0.0)
        return;
    for (int i = 0; i < bins; i++)
        out[i] = 0.0f;
    const Node* p = mHead.next;
    // p carries on from bin to bin, so the list is walked once. With 66 bins from -60 to 6, a
    // block of -23.5 LUFS is counted in bin 36, which spans -24 to -23.
    for (int i = 0; i < bins && p; i++) {
        // Compared as stored: a block of exactly an edge's loudness starts the upper bin.
        const float edge = (float)meanSquareOf((double)lowest + width * (double)(i + 1));
        while (p && p->value < edge) {
            out[i] += 1.0f;
            p = p->next;
        }
    }
}

void LoudnessBlockList::empty() noexcept
{
    Node* p = mHead.next;
    mHead.next = nullptr;
    mSum = 0.0;
    mCount = 0;
    while (p) {
        // The link has to be read before its node is freed.
        Node* next = p->next;
        ZEVO_Memory_Free(p);
        p = next;
    }
}

} // namespace Zevo
