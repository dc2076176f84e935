#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

// One recorded value on the session's timeline (seconds).
struct ProfilerSample
{
    double time = -1.0;
    float value = 0.0f;
};

// Plain data: chunks copy samples bytewise.
Q_DECLARE_TYPEINFO(ProfilerSample, Q_PRIMITIVE_TYPE);

// The samples of a series, in chunks that never move: a growing series copies nothing, and its
// size and tail lie in the series object, so an append touches only that object and the slot it
// fills. Chunks hold 2^kShift samples, the first one grows up to that. Copies share the chunks:
// a copy never reads past its own size and starts writing in a chunk of its own, so the one
// object whose tail lies in a shared chunk may fill the slots after every copy's end. Writes
// that change held samples first take the last chunk for the writer alone.
template <typename T, int kShift> class ProfilerSampleStore
{
public:
    static constexpr int kChunk = 1 << kShift;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ProfilerSampleStore* store, int index) : mStore(store), mIndex(index) {}
        const T& operator*() const { return mStore->at(mIndex); }
        const T* operator->() const { return &mStore->at(mIndex); }
        const T& operator[](difference_type n) const { return mStore->at(mIndex + int(n)); }
        const_iterator& operator++() { ++mIndex; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++mIndex; return was; }
        const_iterator& operator--() { --mIndex; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --mIndex; return was; }
        const_iterator& operator+=(difference_type n) { mIndex += int(n); return *this; }
        const_iterator& operator-=(difference_type n) { mIndex -= int(n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.mIndex - b.mIndex; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.mIndex == b.mIndex; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.mIndex != b.mIndex; }
        friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.mIndex < b.mIndex; }
        friend bool operator>(const const_iterator& a, const const_iterator& b) { return a.mIndex > b.mIndex; }
        friend bool operator<=(const const_iterator& a, const const_iterator& b) { return a.mIndex <= b.mIndex; }
        friend bool operator>=(const const_iterator& a, const const_iterator& b) { return a.mIndex >= b.mIndex; }

    private:
        const ProfilerSampleStore* mStore = nullptr;
        int mIndex = 0;
    };
    using value_type = T;

    ProfilerSampleStore() = default;
    ProfilerSampleStore(const ProfilerSampleStore& other) : mChunks(other.mChunks), mSize(other.mSize) {}
    ProfilerSampleStore(ProfilerSampleStore&& other) noexcept { swap(other); }
    ProfilerSampleStore& operator=(const ProfilerSampleStore& other)
    {
        ProfilerSampleStore copy(other);
        swap(copy);
        return *this;
    }
    ProfilerSampleStore& operator=(ProfilerSampleStore&& other) noexcept
    {
        ProfilerSampleStore taken(std::move(other));
        swap(taken);
        return *this;
    }
    void swap(ProfilerSampleStore& other) noexcept
    {
        std::swap(mChunks, other.mChunks);
        std::swap(mTail, other.mTail);
        std::swap(mRoom, other.mRoom);
        std::swap(mSize, other.mSize);
    }

    int size() const { return mSize; }
    int count() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }
    const T& at(int i) const
    {
        Q_ASSERT(i >= 0 && i < mSize);
        return (*mChunks)[size_t(i >> kShift)].get()[i & (kChunk - 1)];
    }
    const T& operator[](int i) const { return at(i); }
    const T& first() const { return at(0); }
    const T& constFirst() const { return at(0); }
    const T& last() const { return at(mSize - 1); }
    const T& constLast() const { return at(mSize - 1); }
    // The last sample, through the tail when it lies in the tail's chunk (no table lookup).
    const T& lastWritten() const { return mTail && (mSize & (kChunk - 1)) != 0 ? mTail[-1] : at(mSize - 1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, mSize); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void append(const T& sample)
    {
        if (mRoom == 0)
            makeRoom();
        new (mTail) T(sample);
        ++mTail;
        --mRoom;
        ++mSize;
        // The line after the next slot, long before it is written: a recording fills thousands of
        // series side by side, each one slot at a time, and a write to a line not yet read waits.
        __builtin_prefetch(reinterpret_cast<const char*>(mTail) + 64, 1);
    }
    // The slot the next sample goes to, read ahead.
    void prefetchNext() const { __builtin_prefetch(mTail, 1); }
    // Room for `n` samples in all, when that fits the first chunk (a series read whole).
    void reserve(int n)
    {
        if (mSize == 0 && n > 0)
            takeChunk(0, 0, n < kChunk ? n : kChunk);
    }
    // The last sample, to change it.
    T& lastForWrite()
    {
        ownLast();
        return mTail[-1];
    }
    void removeLast()
    {
        ownLast();
        --mTail;
        ++mRoom;
        --mSize;
    }
    void clear() { *this = ProfilerSampleStore(); }

private:
    using Chunk = std::shared_ptr<T>;
    using Chunks = std::vector<Chunk>;
    static constexpr int kFirstChunk = 4;

    static int firstCapacity(int held) { return held >= kChunk / 2 ? kChunk : (held < kFirstChunk ? kFirstChunk : 2 * held); }

    // Chunk `c` anew, for this object alone, with the `held` samples it had and room for
    // `capacity`; the chunks after it go.
    void takeChunk(int c, int held, int capacity)
    {
        T* raw = static_cast<T*>(std::malloc(size_t(capacity) * sizeof(T)));
        if (!raw)
            throw std::bad_alloc();
        Chunk chunk(raw, [](T* p) { std::free(p); });
        if (!mChunks)
            mChunks = std::make_shared<Chunks>();
        else if (mChunks.use_count() > 1)
            mChunks = std::make_shared<Chunks>(*mChunks);
        Chunks& chunks = *mChunks;
        if (held > 0)
            std::memcpy(static_cast<void*>(raw), chunks[size_t(c)].get(), size_t(held) * sizeof(T));
        chunks.resize(size_t(c) + 1);
        chunks[size_t(c)] = std::move(chunk);
        mTail = raw + held;
        mRoom = capacity - held;
    }
    // Room for the next sample: a new chunk, a larger first one, or a copy's own last one. Out of
    // line: appends are inlined where series are filled.
    Q_NEVER_INLINE void makeRoom()
    {
        const int c = mSize >> kShift;
        const int held = mSize & (kChunk - 1);
        takeChunk(c, held, c == 0 ? firstCapacity(held) : kChunk);
    }
    // Writes into the last sample change what copies hold: its chunk becomes this object's alone.
    void ownLast()
    {
        Q_ASSERT(mSize > 0);
        const int c = (mSize - 1) >> kShift;
        const int held = ((mSize - 1) & (kChunk - 1)) + 1;
        const Chunk& chunk = (*mChunks)[size_t(c)];
        if (mChunks.use_count() > 1 || chunk.use_count() > 1 || mTail != chunk.get() + held)
            takeChunk(c, held, c == 0 ? firstCapacity(held) : kChunk);
    }

    std::shared_ptr<Chunks> mChunks;
    // The next slot and the room left after it in its chunk, when this object may write there.
    T* mTail = nullptr;
    int mSize = 0;
    int mRoom = 0;
};

using ProfilerSamples = ProfilerSampleStore<ProfilerSample, 9>;

// A series' range of values: a valid one widens to hold the value and 0; an invalid one becomes
// (0, value).
inline void widenProfilerRange(double& minValue, double& maxValue, double value)
{
    if (maxValue >= minValue) {
        minValue = std::min(minValue, 0.0);
        maxValue = std::max(maxValue, value);
    } else {
        minValue = 0.0;
        maxValue = value;
    }
}

// A recorded value over time, kept as a step function: a sample holds until the next one. The
// range covers every value added; an empty series has the invalid range (0, -1).
class ProfilerSeries
{
public:
    const ProfilerSamples& samples() const { return mSamples; }
    int count() const { return mSamples.size(); }
    bool isEmpty() const { return mSamples.isEmpty(); }
    const ProfilerSample& last() const { return mSamples.constLast(); }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }

    // The index of the last sample at or before the time: 0 before the first, -1 when empty.
    int indexAt(double time) const;
    // That sample's value, 0 when empty.
    float valueAt(double time) const;

    // The intake reads ahead where it writes next.
    void prefetchNextSample() const { mSamples.prefetchNext(); }
    // Appends the value unless it equals the last one (a NaN on either side differs).
    void addIfChanged(double time, float value)
    {
        if (changes(!mSamples.isEmpty(), mLastValue, value))
            append({ time, value });
    }
    // That test: whether a value adds a sample after the last one (`hasLast` false: none yet).
    static bool changes(bool hasLast, float last, float value)
    {
        // Unordered compares unequal: a NaN on either side is a change.
        return !hasLast || last != value;
    }
    // The last value the series compares with, and whether it has one.
    bool hasLastValue() const { return !mSamples.isEmpty(); }
    float lastValue() const { return mLastValue; }
    // Adds `amount` to the window of `window` seconds that holds `time`, as a rate per second;
    // a new window starts a new sample, and a run of equal windows keeps only its first.
    void addRate(double time, double amount, double window);

    // The stream's reading: the samples as they were written, the range as stored.
    void setSamples(ProfilerSamples samples, double minValue, double maxValue);
    void clear();

private:
    void append(const ProfilerSample& sample)
    {
        mSamples.append(sample);
        mLastValue = sample.value;
        widenProfilerRange(mMinValue, mMaxValue, sample.value);
    }

    ProfilerSamples mSamples;
    // The last sample's value, kept beside the series: the intake compares with it for every
    // packet, and the samples themselves lie far apart in memory.
    float mLastValue = 0.0f;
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

using Profiler3DSamples = ProfilerSampleStore<Profiler3DSample, 7>;

// Recorded 3D attributes; the range holds distances (to the listener, or of the listener from
// the origin). Not over-aligned: instances holding one live in Qt's maps, whose nodes do not
// allow it.
class Profiler3DSeries
{
public:
    const Profiler3DSamples& samples() const { return mSamples; }
    int count() const { return mSamples.size(); }
    bool isEmpty() const { return mSamples.isEmpty(); }
    const Profiler3DSample& last() const { return mSamples.constLast(); }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }

    // The index of the last sample at or before the time: 0 before the first, -1 when empty.
    int indexAt(double time) const;

    // True when the attributes differ bytewise from the last sample's, or there is none.
    bool differsFromLast(const ProfilerAttributes& attributes) const
    {
        if (mSamples.isEmpty())
            return true;
        // Word by word, without a branch per word: most packets move an instance.
        static_assert(sizeof(ProfilerAttributes) % sizeof(quint64) == 0, "attributes are whole words");
        const char* a = reinterpret_cast<const char*>(mSamples.lastWritten().attributes.data());
        const char* b = reinterpret_cast<const char*>(attributes.data());
        quint64 differs = 0;
        for (size_t i = 0; i < sizeof(ProfilerAttributes); i += sizeof(quint64)) {
            quint64 x = 0, y = 0;
            std::memcpy(&x, a + i, sizeof(x));
            std::memcpy(&y, b + i, sizeof(y));
            differs |= x ^ y;
        }
        return differs != 0;
    }
    // Appends (the caller checked that the attributes changed) and widens the range by `rangeValue`.
    void add(double time, const ProfilerAttributes& attributes, double rangeValue)
    {
        mSamples.append(Profiler3DSample { time, attributes });
        widenProfilerRange(mMinValue, mMaxValue, rangeValue);
    }

    void setSamples(Profiler3DSamples samples, double minValue, double maxValue);
    void clear();

private:
    // The last attributes are those of the last sample: no copy is kept beside them.
    Profiler3DSamples mSamples;
    double mMinValue = 0.0;
    double mMaxValue = -1.0;
};
