#pragma once

#include <QVector>

#include <array>

// One recorded value on the session's timeline (seconds).
struct ProfilerSample
{
    double time = -1.0;
    float value = 0.0f;
};

// Plain data: a growing series moves its samples with a raw reallocation.
Q_DECLARE_TYPEINFO(ProfilerSample, Q_PRIMITIVE_TYPE);

// A recorded value over time, kept as a step function: a sample holds until the next one. The
// range covers every value added; an empty series has the invalid range (0, -1).
class ProfilerSeries
{
public:
    const QVector<ProfilerSample>& samples() const { return mSamples; }
    int count() const { return mSamples.size(); }
    bool isEmpty() const { return mSamples.isEmpty(); }
    const ProfilerSample& last() const { return mSamples.constLast(); }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }

    // The index of the last sample at or before the time: 0 before the first, -1 when empty.
    int indexAt(double time) const;
    // That sample's value, 0 when empty.
    float valueAt(double time) const;

    // Appends the value unless it equals the last one (a NaN on either side differs).
    void addIfChanged(double time, float value);
    // That test: whether a value adds a sample after the last one (`hasLast` false: none yet).
    static bool changes(bool hasLast, float last, float value)
    {
        return !hasLast || last != value || last != last || value != value;
    }
    // The last value the series compares with, and whether it has one.
    bool hasLastValue() const { return mHasLast; }
    float lastValue() const { return mLastValue; }
    // Adds `amount` to the window of `window` seconds that holds `time`, as a rate per second;
    // a new window starts a new sample, and a run of equal windows keeps only its first.
    void addRate(double time, double amount, double window);

    // The stream's reading: the samples as they were written, the range as stored.
    void setSamples(QVector<ProfilerSample> samples, double minValue, double maxValue);
    void clear();

private:
    void append(const ProfilerSample& sample);
    void updateRange(double value);

    QVector<ProfilerSample> mSamples;
    // The last value, kept beside the series: the intake compares with it for every packet, and
    // the samples themselves lie far apart in memory.
    float mLastValue = 0.0f;
    bool mHasLast = false;
    double mMinValue = 0.0;
    double mMaxValue = -1.0;
};

// Position, velocity, forward and up, in that order.
using ProfilerAttributes = std::array<float, 12>;

struct Profiler3DSample
{
    double time = -1.0;
    ProfilerAttributes attributes {};
};

Q_DECLARE_TYPEINFO(Profiler3DSample, Q_PRIMITIVE_TYPE);

// Recorded 3D attributes; the range holds distances (to the listener, or of the listener from
// the origin).
class Profiler3DSeries
{
public:
    const QVector<Profiler3DSample>& samples() const { return mSamples; }
    int count() const { return mSamples.size(); }
    bool isEmpty() const { return mSamples.isEmpty(); }
    const Profiler3DSample& last() const { return mSamples.constLast(); }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }

    // The index of the last sample at or before the time: 0 before the first, -1 when empty.
    int indexAt(double time) const;

    // True when the attributes differ bytewise from the last sample's, or there is none.
    bool differsFromLast(const ProfilerAttributes& attributes) const;
    // Appends (the caller checked that the attributes changed) and widens the range by `rangeValue`.
    void add(double time, const ProfilerAttributes& attributes, double rangeValue);

    void setSamples(QVector<Profiler3DSample> samples, double minValue, double maxValue);
    void clear();

private:
    QVector<Profiler3DSample> mSamples;
    ProfilerAttributes mLastAttributes {};
    bool mHasLast = false;
    double mMinValue = 0.0;
    double mMaxValue = -1.0;
};
