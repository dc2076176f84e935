// Level metering and FFT entries of every table: against plain double-precision sums and transforms written
// here from their definitions, and against the scalar table.
#include "kernel_test_support.h"

#include <cmath>
#include <complex>

using namespace Zevo;
using namespace ZevoKernelTest;

namespace {

using Complex = std::complex<double>;
const double kPi = 3.14159265358979323846;

// ---- Level metering ----

struct LevelCase
{
    int channels;
    int length;
};

TEST(KernelLevels, EveryTableRaisesPeaksAndAddsSquares)
{
    const LevelCase cases[] = { { 1, 0 }, { 1, 1 }, { 1, 37 }, { 2, 5 }, { 2, 64 }, { 3, 5 },
                                { 6, 1 }, { 6, 33 }, { 8, 17 }, { 5, 12 }, { 32, 9 } };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.5f, 1.5f);
    for (const TableInfo& info : allTables()) {
        if (!info.available())
            continue;
        for (const LevelCase& tc : cases) {
            Buffer buffer((size_t)(tc.channels * tc.length), 0);
            for (size_t k = 0; k < buffer.size(); k++)
                buffer[k] = sample(random);
            std::vector<float> peaks(32, 0.25f), sums(32, 2.0f);
            info.table->measureLevels(buffer.data(), tc.length, tc.channels, peaks.data(), sums.data());
            for (int c = 0; c < tc.channels; c++) {
                float peak = 0.25f;
                double sum = 2.0;
                for (int k = 0; k < tc.length; k++) {
                    const float v = buffer[(size_t)(k * tc.channels + c)];
                    peak = std::max(peak, std::fabs(v));
                    sum += (double)v * v;
                }
                EXPECT_EQ(peaks[(size_t)c], peak) << info.name << " channels " << tc.channels << " channel " << c;
                EXPECT_NEAR(sums[(size_t)c], sum, 1e-5 * sum) << info.name << " channels " << tc.channels;
            }
            for (int c = tc.channels; c < 32; c++) {
                EXPECT_EQ(peaks[(size_t)c], 0.25f) << info.name << ": channel " << c << " is not in the block";
                EXPECT_EQ(sums[(size_t)c], 2.0f);
            }
        }
    }
}

TEST(KernelLevels, MagnitudesCountAndNaNNeverBecomesThePeak)
{
    for (const TableInfo& info : allTables()) {
        if (!info.available())
            continue;
        for (int channels : { 1, 2, 6, 8, 3 }) {
            // Eight frames; the last channel holds -0.9, 0.5 and zeros, the first a NaN among small values.
            std::vector<float> block((size_t)(8 * channels), 0.0f);
            const int last = channels - 1;
            block[(size_t)last] = -0.9f;
            block[(size_t)(channels + last)] = 0.5f;
            if (channels > 1) {
                block[0] = 0.1f;
                block[(size_t)(2 * channels)] = std::nanf("");
            }
            std::vector<float> peaks(8, 0.0f), sums(8, 0.0f);
            info.table->measureLevels(block.data(), 8, channels, peaks.data(), sums.data());
            EXPECT_FLOAT_EQ(peaks[(size_t)last], 0.9f) << info.name << " " << channels;
            EXPECT_NEAR(sums[(size_t)last], 1.06f, 1e-6f) << info.name << " " << channels;
            if (channels > 1) {
                EXPECT_FLOAT_EQ(peaks[0], 0.1f) << info.name << " " << channels;
            }
        }
    }
}

// ---- FFT ----

// Conjugate-pair split-radix input order of n points.
void pairOrder(std::vector<int>& out, int n, int k, int a, int b)
{
    auto wrap = [n](int v) { return ((v % n) + n) % n; };
    if (k == 1) {
        out.push_back(wrap(a));
    } else if (k == 2) {
        out.push_back(wrap(a));
        out.push_back(wrap(a + b));
    } else {
        pairOrder(out, n, k / 2, a, 2 * b);
        pairOrder(out, n, k / 4, a + b, 4 * b);
        pairOrder(out, n, k / 4, a - b, 4 * b);
    }
}

// The twiddle table of a real transform of `size` samples: the real steps' pairs, then the complex ones.
std::vector<float> twiddleTable(int size)
{
    std::vector<float> table;
    for (int k = 0; k < size / 2; k++) {
        const double theta = -2.0 * kPi * k / size;
        table.push_back((float)std::sin(theta));
        table.push_back((float)std::cos(theta));
    }
    for (int d = size / 2; d >= 4; d /= 2) {
        for (int k = 0; k < d / 4; k++) {
            table.push_back((float)std::cos(2.0 * kPi * k / d));
            table.push_back((float)std::sin(2.0 * kPi * k / d));
        }
    }
    return table;
}

std::vector<Complex> dft(const std::vector<Complex>& x, double sign)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; k++) {
        Complex sum = 0.0;
        for (size_t j = 0; j < n; j++)
            sum += x[j] * std::polar(1.0, sign * 2.0 * kPi * (double)((j * k) % n) / (double)n);
        out[k] = sum;
    }
    return out;
}

std::vector<Complex> randomSignal(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> x(n);
    for (Complex& v : x)
        v = Complex((float)value(random), (float)value(random));
    return x;
}

Buffer packed(const std::vector<Complex>& values)
{
    Buffer b(values.size() * 2, 0);
    for (size_t k = 0; k < values.size(); k++) {
        b[2 * k] = (float)values[k].real();
        b[2 * k + 1] = (float)values[k].imag();
    }
    return b;
}

void expectSpectrum(const Buffer& got, const std::vector<Complex>& want, double tolerance, const std::string& what)
{
    for (size_t k = 0; k < want.size(); k++) {
        ASSERT_NEAR(got[2 * k], want[k].real(), tolerance) << what << " bin " << k;
        ASSERT_NEAR(got[2 * k + 1], want[k].imag(), tolerance) << what << " bin " << k;
    }
}

TEST(KernelFFT, ComplexTransformsInBothDirections)
{
    for (int n : { 8, 16, 32, 64, 512, 2048 }) {
        const std::vector<float> table = twiddleTable(2 * n);
        const float* twiddles = table.data() + 2 * n; // the complex pairs follow the N = 2n real pairs
        std::vector<int> order;
        pairOrder(order, n, n, 0, 1);
        const std::vector<Complex> x = randomSignal((size_t)n, (unsigned)n);
        std::vector<Complex> permuted((size_t)n);
        for (int i = 0; i < n; i++)
            permuted[(size_t)i] = x[(size_t)order[(size_t)i]];
        const double tolerance = 2e-6 * n;
        for (const TableInfo& info : allTables()) {
            if (!info.available())
                continue;
            Buffer forward = packed(permuted), inverse = packed(permuted);
            info.table->fftComplexForward(forward.data(), twiddles, n, 0);
            info.table->fftComplexInverse(inverse.data(), twiddles, n, 0);
            expectSpectrum(forward, dft(x, +1.0), tolerance, std::string(info.name) + " forward n " + std::to_string(n));
            expectSpectrum(inverse, dft(x, -1.0), tolerance, std::string(info.name) + " inverse n " + std::to_string(n));
            EXPECT_TRUE(forward.guardIntact() && inverse.guardIntact()) << info.name;
        }
    }
}

TEST(KernelFFT, RealStepsAroundTheHalfSizeTransform)
{
    for (int size : { 16, 64, 1024 }) {
        const int m = size / 2;
        const std::vector<float> table = twiddleTable(size);
        std::vector<Complex> signal((size_t)size);
        std::mt19937 random((unsigned)size);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (Complex& v : signal)
            v = value(random);
        std::vector<Complex> pairs((size_t)m);
        for (int j = 0; j < m; j++)
            pairs[(size_t)j] = Complex(signal[(size_t)(2 * j)].real(), signal[(size_t)(2 * j + 1)].real());
        const std::vector<Complex> spectrum = dft(signal, +1.0);
        const double tolerance = 2e-6 * size;
        for (const TableInfo& info : allTables()) {
            if (!info.available())
                continue;
            const std::string what = std::string(info.name) + " N " + std::to_string(size);
            // Post-processing turns the packed pairs' transform into the full spectrum.
            Buffer input = packed(dft(pairs, +1.0));
            Buffer bins((size_t)(2 * size), 0);
            info.table->fftRealPostProcess(input.data(), bins.data(), table.data(), size);
            expectSpectrum(bins, spectrum, tolerance, what + " post");
            EXPECT_TRUE(bins.guardIntact());
            // Pre-processing, the permutation and the inverse transform give the pairs back, times N.
            Buffer halfSpectrum = packed(std::vector<Complex>(spectrum.begin(), spectrum.begin() + m + 1));
            Buffer pre((size_t)(2 * m), 0);
            info.table->fftRealPreProcess(halfSpectrum.data(), pre.data(), table.data(), size);
            EXPECT_TRUE(pre.guardIntact());
            std::vector<int> order;
            pairOrder(order, m, m, 0, 1);
            Buffer permuted((size_t)(2 * m), 0);
            for (int i = 0; i < m; i++) {
                permuted[(size_t)(2 * i)] = pre[(size_t)(2 * order[(size_t)i])];
                permuted[(size_t)(2 * i + 1)] = pre[(size_t)(2 * order[(size_t)i] + 1)];
            }
            info.table->fftComplexInverse(permuted.data(), table.data() + size, m, 0);
            std::vector<Complex> scaled((size_t)m);
            for (int j = 0; j < m; j++)
                scaled[(size_t)j] = pairs[(size_t)j] * (double)size;
            expectSpectrum(permuted, scaled, tolerance * size * 0.01, what + " pre + inverse");
        }
    }
}

TEST(KernelFFT, CosineAndSineLandOnTheirBinsWithThePositiveExponent)
{
    const int size = 64, m = 32;
    const std::vector<float> table = twiddleTable(size);
    std::vector<int> order;
    pairOrder(order, m, m, 0, 1);
    for (bool sine : { false, true }) {
        for (const TableInfo& info : allTables()) {
            if (!info.available())
                continue;
            Buffer work((size_t)(2 * m), 0);
            for (int i = 0; i < m; i++) {
                const int j = order[(size_t)i];
                auto x = [&](int t) {
                    const double phase = 2.0 * kPi * t * 4 / size;
                    return (float)(sine ? std::sin(phase) : std::cos(phase));
                };
                work[(size_t)(2 * i)] = x(2 * j);
                work[(size_t)(2 * i + 1)] = x(2 * j + 1);
            }
            info.table->fftComplexForward(work.data(), table.data() + size, m, 0);
            Buffer bins((size_t)(2 * size), 0);
            info.table->fftRealPostProcess(work.data(), bins.data(), table.data(), size);
            for (int k = 0; k < size; k++) {
                double re = 0.0, im = 0.0;
                if (k == 4) {
                    re = sine ? 0.0 : m;
                    im = sine ? m : 0.0;
                } else if (k == size - 4) {
                    re = sine ? 0.0 : m;
                    im = sine ? -m : 0.0;
                }
                EXPECT_NEAR(bins[(size_t)(2 * k)], re, 1e-4) << info.name << (sine ? " sine" : " cosine") << " bin " << k;
                EXPECT_NEAR(bins[(size_t)(2 * k + 1)], im, 1e-4) << info.name << (sine ? " sine" : " cosine") << " bin " << k;
            }
        }
    }
}

TEST(KernelFFT, ProcessorTablesMatchTheScalarOne)
{
    const int n = 1024;
    const std::vector<float> table = twiddleTable(2 * n);
    const std::vector<Complex> x = randomSignal((size_t)n, 3);
    for (const TableInfo& info : allTables()) {
        if (!info.available() || info.table == &gVectorKernelsScalar)
            continue;
        for (bool inverse : { false, true }) {
            Buffer mine = packed(x), reference = packed(x);
            (inverse ? info.table->fftComplexInverse : info.table->fftComplexForward)(mine.data(), table.data() + 2 * n,
                                                                                     n, 0);
            (inverse ? gVectorKernelsScalar.fftComplexInverse
                     : gVectorKernelsScalar.fftComplexForward)(reference.data(), table.data() + 2 * n, n, 0);
            for (size_t k = 0; k < 2 * (size_t)n; k++)
                ASSERT_NEAR(mine[k], reference[k], 1e-5f * (1.0f + std::fabs(reference[k]))) << info.name << " " << k;
        }
    }
}

} // namespace
