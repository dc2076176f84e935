#pragma once

// The cubic and spline formulas of the playback units, written once for plain floats and for the compiler's
// vector types (__m128, __m256), which take the same operators. Every variant evaluates the same operations
// in the same order, so a vector lane equals the scalar result bit for bit.

namespace Zevo {
namespace Kernels {

// Straight line between the frame at the position and the next one; t in [0, 1).
template <typename V>
inline V linearOf(V p0, V p1, V t)
{
    return p0 * (1.0f - t) + p1 * t;
}

// Four-point cubic through the frames before, at and after the position (m1, p0, p1, p2); t in [0, 1).
template <typename V>
inline V cubicOf(V m1, V p0, V p1, V p2, V t)
{
    return p0 + t * (p1 - m1) * 0.5f + t * t * (2.0f * p1 + m1 - (5.0f * p0 + p2) * 0.5f)
           + t * t * t * (3.0f * (p0 - p1) - m1 + p2) * 0.5f;
}

// Six-point fifth-order spline through frames -2 to 3 around the position; t in [0, 1).
template <typename V>
inline V splineOf(V m2, V m1, V p0, V p1, V p2, V p3, V t)
{
    return p0
           + t / 24.0f
                 * (2.0f * (m2 - p2) + 16.0f * (p1 - m1)
                    + t
                          * (16.0f * (p1 + m1) - m2 - 30.0f * p0 - p2
                             + t
                                   * (66.0f * p1 - 70.0f * p0 - 33.0f * p2 + 39.0f * m1 + 7.0f * p3 - 9.0f * m2
                                      + t
                                            * (126.0f * p0 - 124.0f * p1 + 61.0f * p2 - 64.0f * m1 - 12.0f * p3
                                               + 13.0f * m2
                                               + t * (25.0f * (m1 - p2) + 50.0f * (p1 - p0) + 5.0f * (p3 - m2))))));
}

} // namespace Kernels
} // namespace Zevo
