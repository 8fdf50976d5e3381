// The open ends of the bars (OpenEnd.h).
#include "OpenEnd.h"

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "Bars.h"
#include "Constants.h"
#include "Quadrature.h"
#include "Response.h"

namespace {

constexpr double PiD = static_cast<double>(Pi);

// Everything in units of b: the strip on y = 0 for x <= 0, the planes at
// y = +-1/2, the end wall at x = s. Far from the tip the strip carries
// sigma_inf / eps = 4 (a field of 2 on each face); that uniform charge on
// the whole half line is taken in closed form, and the excess tau = sigma -
// sigma_inf, which decays into the strip within a few b, is solved for on
// [-L, 0].
constexpr double UniformCharge = 4;
// The excess charge falls as exp(-2 pi |x|) inside the strip (the lowest
// mode between the strip and a plane b / 2 away): at 5 b it is 2e-14 of its
// value at the tip.
constexpr double StripLength = 5;

// Q(a) = the integral of the planes' Green's function G(d) =
// ln coth(pi d / 2) / 2 pi from a to infinity: G = (1 / pi) sum over odd k
// of exp(-k pi d) / k, so Q(a) = (1 / pi^2) sum over odd k of
// exp(-k pi a) / k^2, and Q(0) = 1/8 (half of the 1/4 that makes the
// uniform line's potential 4 x 1/4 = 1).
double TailIntegral(double a)
{
    if (a <= 0)
        return 0.125;
    double sum = 0;
    // Terms fall as exp(-k pi a) / k^2; below a = 0.02 the series needs
    // thousands of terms, so there Q(a) = 1/8 - the integral of G from 0
    // to a, with G = (S(d) - ln d) / 2 pi and S nearly its value at 0.
    if (a < 0.02) {
        const double s0 = std::log(2 / PiD);
        return 0.125 - (a * s0 - (a * std::log(a) - a)) / (2 * PiD);
    }
    for (int k = 1; k < 4000; k += 2) {
        const double term = std::exp(-k * PiD * a) / (double(k) * k);
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum / (PiD * PiD);
}

double Green(double d) { return (SmoothMidPlaneKernel(d) - std::log(std::fabs(d))) / (2 * PiD); }

// Panels farther than this from the point take the two-point rule.
constexpr int FarPanels = 8;

}  // namespace

// The strip is parametrised by x = -u^2, u in [0, sqrt L]: the excess
// charge per du, g(u) = 2 u tau(-u^2), is smooth at the tip, where tau has
// the edge's 1 / sqrt(-x) singularity. g is constant on each of N equal
// panels in u, and the potential it makes is matched at each panel's
// midpoint (collocation) to what the uniform charge leaves of the strip's
// unit potential:
//   sum_j g_j int_j [G(x_i - x(u)) - G(2s - x_i - x(u))] du
//     = 1 - V_inf(x_i) = 4 Q(-x_i) + 4 Q(2s - x_i),
// the uniform half line's potential being 4 (1/4 - Q(|x|)) and its image's
// -4 Q(2s - x). On a panel at or next to the point the logarithm of
// |x_i - x(u)| = |u - u_i| (u + u_i) is integrated in closed form in its
// first factor. The excess charge is sum g_j du: the end capacitance per
// unit width. The error falls as 1 / N^2 (midpoint collocation of a smooth
// density).
TOpenEndSolution SolveOpenEnd(double clearanceOverB, int panels)
{
    const int n = panels > 0 ? panels : 240;
    const bool wall = std::isfinite(clearanceOverB);
    const double s = clearanceOverB;
    const double top = std::sqrt(StripLength);
    const double du = top / n;
    Eigen::MatrixXd a(n, n);
    Eigen::VectorXd rhs(n);
    for (int i = 0; i < n; ++i) {
        const double ui = (i + 0.5) * du;
        const double xi = -ui * ui;
        rhs(i) = UniformCharge * (TailIntegral(-xi) + (wall ? TailIntegral(2 * s - xi) : 0.0));
        for (int j = 0; j < n; ++j) {
            const double lo = j * du;
            const double mid = lo + du / 2;
            double sum = 0;
            const bool near = std::abs(i - j) <= 2;
            if (std::abs(i - j) > FarPanels) {
                // Far from the point the kernel is smooth across a panel:
                // Gauss' two points integrate it to the fourth derivative.
                for (const double node : Gauss2Nodes) {
                    const double u = mid + node * du / 2;
                    double kernel = Green(xi + u * u);
                    if (wall)
                        kernel -= Green(2 * s - xi + u * u);
                    sum += kernel;
                }
                a(i, j) = sum * du / 2;
                continue;
            }
            for (std::size_t q = 0; q < Gauss8Nodes.size(); ++q) {
                const double u = mid + Gauss8Nodes[q] * du / 2;
                const double d = xi + u * u;
                double kernel = near ? (SmoothMidPlaneKernel(d) - std::log(u + ui)) / (2 * PiD) : Green(d);
                if (wall)
                    kernel -= Green(2 * s - xi + u * u);
                sum += Gauss8Weights[q] * kernel;
            }
            a(i, j) = sum * du / 2 - (near ? LogIntegral(lo, lo + du, ui) / (2 * PiD) : 0.0);
        }
    }
    const Eigen::VectorXd g = a.partialPivLu().solve(rhs);
    TOpenEndSolution solution;
    solution.EndCapacitance = g.sum() * du;
    solution.Extension = solution.EndCapacitance / UniformCharge;
    return solution;
}

double EndExtension(double clearanceMm, double bMm)
{
    const double s = clearanceMm / bMm;
    if (!(bMm > 0) || !std::isfinite(bMm) || !(s >= SmallestClearance) || !std::isfinite(s))
        throw SimulationError("The end wall's clearance must be a positive number of at least " +
                              std::to_string(SmallestClearance) + " of the ground-plane spacing.");
    // A few clearances, kept: a design asks for its one clearance on every
    // trial of a tapped refinement, and the windows share the solution.
    static std::mutex guard;
    static std::array<std::pair<double, double>, 4> kept{};
    static std::size_t next = 0;
    {
        const std::lock_guard<std::mutex> lock(guard);
        for (const auto& [clearance, extension] : kept)
            if (clearance == s && extension > 0)
                return extension;
    }
    const double extension = SolveOpenEnd(s).Extension;
    const std::lock_guard<std::mutex> lock(guard);
    kept[next] = {s, extension};
    next = (next + 1) % kept.size();
    return extension;
}

std::vector<double> OpenEndCapacitance(const std::vector<double>& maxwell, double er, double bMm, double clearanceMm)
{
    const double eps = er * VacuumPermittivity;  // F/m
    const double length = EndExtension(clearanceMm, bMm) * bMm * 1e-3;          // m
    std::vector<double> c(maxwell.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = eps * length * maxwell[i];
    return c;
}
