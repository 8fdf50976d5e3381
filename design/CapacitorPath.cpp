// The loading capacitors' current path (CapacitorPath.h).
#include "CapacitorPath.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Constants.h"
#include "Quadrature.h"
#include "Resonator.h"
#include "TurningCurrent.h"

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
// The table of Q's smooth part: cells of KernelReach / MomentCells, each
// integrated by Gauss' 8-point rule, and Hermite's quintic between them
// (its error h^6 max|S''''| / 46080, below 1e-13 here).
constexpr int MomentCells = 512;

// M(u) = the integral of (u - t) S(t) over [0, u] = u I0(u) - I1(u), I0 and
// I1 the integrals of S and t S from 0, tabulated once at the cells' ends
// with S itself; M' = I0 and M'' = S.
struct TMomentTable {
    std::vector<double> I0, I1, S;
    double Step = KernelReach / MomentCells;
};

const TMomentTable& Moments()
{
    static const TMomentTable table = [] {
        TMomentTable t;
        t.I0.assign(MomentCells + 1, 0.0);
        t.I1.assign(MomentCells + 1, 0.0);
        t.S.assign(MomentCells + 1, 0.0);
        for (int j = 0; j <= MomentCells; ++j)
            t.S[std::size_t(j)] = SmoothPathKernel(j * t.Step);
        for (int j = 0; j < MomentCells; ++j) {
            double s0 = 0, s1 = 0;
            for (std::size_t i = 0; i < Gauss8Nodes.size(); ++i) {
                const double x = t.Step * (j + (Gauss8Nodes[i] + 1) / 2);
                const double w = Gauss8Weights[i] * t.Step / 2;
                const double s = SmoothPathKernel(x);
                s0 += w * s;
                s1 += w * x * s;
            }
            t.I0[std::size_t(j) + 1] = t.I0[std::size_t(j)] + s0;
            t.I1[std::size_t(j) + 1] = t.I1[std::size_t(j)] + s1;
        }
        return t;
    }();
    return table;
}

double SmoothMoment(double u)
{
    const TMomentTable& t = Moments();
    const int j = std::min(int(u / t.Step), MomentCells - 1);
    const std::size_t a = std::size_t(j), b = a + 1;
    const double ua = j * t.Step, h = t.Step, x = (u - ua) / h;
    const double ma = ua * t.I0[a] - t.I1[a], mb = (ua + h) * t.I0[b] - t.I1[b];
    // Hermite's quintic through M, M' = I0 and M'' = S at both ends
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x;
    const double value0 = 1 - 10 * x3 + 15 * x4 - 6 * x5, value1 = 10 * x3 - 15 * x4 + 6 * x5;
    const double slope0 = x - 6 * x3 + 8 * x4 - 3 * x5, slope1 = -4 * x3 + 7 * x4 - 3 * x5;
    const double curve0 = (x2 - 3 * x3 + 3 * x4 - x5) / 2, curve1 = (x3 - 2 * x4 + x5) / 2;
    return value0 * ma + value1 * mb + h * (slope0 * t.I0[a] + slope1 * t.I0[b]) +
           h * h * (curve0 * t.S[a] + curve1 * t.S[b]);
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
    const TMomentTable& t = Moments();
    const double slope = -0.5 * (KernelReach * std::log(KernelReach) - KernelReach) + t.I0.back();
    return logPart(KernelReach) + SmoothMoment(KernelReach) + (u - KernelReach) * slope;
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

double CapacitorInsetMm(double widthMm, double bMm) { return std::fmin(CapacitorInsetOfB * bMm, widthMm / 4); }

std::vector<TCapacitorSpan> CapacitorSpans(const TBarSection& bars)
{
    std::vector<TCapacitorSpan> spans;
    double left = 0;
    for (std::size_t k = 0; k < bars.Width.size(); ++k) {
        const double width = bars.Width[k];
        const double inset = CapacitorInsetMm(width, bars.GPSpacing);
        spans.push_back({left + inset, left + width - inset});
        left += width + (k < bars.Gap.size() ? bars.Gap[k] : 0.0);
    }
    return spans;
}

namespace {

// F_h tabulated on [0, KernelReach] in steps of 1 / FhSteps (a smooth
// function of a >= 0, its fourth derivative below 10 there), read by
// four-point Lagrange interpolation: error h^4 |F_h^(4)| / 24, below 1e-10.
constexpr int FhSteps = 256;

double TabulatedStopped(double a)
{
    static const std::vector<double> table = [] {
        std::vector<double> t;
        for (int j = 0; j <= int(KernelReach * FhSteps) + 3; ++j) t.push_back(StoppedCurrentKernel(double(j) / FhSteps));
        return t;
    }();
    return a >= KernelReach ? 0.0 : Interpolated(table, 0.0, FhSteps, a);
}

// A current across [lo, hi] as nodes and weights summing to 1: uniform
// (Gauss' 8 points on each of three equal pieces), or crowded at the edges
// as a strip's own, 1 / (pi sqrt((x - lo)(hi - x))) (Gauss-Chebyshev,
// exact to 1e-15 for spans a tenth of their width apart).
constexpr int CrowdedNodes = 24;

TCurrentNodes UniformCurrent(double lo, double hi)
{
    TCurrentNodes nodes;
    const double piece = (hi - lo) / 3;
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < Gauss8Nodes.size(); ++i) {
            nodes.At.push_back(lo + piece * (p + (Gauss8Nodes[i] + 1) / 2));
            nodes.Weight.push_back(Gauss8Weights[i] / 6);
        }
    return nodes;
}

TCurrentNodes CrowdedCurrent(double lo, double hi)
{
    TCurrentNodes nodes;
    for (int i = 0; i < CrowdedNodes; ++i) {
        nodes.At.push_back((lo + hi) / 2 + (hi - lo) / 2 * std::cos((2 * i + 1) * PiDouble / (2 * CrowdedNodes)));
        nodes.Weight.push_back(1.0 / CrowdedNodes);
    }
    return nodes;
}

// The mean of F_v over two capacitors' spans, mm, b mm: K's mean with the
// uniform current's stop given back.
double VerticalKernel(const TCapacitorSpan& one, const TCapacitorSpan& other, double b)
{
    const double lo1 = one.LeftMm / b, hi1 = one.RightMm / b, lo2 = other.LeftMm / b, hi2 = other.RightMm / b;
    return MeanPathKernel(lo1, hi1, lo2, hi2) + MeanStopped(UniformCurrent(lo1, hi1), UniformCurrent(lo2, hi2));
}

}  // namespace

double TabulatedStoppedKernel(double aOverB) { return TabulatedStopped(std::fabs(aOverB)); }

double MeanStopped(const TCurrentNodes& one, const TCurrentNodes& other)
{
    double sum = 0;
    for (std::size_t i = 0; i < one.At.size(); ++i)
        for (std::size_t j = 0; j < other.At.size(); ++j)
            sum += one.Weight[i] * other.Weight[j] * TabulatedStopped(std::fabs(one.At[i] - other.At[j]));
    return sum;
}

namespace {

// Nodes across each line of a field solution: its charge's Chebyshev
// series is smooth, and 32 nodes integrate it against F_h to 1e-12.
constexpr int LineNodes = 32;

// The bars the induced currents reach: beyond two neighbours their share
// falls below exp(-2 pi) of the nearest's.
constexpr std::size_t InducedReach = 2;

}  // namespace

TCurrentNodes LineCurrentNodes(const TBarField& field, const std::vector<double>& left,
                               const std::vector<double>& potentials, int onlyLine)
{
    const int m = field.Lines;
    TCurrentNodes nodes;
    for (int k = 0; k < m; ++k) {
        if (onlyLine >= 0 && k != onlyLine)
            continue;
        const double half = field.HalfWidth[std::size_t(k)];
        for (int i = 0; i < LineNodes; ++i) {
            const double t = (2 * i + 1) * PiDouble / (2 * LineNodes);
            double density = 0;  // sum over the lines l of V_l sum a_m T_m(u)
            for (int l = 0; l < m; ++l) {
                const std::vector<double>& a = field.Modes[std::size_t(l * m + k)];
                double sum = 0;
                for (std::size_t j = 0; j < a.size(); ++j) sum += a[j] * std::cos(double(j) * t);
                density += potentials[std::size_t(l)] * sum;
            }
            nodes.At.push_back(left[std::size_t(k)] + half * (1 + std::cos(t)));
            nodes.Weight.push_back(density * half * PiDouble / LineNodes);
        }
    }
    return nodes;
}

double InducedStopKernel(const TBarSection& bars, std::size_t k)
{
    const std::size_t m = bars.Width.size();
    const std::size_t first = k > InducedReach ? k - InducedReach : 0, last = std::min(m - 1, k + InducedReach);
    if (first == last)
        return 0.0;
    const double b = bars.GPSpacing;
    TBarSection window{1.0, {}, {}};
    std::vector<double> left;
    for (std::size_t j = first; j <= last; ++j) {
        left.push_back(j == first ? 0.0 : left.back() + (bars.Width[j - 1] + bars.Gap[j - 1]) / b);
        window.Width.push_back(bars.Width[j] / b);
        if (j < last)
            window.Gap.push_back(bars.Gap[j] / b);
    }
    const TBarField field = SolveBarField(window);
    const int lines = field.Lines, driven = int(k - first);
    Eigen::MatrixXd c(lines, lines);
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < lines; ++j) c(i, j) = field.Capacitance[std::size_t(i * lines + j)];
    const Eigen::VectorXd v = c.ldlt().solve(Eigen::VectorXd::Unit(lines, driven));
    const std::vector<double> potentials(v.data(), v.data() + lines);
    const TCurrentNodes whole = LineCurrentNodes(field, left, potentials);
    const TCurrentNodes own = LineCurrentNodes(field, left, potentials, driven);
    return MeanStopped(own, own) - MeanStopped(whole, whole);
}

double NeighbourPathKernel(const TBarSection& bars, std::size_t k)
{
    const std::vector<TCapacitorSpan> spans = CapacitorSpans(bars);
    const double b = bars.GPSpacing;
    return VerticalKernel(spans[k], spans[k + 1], b) +
           TurnedEndKernel({b, {bars.Width[k], bars.Width[k + 1]}, {bars.Gap[k]}});
}

double MutualPathKernel(const TCapacitorSpan& one, double oneLo, double oneHi, const TCapacitorSpan& other,
                        double otherLo, double otherHi, double b)
{
    return VerticalKernel(one, other, b) -
           MeanStopped(CrowdedCurrent(oneLo / b, oneHi / b), CrowdedCurrent(otherLo / b, otherHi / b));
}

namespace {

// mu0 b / 4 pi, henries, b in mm
double PathScale(double bMm) { return VacuumPermeability / (4 * PiDouble) * bMm * 1e-3; }

// A capacitor's own kernel over mu0 b / 4 pi: K's mean over its span, and
// its neighbours' induced currents stopping at their tips.
double OwnKernel(const TBarSection& bars, const TCapacitorSpan& span, std::size_t k)
{
    const double b = bars.GPSpacing;
    return MeanPathKernel(span.LeftMm / b, span.RightMm / b, span.LeftMm / b, span.RightMm / b) +
           InducedStopKernel(bars, k);
}

}  // namespace

double CapacitorPathOwnInductance(const TBarSection& bars, std::size_t k)
{
    return PathScale(bars.GPSpacing) * OwnKernel(bars, CapacitorSpans(bars)[k], k);
}

namespace {

// Two dimensions of a symmetric design's bars, as the synthesis gives
// them, mirror each other to within 1e-9 b: what they set is then the
// same, to far less than any solution's own error.
bool Mirrors(const TBarSection& bars, double one, double other) { return std::fabs(one - other) <= 1e-9 * bars.GPSpacing; }

// Whether neighbours k, k + 1 are the mirror image of neighbours j, j + 1
// in every width and the gap: their turning currents are then the same.
bool MirroredPair(const TBarSection& bars, std::size_t k, std::size_t j)
{
    return Mirrors(bars, bars.Width[k], bars.Width[j + 1]) && Mirrors(bars, bars.Width[k + 1], bars.Width[j]) &&
           Mirrors(bars, bars.Gap[k], bars.Gap[j]);
}

// Whether bar k and the bars within InducedReach of it are the mirror
// image of bar j = m - 1 - k and its neighbours: its own kernel is then
// j's.
bool MirroredBar(const TBarSection& bars, std::size_t k, std::size_t j)
{
    const std::size_t m = bars.Width.size();
    for (std::size_t d = 0; d <= InducedReach; ++d) {
        if (k + d < m && !Mirrors(bars, bars.Width[k + d], bars.Width[j - d]))
            return false;
        if (d <= k && !Mirrors(bars, bars.Width[k - d], bars.Width[j + d]))
            return false;
        if (k + d + 1 < m && !Mirrors(bars, bars.Gap[k + d], bars.Gap[j - d - 1]))
            return false;
        if (d + 1 <= k && !Mirrors(bars, bars.Gap[k - d - 1], bars.Gap[j + d]))
            return false;
    }
    return true;
}

}  // namespace

std::vector<double> CapacitorPathInductance(const TBarSection& bars)
{
    const std::vector<TCapacitorSpan> spans = CapacitorSpans(bars);
    const std::size_t m = spans.size();
    const double b = bars.GPSpacing;
    std::vector<double> left(m, 0.0);
    for (std::size_t k = 1; k < m; ++k) left[k] = left[k - 1] + bars.Width[k - 1] + bars.Gap[k - 1];
    const double scale = PathScale(b);
    std::vector<double> path(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = i; k < m; ++k) {
            if (spans[k].LeftMm - spans[i].RightMm > PathReachOfB * b)
                break;
            // a neighbour pair in the second half that mirrors one in the
            // first takes its kernel, and a bar whose neighbours mirror
            // those of a bar in the first half its own
            const std::size_t mirror = m - 2 - i;
            if (k == i + 1 && mirror < i && MirroredPair(bars, i, mirror)) {
                path[i * m + k] = path[k * m + i] = path[mirror * m + mirror + 1];
                continue;
            }
            const std::size_t image = m - 1 - i;
            if (k == i && image < i && MirroredBar(bars, i, image)) {
                path[i * m + i] = path[image * m + image];
                continue;
            }
            path[i * m + k] = path[k * m + i] =
                scale * (i == k       ? OwnKernel(bars, spans[i], i)
                         : k == i + 1 ? NeighbourPathKernel(bars, i)
                                      : MutualPathKernel(spans[i], left[i], left[i] + bars.Width[i], spans[k],
                                                         left[k], left[k] + bars.Width[k], b));
        }
    return path;
}
