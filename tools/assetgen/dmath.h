// Sine, exponential and friends from plain additions and multiplications,
// so the generator's output does not depend on which variant of the C maths
// library a machine picks at run time (the target builds with
// -ffp-contract=off, so the compiler cannot fuse them either).
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace dm {

inline double sin_core(double x) {  // |x| <= pi/2, Taylor series to x^13
    double x2 = x * x;
    return x * (1 + x2 * (-1.0 / 6 +
                          x2 * (1.0 / 120 + x2 * (-1.0 / 5040 +
                                                  x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800 +
                                                                             x2 * (1.0 / 6227020800.0)))))));
}

inline float sin(float xf) {
    constexpr double pi = 3.14159265358979323846, two_pi = 2 * pi;
    double x = static_cast<double>(xf);
    x -= two_pi * std::floor(x / two_pi + 0.5);  // now in [-pi, pi]
    if (x > pi / 2)
        x = pi - x;
    if (x < -pi / 2)
        x = -pi - x;
    return static_cast<float>(sin_core(x));
}

inline float cos(float x) {
    return dm::sin(static_cast<float>(static_cast<double>(x) + 1.57079632679489661923));
}

inline float exp(float xf) {
    double x = static_cast<double>(xf);
    if (x < -87.0)
        return 0.f;
    if (x > 88.0)
        x = 88.0;
    constexpr double ln2 = 0.69314718055994530942;
    double k = std::floor(x / ln2 + 0.5), r = x - k * ln2;
    double sum =
        1 +
        r * (1 +
             r * (1.0 / 2 +
                  r * (1.0 / 6 +
                       r * (1.0 / 24 +
                            r * (1.0 / 120 +
                                 r * (1.0 / 720 +
                                      r * (1.0 / 5040 + r * (1.0 / 40320 +
                                                             r * (1.0 / 362880 + r * (1.0 / 3628800))))))))));
    // 2^k straight from the exponent bits; k stays well inside the normal range
    double scale = std::bit_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
    return static_cast<float>(sum * scale);
}

inline float pow(float base, float e) {  // base > 0
    // log by bisection-free series: base = m * 2^k, log(m) via atanh series
    int k = 0;
    double m = std::frexp(static_cast<double>(base), &k);
    double y = (m - 1) / (m + 1), y2 = y * y, term = y, sum = 0;
    for (int n = 0; n < 30; n++) {
        sum += term / static_cast<double>(2 * n + 1);
        term *= y2;
    }
    double ln = 2 * sum + static_cast<double>(k) * 0.69314718055994530942;
    return dm::exp(static_cast<float>(ln * static_cast<double>(e)));
}

inline float tanh(float x) {
    if (x > 10.f)
        return 1.f;
    if (x < -10.f)
        return -1.f;
    double e = static_cast<double>(dm::exp(2.f * x));
    return static_cast<float>((e - 1) / (e + 1));
}

inline float atan2(float y, float x) {
    constexpr double pi = 3.14159265358979323846;
    double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    if (ax == 0 && ay == 0)
        return 0.f;
    bool swap = ay > ax;
    double t = swap ? ax / ay : ay / ax;  // in [0, 1]
    // atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))) brings t below 0.42
    double u = t / (1 + std::sqrt(1 + t * t)), u2 = u * u, term = u, sum = 0;
    for (int n = 0; n < 20; n++) {
        sum += term / static_cast<double>(2 * n + 1);
        term *= -u2;
    }
    double a = 2 * sum;
    if (swap)
        a = pi / 2 - a;
    if (x < 0)
        a = pi - a;
    if (y < 0)
        a = -a;
    return static_cast<float>(a);
}

}  // namespace dm
