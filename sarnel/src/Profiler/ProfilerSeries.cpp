/*
 * Finds samples by time and changes series in ways other than a plain append. Both lookups share
 * one binary search, which needs samples in ascending time order. Rates build up in the last
 * sample; loading replaces samples and range together.
 */
#include "ProfilerSeries.h"

#include <algorithm>

namespace {

template <typename Samples> int lastIndexAtOrBefore(const Samples& samples, double time)
{
    if (samples.isEmpty())
        return -1;
    const auto after = std::upper_bound(samples.cbegin(), samples.cend(), time,
        [](double t, const typename Samples::value_type& sample) { return t < sample.time; });
    // With samples at 2 and 5, time 4 gives 0, time 5 gives 1, and time 1 is clamped to 0.
    return after == samples.cbegin() ? 0 : int(after - samples.cbegin()) - 1;
}

} // namespace

int ProfilerSeries::indexAt(double time) const
{
    return lastIndexAtOrBefore(mSamples, time);
}

float ProfilerSeries::valueAt(double time) const
{
    const int index = indexAt(time);
    return index < 0 ? 0.0f : mSamples.at(index).value;
}

int Profiler3DSeries::indexAt(double time) const
{
    return lastIndexAtOrBefore(mSamples, time);
}

void ProfilerSeries::addRate(double time, double amount, double window)
{
    if (mSamples.isEmpty() || time - mSamples.last().time >= window) {
        const int n = mSamples.size();
        // A window's sum is final only once the next starts, so equal neighbours merge here.
        if (n >= 2 && mSamples[n - 1].value == mSamples[n - 2].value)
            mSamples.removeLast();
        append({ time, 0.0f });
    }
    ProfilerSample& last = mSamples.lastForWrite();
    last.value = float(double(last.value) + amount / window);
    mLastValue = last.value;
    widenProfilerRange(mMinValue, mMaxValue, last.value);
}

void ProfilerSeries::setSamples(ProfilerSamples samples, double minValue, double maxValue)
{
    mSamples = std::move(samples);
    // addIfChanged compares with this copy, so it must follow the loaded samples.
    mLastValue = mSamples.isEmpty() ? 0.0f : mSamples.constLast().value;
    mMinValue = minValue;
    mMaxValue = maxValue;
}

void ProfilerSeries::clear()
{
    mSamples.clear();
    mLastValue = 0.0f;
    mMinValue = 0.0;
    mMaxValue = -1.0;
}

void Profiler3DSeries::setSamples(Profiler3DSamples samples, double minValue, double maxValue)
{
    mSamples = std::move(samples);
    mMinValue = minValue;
    mMaxValue = maxValue;
}

void Profiler3DSeries::clear()
{
    mSamples.clear();
    mMinValue = 0.0;
    // A maximum below the minimum makes the next add start the range afresh.
    mMaxValue = -1.0;
}
