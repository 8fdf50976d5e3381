// The field solutions' panel integrals: Gauss-Legendre rules on [-1, 1]
// (Abramowitz and Stegun, table 25.4; the n-point rule integrates
// polynomials of degree 2n - 1 exactly) and the logarithm's closed form;
// and the interpolation of their kernels' tables.
//
// Qt-free.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

inline constexpr std::array<double, 2> Gauss2Nodes = {-0.5773502691896258, 0.5773502691896258};
inline constexpr std::array<double, 2> Gauss2Weights = {1.0, 1.0};

inline constexpr std::array<double, 3> Gauss3Nodes = {-0.7745966692414834, 0.0, 0.7745966692414834};
inline constexpr std::array<double, 3> Gauss3Weights = {5.0 / 9, 8.0 / 9, 5.0 / 9};

inline constexpr std::array<double, 8> Gauss8Nodes = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                                      -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                                      0.7966664774136267,  0.9602898564975363};
inline constexpr std::array<double, 8> Gauss8Weights = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                                        0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                                        0.2223810344533745, 0.1012285362903763};

// The alternating zeta function at an integer s >= 1, eta(s) = (1 -
// 2^(1 - s)) zeta(s); eta(1) = ln 2. The images' series of the kernels
// between the ground planes sum to it.
inline double AlternatingZeta(int s) { return s == 1 ? std::log(2.0) : (1 - std::pow(2.0, 1 - s)) * std::riemann_zeta(s); }

// The integral of ln |u - c| du over [a, b], in closed form: F(b - c) -
// F(a - c), F(t) = t ln|t| - t (the logarithmic part of a panel's 2-D
// potential, integrable across its own point).
inline double LogIntegral(double a, double b, double c)
{
    const auto f = [](double t) { return t == 0 ? 0.0 : t * std::log(std::fabs(t)) - t; };
    return f(b - c) - f(a - c);
}

// Four-point Lagrange interpolation in a table of values at start + j h,
// between the middle two of the four nearest: error h^4 f^(4) / 24.
inline double Interpolated(const std::vector<double>& table, double start, double stepsPerUnit, double at)
{
    const double u = (at - start) * stepsPerUnit;
    const int j = std::clamp(int(u), 1, int(table.size()) - 3);
    const double t = u - j;
    const std::size_t k = std::size_t(j);
    return -t * (t - 1) * (t - 2) / 6 * table[k - 1] + (t + 1) * (t - 1) * (t - 2) / 2 * table[k] -
           (t + 1) * t * (t - 2) / 2 * table[k + 1] + (t + 1) * t * (t - 1) / 6 * table[k + 2];
}
