// The FFT object against a direct transform, its size checks and input order, and the engine's cache of them
// behind the DSP state's DFT entries.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_fft.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace UpdateTest;

namespace {

const double kTwoPi = 6.283185307179586;

// The FFT objects need the engine's memory; each test runs beside an initialised engine.
class FFTTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEngine.reset(new WavEngine(mFolder.file("mix.wav"), 4));
        ASSERT_EQ(mEngine->initResult, ZEVO_OK);
        mSystem = internalOf(mEngine->system);
        ASSERT_NE(mSystem, nullptr);
    }
    // The objects the tests created go first, while the engine whose memory they use is still
    // alive.
    void TearDown() override
    {
        for (FFT* fft : mOwned)
            fft->release();
        mEngine.reset();
    }
    FFT* make(unsigned int size)
    {
        FFT* fft = FFT::create();
        EXPECT_NE(fft, nullptr);
        if (!fft)
            return nullptr;
        // Recorded before init, so that an object whose init fails is still released at teardown.
        mOwned.push_back(fft);
        // A failed init is only reported; the object is returned all the same, so a caller's null
        // check covers creation alone.
        EXPECT_EQ(fft->init(size), ZEVO_OK) << "size " << size;
        return fft;
    }

    // Declared ahead of the engine and therefore destroyed after it, as the engine's output file
    // lies in this folder.
    TempFolder mFolder;
    std::unique_ptr<WavEngine> mEngine;
    SystemI* mSystem = nullptr;
    // Holds only objects from FFT::create. Those handed out by getFFT belong to the engine's cache
    // and must not be added, or they would be released twice.
    std::vector<FFT*> mOwned;
};

// Samples lie in [-1, 1). The generator is seeded explicitly, so a failing index comes up again on
// the next run.
std::vector<float> randomSignal(unsigned int n, unsigned int seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(random);
    return x;
}

// Bin k = sum of x[j] e^(+2 pi i j k / N), in double precision.
std::vector<double> directTransform(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<double> bins(2 * n);
    for (size_t k = 0; k < n; k++) {
        double re = 0, im = 0;
        for (size_t j = 0; j < n; j++) {
            // Reducing j × k modulo n keeps the angle below one turn, where cos and sin lose no
            // precision to a large argument. For n = 1024 and j = k = 1023 the product 1046529
            // becomes 1.
            const double angle = kTwoPi * (double)((j * k) % n) / (double)n;
            re += x[j] * cos(angle);
            im += x[j] * sin(angle);
        }
        bins[2 * k] = re;
        bins[2 * k + 1] = im;
    }
    return bins;
}

// The refused sizes probe different rules: 8 and 131072 are powers of two just outside the range,
// 24 and 1000 lie inside it but are no powers of two, and 0 is neither.
TEST_F(FFTTest, InitAcceptsPowersOfTwoFrom16To65536Once)
{
    struct Case
    {
        unsigned int size;
        ZEVO_RESULT expected;
    };
    const Case cases[] = { { 16, ZEVO_OK },  { 65536, ZEVO_OK }, { 1024, ZEVO_OK },
                           { 0, ZEVO_ERR_INVALID_PARAM }, { 8, ZEVO_ERR_INVALID_PARAM },
                           { 131072, ZEVO_ERR_INVALID_PARAM }, { 1000, ZEVO_ERR_INVALID_PARAM },
                           { 24, ZEVO_ERR_INVALID_PARAM } };
    for (const Case& c : cases) {
        FFT* fft = FFT::create();
        ASSERT_NE(fft, nullptr);
        mOwned.push_back(fft);
        EXPECT_EQ(fft->init(c.size), c.expected) << "size " << c.size;
        // A refused init must leave the size at 0, not at the value that was asked for.
        EXPECT_EQ(fft->getSize(), c.expected == ZEVO_OK ? c.size : 0u) << "size " << c.size;
        if (c.expected == ZEVO_OK) {
            // The size was valid a moment ago, so the refusal can only come from the object being
            // initialised already.
            EXPECT_EQ(fft->init(c.size), ZEVO_ERR_INVALID_PARAM) << "a second init of " << c.size;
        }
    }
}

TEST_F(FFTTest, TransformsRefuseToRunUninitialisedOrWithoutAStride)
{
    FFT* idle = FFT::create();
    ASSERT_NE(idle, nullptr);
    mOwned.push_back(idle);
    // Sized for a 64-point transform: 64 real samples on one side, 64 complex bins as 128 floats
    // on the other.
    std::vector<float> x(64, 0.0f), y(128, 0.0f);
    EXPECT_EQ(idle->forward(x.data(), y.data(), nullptr, 1), ZEVO_ERR_NOT_STARTED);
    EXPECT_EQ(idle->inverse(y.data(), x.data(), nullptr, 1), ZEVO_ERR_NOT_STARTED);
    FFT* fft = make(64);
    ASSERT_NE(fft, nullptr);
    // This object is initialised, so the stride of 0 is what gets refused here.
    EXPECT_EQ(fft->forward(x.data(), y.data(), nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(fft->inverse(y.data(), x.data(), nullptr, 0), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(FFTTest, InputOrderIsTheConjugatePairSplitRadixOrder)
{
    FFT* fft = make(16);
    ASSERT_NE(fft, nullptr);
    // The order splits indices into evens, then 4k + 1, then 4k - 1, modulo the half size of 8.
    // The evens 0, 2, 4, 6 split again into 0, 4, then 2, then -2 = 6. The odd ones give 1, 5 and
    // then -1 = 7, 3. A plain split radix, using 4k + 3, would end in 3, 7 instead.
    const int expected[8] = { 0, 4, 2, 6, 1, 5, 7, 3 };
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(fft->getOrder()[i], expected[i]) << "entry " << i;
    // Every size's order is a permutation of the half-size indices.
    for (unsigned int size : { 32u, 256u, 4096u, 65536u }) {
        FFT* big = make(size);
        ASSERT_NE(big, nullptr);
        // Sorts a copy, leaving the object's own table as it is. After sorting, entry i must equal
        // i, which catches a duplicate as well as an index out of range.
        std::vector<int> order(big->getOrder(), big->getOrder() + size / 2);
        std::sort(order.begin(), order.end());
        for (unsigned int i = 0; i < size / 2; i++)
            ASSERT_EQ(order[i], (int)i) << "size " << size;
    }
}

TEST_F(FFTTest, ForwardMatchesADirectTransformOfRandomData)
{
    // The direct transform takes n × n steps, about a million at 1024, so the larger sizes are
    // left to the round-trip test.
    for (unsigned int size : { 16u, 32u, 64u, 128u, 1024u }) {
        FFT* fft = make(size);
        ASSERT_NE(fft, nullptr);
        const std::vector<float> x = randomSignal(size, size);
        // The filler makes a bin that was never written show up as a mismatch. All n bins are
        // compared, including the upper half that mirrors the lower one for real input.
        std::vector<float> spectrum(2 * size, -99.0f);
        ASSERT_EQ(fft->forward(x.data(), spectrum.data(), nullptr, 1), ZEVO_OK);
        const std::vector<double> expected = directTransform(x);
        // Bins can grow with the number of samples summed, and rounding errors with them, so the
        // tolerance scales too: 0.00032 at 16 and about 0.02 at 1024.
        const double tolerance = 2e-5 * size;
        for (unsigned int i = 0; i < 2 * size; i++)
            ASSERT_NEAR(spectrum[i], expected[i], tolerance) << "size " << size << " float " << i;
    }
}

TEST_F(FFTTest, TonesLandInTheirBinsWithThePositiveExponentSign)
{
    const unsigned int n = 256;
    FFT* fft = make(n);
    ASSERT_NE(fft, nullptr);
    std::vector<float> cosine(n), sine(n);
    for (unsigned int j = 0; j < n; j++) {
        // Exactly 4 periods fit into the 256 samples, so the energy stays in bins 4 and 252 and
        // does not leak into their neighbours.
        cosine[j] = (float)cos(kTwoPi * j * 4 / n);
        sine[j] = (float)sin(kTwoPi * j * 4 / n);
    }
    std::vector<float> c(2 * n), s(2 * n);
    ASSERT_EQ(fft->forward(cosine.data(), c.data(), nullptr, 1), ZEVO_OK);
    ASSERT_EQ(fft->forward(sine.data(), s.data(), nullptr, 1), ZEVO_OK);
    // The forward transform is unscaled: a unit tone splits evenly between its two bins, giving
    // 128 in each.
    const float half = n / 2.0f;
    for (unsigned int k = 0; k < n; k++) {
        const bool tone = k == 4 || k == n - 4;
        EXPECT_NEAR(c[2 * k], tone ? half : 0.0f, 1e-3f) << "cosine bin " << k;
        EXPECT_NEAR(c[2 * k + 1], 0.0f, 1e-3f) << "cosine bin " << k;
        EXPECT_NEAR(s[2 * k], 0.0f, 1e-3f) << "sine bin " << k;
        // The sine fixes the sign of the exponent. With e^(+i) bin 4 is +128 and bin 252 is -128
        // in the imaginary part; the opposite convention would swap the signs, which the cosine
        // cannot show.
        EXPECT_NEAR(s[2 * k + 1], k == 4 ? half : k == n - 4 ? -half : 0.0f, 1e-3f) << "sine bin " << k;
    }
}

// Nothing is rescaled between the two calls. As forward is unscaled, inverse has to carry the
// factor 1/n, or a size of 65536 would return the signal 65536 times too loud.
TEST_F(FFTTest, InverseOfForwardGivesTheSignalBack)
{
    for (unsigned int size : { 16u, 512u, 65536u }) {
        FFT* fft = make(size);
        ASSERT_NE(fft, nullptr);
        const std::vector<float> x = randomSignal(size, 7 + size);
        std::vector<float> spectrum(2 * size);
        // The filler lies outside the signal's range, so a sample that inverse skips cannot pass.
        std::vector<float> back(size, 99.0f);
        ASSERT_EQ(fft->forward(x.data(), spectrum.data(), nullptr, 1), ZEVO_OK);
        ASSERT_EQ(fft->inverse(spectrum.data(), back.data(), nullptr, 1), ZEVO_OK);
        for (unsigned int j = 0; j < size; j++)
            ASSERT_NEAR(back[j], x[j], 1e-4f) << "size " << size << " sample " << j;
    }
}

TEST_F(FFTTest, StrideReadsAndWritesOneChannelAndTheWindowWeightsEachSample)
{
    const unsigned int n = 64;
    FFT* fft = make(n);
    ASSERT_NE(fft, nullptr);
    const std::vector<float> x = randomSignal(n, 3);
    // Channel 0 stays at a constant 5 while channel 1 takes the signal, so reading the wrong
    // channel would change the spectrum.
    std::vector<float> window(n), weighted(n), interleaved(2 * n, 5.0f);
    for (unsigned int j = 0; j < n; j++) {
        // Rises from 0 at j = 0 to 1 at j = 32 and falls again, so a window that is ignored or
        // shifted is noticed.
        window[j] = 0.5f - 0.5f * (float)cos(kTwoPi * j / n);
        weighted[j] = x[j] * window[j];
        interleaved[2 * j + 1] = x[j];
    }
    std::vector<float> viaStride(2 * n), direct(2 * n);
    // Starting at float 1 with a stride of 2 reads floats 1, 3, 5 up to 127. The result must match
    // weighting the samples by hand and transforming them packed.
    ASSERT_EQ(fft->forward(interleaved.data() + 1, viaStride.data(), window.data(), 2), ZEVO_OK);
    ASSERT_EQ(fft->forward(weighted.data(), direct.data(), nullptr, 1), ZEVO_OK);
    for (unsigned int i = 0; i < 2 * n; i++)
        ASSERT_NEAR(viaStride[i], direct[i], 1e-5f) << "float " << i;

    // The inverse writes every second float and leaves the other channel alone; its window weights the output.
    std::vector<float> spectrum(2 * n);
    ASSERT_EQ(fft->forward(x.data(), spectrum.data(), nullptr, 1), ZEVO_OK);
    std::vector<float> out(2 * n, 5.0f);
    ASSERT_EQ(fft->inverse(spectrum.data(), out.data(), window.data(), 2), ZEVO_OK);
    for (unsigned int j = 0; j < n; j++) {
        ASSERT_NEAR(out[2 * j], x[j] * window[j], 1e-5f) << "sample " << j;
        // Compared exactly, since these floats must not be written at all.
        ASSERT_EQ(out[2 * j + 1], 5.0f) << "sample " << j;
    }
}

TEST_F(FFTTest, TransformsOnOneSharedObjectFromTwoThreadsKeepTheirOwnData)
{
    // The engine hands the same object to every unit that asks for a size; units on different threads must not
    // see each other's work buffer, in either direction.
    FFT* fft = nullptr;
    // The cache owns this object, so it is not put into mOwned.
    ASSERT_EQ(mSystem->getFFT(512, &fft), ZEVO_OK);
    const unsigned int n = 512;
    std::vector<float> signals[2] = { randomSignal(n, 21), randomSignal(n, 22) };
    std::vector<float> spectra[2] = { std::vector<float>(2 * n), std::vector<float>(2 * n) };
    // The reference spectra are made before the second thread starts, so they cannot be disturbed
    // by it.
    for (int t = 0; t < 2; t++)
        ASSERT_EQ(fft->forward(signals[t].data(), spectra[t].data(), nullptr, 1), ZEVO_OK);
    // Each thread counts in its own element, and both are read only after the join, so no lock is
    // needed.
    int mismatches[2] = { 0, 0 };
    auto work = [&](int t) {
        std::vector<float> back(n), spectrum(2 * n);
        for (int round = 0; round < 1500; round++) {
            // In the same round the threads run opposite directions: in round 0 thread 0 inverts
            // while thread 1 transforms forward, and in round 1 they swap. As the threads drift
            // apart, equal directions can overlap as well.
            const bool inverse = (round + t) % 2 == 0;
            if (inverse) {
                fft->inverse(spectra[t].data(), back.data(), nullptr, 1);
                for (unsigned int j = 0; j < n; j++)
                    if (std::fabs(back[j] - signals[t][j]) > 1e-4f) {
                        mismatches[t]++;
                        // Leaves the comparison loop, so a damaged round counts once however many
                        // samples differ.
                        break;
                    }
            } else {
                fft->forward(signals[t].data(), spectrum.data(), nullptr, 1);
                for (unsigned int i = 0; i < 2 * n; i++)
                    if (std::fabs(spectrum[i] - spectra[t][i]) > 1e-3f) {
                        mismatches[t]++;
                        break;
                    }
            }
        }
    };
    std::thread other(work, 1);
    work(0);
    // The lambda refers to locals of this test, so the thread has to finish before they are read
    // or go out of scope.
    other.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

TEST_F(FFTTest, TheEngineKeepsOneObjectPerSize)
{
    // Counts are taken relative to this one, as the engine may already have cached objects of its
    // own.
    const int before = mSystem->mFFTHead.count();
    FFT* a = nullptr;
    FFT* b = nullptr;
    FFT* c = nullptr;
    ASSERT_EQ(mSystem->getFFT(1024, &a), ZEVO_OK);
    ASSERT_EQ(mSystem->getFFT(1024, &b), ZEVO_OK);
    ASSERT_EQ(mSystem->getFFT(256, &c), ZEVO_OK);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a->getSize(), 1024u);
    EXPECT_EQ(c->getSize(), 256u);
    // Three requests for two distinct sizes add two entries.
    EXPECT_EQ(mSystem->mFFTHead.count() - before, 2);

    // A non-null starting value, only ever compared, shows that a failed request clears the output
    // pointer.
    FFT* bad = (FFT*)this;
    EXPECT_EQ(mSystem->getFFT(1000, &bad), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(mSystem->getFFT(1024, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(mSystem->mFFTHead.count() - before, 2) << "a failed size is not cached";
    // Closing the engine releases the cached objects (the memory checks of the test build catch a leak).
}

TEST_F(FFTTest, TheDSPStateEntriesTransformThroughTheCache)
{
    ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.0f, 0.0f);
    DSP* unit = nullptr;
    ASSERT_EQ(mEngine->system->createDSP(&description, &unit), ZEVO_OK);
    DSPI* unitI = nullptr;
    // The public handle is turned into the internal unit to reach its state. The unit is never
    // connected to the mix; the test calls the state's entries directly.
    ASSERT_EQ(DSPI::validate(unit, &unitI, nullptr), ZEVO_OK);
    ZEVO_DSP_STATE* state = &unitI->mState;
    ASSERT_NE(state->functions, nullptr);
    ASSERT_NE(state->functions->dft, nullptr);
    ZEVO_DSP_STATE_DFT_FUNCTIONS* dft = state->functions->dft;
    ASSERT_NE(dft->fftreal, nullptr);
    ASSERT_NE(dft->inversefftreal, nullptr);

    const unsigned int n = 128;
    const std::vector<float> x = randomSignal(n, 11);
    std::vector<float> spectrum(2 * n), back(n);
    ASSERT_EQ(dft->fftreal(state, (int)n, x.data(), spectrum.data(), nullptr, 1), ZEVO_OK);
    const std::vector<double> expected = directTransform(x);
    for (unsigned int i = 0; i < 2 * n; i++)
        ASSERT_NEAR(spectrum[i], expected[i], 1e-3) << "float " << i;
    ASSERT_EQ(dft->inversefftreal(state, (int)n, spectrum.data(), back.data(), nullptr, 1), ZEVO_OK);
    for (unsigned int j = 0; j < n; j++)
        ASSERT_NEAR(back[j], x[j], 1e-4f) << "sample " << j;
    FFT* cached = nullptr;
    // Taken after both entries have run. If they had used a private object, the request below
    // would add a new one and raise the count.
    const int count = mSystem->mFFTHead.count();
    ASSERT_EQ(mSystem->getFFT(n, &cached), ZEVO_OK);
    EXPECT_EQ(mSystem->mFFTHead.count(), count) << "the entries made the object the cache hands out";

    struct Case
    {
        const char* what;
        ZEVO_DSP_STATE* state;
        const float* signal;
        float* spectrum;
        int size;
        ZEVO_RESULT expected;
    };
    std::vector<float> scratch(2 * n);
    // Each row spoils one argument and keeps the others valid, so the refusal can be traced to it.
    // The size is a signed int here, which is why a negative one is tried.
    const Case cases[] = {
        { "no state", nullptr, x.data(), scratch.data(), (int)n, ZEVO_ERR_INVALID_PARAM },
        { "no signal", state, nullptr, scratch.data(), (int)n, ZEVO_ERR_INVALID_PARAM },
        { "no spectrum", state, x.data(), nullptr, (int)n, ZEVO_ERR_INVALID_PARAM },
        { "a size that is no power of two", state, x.data(), scratch.data(), 100, ZEVO_ERR_INVALID_PARAM },
        { "a negative size", state, x.data(), scratch.data(), -128, ZEVO_ERR_INVALID_PARAM },
    };
    for (const Case& c : cases) {
        // A row serves both directions: its signal is the input of the forward call and the output
        // of the inverse, and its spectrum the reverse.
        EXPECT_EQ(dft->fftreal(c.state, c.size, c.signal, c.spectrum, nullptr, 1), c.expected) << c.what;
        EXPECT_EQ(dft->inversefftreal(c.state, c.size, c.spectrum, (float*)c.signal, nullptr, 1), c.expected)
            << c.what;
    }
    // The test owns the unit and releases it before TearDown closes the engine.
    ASSERT_EQ(unit->release(), ZEVO_OK);
}

} // namespace
