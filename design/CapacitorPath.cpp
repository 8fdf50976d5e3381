// The loading capacitors' current path (CapacitorPath.h).
#include "CapacitorPath.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "Constants.h"
#include "Quadrature.h"
#include "Resonator.h"

namespace {

// Below this distance the kernels come from their series in a, above it
// from their Bessel series (whose terms fall as exp(-m pi a)).
constexpr double SeriesLimit = 0.5;
// The series' terms: c_k = binom(1/2, k) eta(2k - 1), k = 1 .. SeriesTerms;
// at a = 1/2 term k is about 4^-k k^-3/2, below 1e-17 by k = 26.
constexpr int SeriesTerms = 28;

struct TSeries {
    std::array<double, SeriesTerms + 1> C{};
    double VerticalAtLimit = 0;  // F_v(SeriesLimit) from its Bessel series
};

// eta(s) = (1 - 2^(1 - s)) zeta(s); eta(1) = ln 2.
double AlternatingZeta(int s) { return s == 1 ? std::log(2.0) : (1 - std::pow(2.0, 1 - s)) * std::riemann_zeta(s); }

double VerticalBessel(double a)
{
    double sum = 0;
    for (int m = 1; m < 4001; m += 2) {
        const double term = 4 / (m * m * PiDouble * PiDouble) * std::cyl_bessel_k(0.0, m * PiDouble * a);
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum;
}

double StoppedBessel(double a)
{
    double sum = 0;
    for (int m = 1; m < 4001; m += 2) {
        const double term = 4 * a / (m * PiDouble) * std::cyl_bessel_k(1.0, m * PiDouble * a);
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum;
}

const TSeries& Series()
{
    static const TSeries series = [] {
        TSeries s;
        double binomial = 1;  // binom(1/2, k)
        for (int k = 1; k <= SeriesTerms; ++k) {
            binomial *= (0.5 - (k - 1)) / k;
            s.C[std::size_t(k)] = binomial * AlternatingZeta(2 * k - 1);
        }
        s.VerticalAtLimit = VerticalBessel(SeriesLimit);
        return s;
    }();
    return series;
}

double StoppedSeries(double a)
{
    const TSeries& s = Series();
    double sum = 0, power = 1;
    for (int k = 1; k <= SeriesTerms; ++k) {
        power *= a * a;
        sum += s.C[std::size_t(k)] * power;
    }
    return 0.5 - a + 2 * sum;
}

// Phi(t) = -t + ln(t) / 2 + sum c_k t^2k / k, whose derivative is
// F_h(t) / t, less its logarithm.
double PhiWithoutLog(double t)
{
    const TSeries& s = Series();
    double sum = 0, power = 1;
    for (int k = 1; k <= SeriesTerms; ++k) {
        power *= t * t;
        sum += s.C[std::size_t(k)] * power / k;
    }
    return -t + sum;
}

// S(a) = K(a) + ln(a) / 2, smooth down to a = 0 (where it has a corner,
// 2 |a|, that the means below only meet at their ends).
double SmoothPathKernel(double a)
{
    if (a < SeriesLimit) {
        const double limit = Series().VerticalAtLimit + PhiWithoutLog(SeriesLimit) + std::log(SeriesLimit) / 2;
        return limit - PhiWithoutLog(a) - StoppedSeries(a);
    }
    return VerticalBessel(a) - StoppedBessel(a) + std::log(a) / 2;
}

// Beyond this distance K is below 1e-13 (about exp(-pi a)), and the
// double integral Q below grows linearly.
constexpr double KernelReach = 9;
constexpr int QuadraturePanels = 12;

// The integral of (u - t) S(t) over [0, u] by Gauss' 8-point rule on
// QuadraturePanels equal panels.
double SmoothMoment(double u)
{
    double sum = 0;
    const double h = u / QuadraturePanels;
    for (int p = 0; p < QuadraturePanels; ++p)
        for (std::size_t i = 0; i < Gauss8Nodes.size(); ++i) {
            const double t = h * (p + (Gauss8Nodes[i] + 1) / 2);
            sum += Gauss8Weights[i] * h / 2 * (u - t) * SmoothPathKernel(t);
        }
    return sum;
}

// Q(u) = the integral of (u - t) K(t) over [0, u], Q(-u) = Q(u): the
// double integral of K over two spans is Q at their four end differences.
// The logarithm's part, -(1/2) (u^2 ln u / 2 - 3 u^2 / 4), in closed form.
double PathMoment(double u)
{
    u = std::fabs(u);
    if (u == 0)
        return 0;
    const auto logPart = [](double v) { return -0.5 * (v * v * std::log(v) / 2 - 0.75 * v * v); };
    if (u <= KernelReach)
        return logPart(u) + SmoothMoment(u);
    // Past the reach Q' is the whole integral of K, constant.
    static const double atReach = logPart(KernelReach) + SmoothMoment(KernelReach);
    static const double slope = [] {
        double sum = -0.5 * (KernelReach * std::log(KernelReach) - KernelReach);
        const double h = KernelReach / QuadraturePanels;
        for (int p = 0; p < QuadraturePanels; ++p)
            for (std::size_t i = 0; i < Gauss8Nodes.size(); ++i)
                sum += Gauss8Weights[i] * h / 2 * SmoothPathKernel(h * (p + (Gauss8Nodes[i] + 1) / 2));
        return sum;
    }();
    return atReach + (u - KernelReach) * slope;
}

}  // namespace

double StoppedCurrentKernel(double a)
{
    a = std::fabs(a);
    return a < SeriesLimit ? StoppedSeries(a) : StoppedBessel(a);
}

double CapacitorPathKernel(double a) { return SmoothPathKernel(a) - std::log(a) / 2; }

double MeanPathKernel(double lo1, double hi1, double lo2, double hi2)
{
    const double sum = PathMoment(hi1 - lo2) - PathMoment(hi1 - hi2) - PathMoment(lo1 - lo2) + PathMoment(lo1 - hi2);
    return sum / ((hi1 - lo1) * (hi2 - lo2));
}

std::vector<TCapacitorSpan> CapacitorSpans(const TBarSection& bars)
{
    std::vector<TCapacitorSpan> spans;
    double left = 0;
    for (std::size_t k = 0; k < bars.Width.size(); ++k) {
        const double width = bars.Width[k];
        const double inset = std::fmin(CapacitorInsetOfB * bars.GPSpacing, width / 4);
        spans.push_back({left + inset, left + width - inset});
        left += width + (k < bars.Gap.size() ? bars.Gap[k] : 0.0);
    }
    return spans;
}

std::vector<double> CapacitorPathInductance(const TBarSection& bars)
{
    const std::vector<TCapacitorSpan> spans = CapacitorSpans(bars);
    const std::size_t m = spans.size();
    const double b = bars.GPSpacing;
    // mu0 b / 4 pi, b in metres
    const double scale = VacuumPermeability / (4 * PiDouble) * b * 1e-3;
    std::vector<double> path(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = i; k < m; ++k) {
            if (spans[k].LeftMm - spans[i].RightMm > PathReachOfB * b)
                break;
            path[i * m + k] = path[k * m + i] =
                scale * MeanPathKernel(spans[i].LeftMm / b, spans[i].RightMm / b, spans[k].LeftMm / b,
                                       spans[k].RightMm / b);
        }
    return path;
}
