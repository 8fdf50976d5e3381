// An independent field solver of the bar array, for the tests only: the
// same Green's function of the mid-plane between grounded planes,
// (1 / 2 pi) ln coth(pi |x - x'| / 2b), but a plainly different method --
// piecewise-constant charge on panels graded toward every edge (cosine
// spacing, so that the inverse square-root edge charge is resolved),
// Galerkin, with the double integral of ln|x - y| over two panels in closed
// form. Brute force: it converges like N^-2 in the panels per bar, and
// Richardson extrapolation of N and 2N panels removes that leading error.
// It shares no code with design/Bars.cpp.
#pragma once

#include <Eigen/Dense>

#include <cmath>
#include <vector>

namespace panelfield {

constexpr double Pi = 3.141592653589793238462643383279502884;

// ln coth x by its definition in exponentials, for x > 0.
inline double LnCothOf(double x)
{
    const double e = std::exp(-2 * x);
    return std::log((1 + e) / (1 - e));
}

// The kernel without its logarithmic singularity: ln coth(pi d / 2) + ln d
// (b = 1), tending to ln(2 / pi) at d = 0.
inline double Regular(double d)
{
    d = std::fabs(d);
    if (d < 1e-6) return std::log(2 / Pi) + Pi * Pi * d * d / 12;
    return LnCothOf(Pi * d / 2) + std::log(d);
}

// G(t) = t^2 ln|t| / 2 - 3 t^2 / 4, whose second derivative is ln|t|.
inline double G(double t) { return t == 0 ? 0 : t * t * std::log(std::fabs(t)) / 2 - 0.75 * t * t; }

// int_a^b int_c^d ln|x - y| dy dx in closed form.
inline double LogDouble(double a, double b, double c, double d)
{
    return G(b - c) - G(a - c) - G(b - d) + G(a - d);
}

struct Panel {
    double from, to;
    int bar;
};

// Four-point Gauss-Legendre on [-1, 1].
constexpr double GaussNode[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
constexpr double GaussWeight[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};

template <class F>
double PanelPairIntegral(const Panel& p, const Panel& q, F f)
{
    const double hp = (p.to - p.from) / 2, cp = (p.to + p.from) / 2;
    const double hq = (q.to - q.from) / 2, cq = (q.to + q.from) / 2;
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) sum += GaussWeight[i] * GaussWeight[j] * f(cp + hp * GaussNode[i] - cq - hq * GaussNode[j]);
    return sum * hp * hq;
}

// Maxwell matrix C / eps (row-major, m x m) of bars of the given widths and
// gaps, in units of b, with `panels` panels per bar.
inline std::vector<double> Capacitance(const std::vector<double>& width, const std::vector<double>& gap, int panels)
{
    const int m = static_cast<int>(width.size());
    std::vector<Panel> mesh;
    double left = 0;
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < panels; ++i) {
            const double a = left + width[k] * (1 - std::cos(Pi * i / panels)) / 2;
            const double b = left + width[k] * (1 - std::cos(Pi * (i + 1) / panels)) / 2;
            mesh.push_back({a, b, k});
        }
        if (k + 1 < m) left += width[k] + gap[k];
    }
    const int n = static_cast<int>(mesh.size());
    Eigen::MatrixXd a(n, n);
    for (int p = 0; p < n; ++p)
        for (int q = 0; q <= p; ++q) {
            const Panel& P = mesh[p];
            const Panel& Q = mesh[q];
            const double size = std::fmax(P.to - P.from, Q.to - Q.from);
            const double apart = std::fmax(P.from - Q.to, Q.from - P.to);
            double v;
            if (apart < 4 * size) {  // near: the logarithm exactly, the rest by Gauss
                v = -LogDouble(P.from, P.to, Q.from, Q.to) + PanelPairIntegral(P, Q, Regular);
            } else {
                v = PanelPairIntegral(P, Q, [](double d) { return LnCothOf(Pi * std::fabs(d) / 2); });
            }
            a(p, q) = a(q, p) = v / (2 * Pi);
        }
    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(n, m);
    for (int p = 0; p < n; ++p) rhs(p, mesh[p].bar) = mesh[p].to - mesh[p].from;
    const Eigen::MatrixXd sigma = a.llt().solve(rhs);
    std::vector<double> c(m * m, 0.0);
    for (int p = 0; p < n; ++p)
        for (int j = 0; j < m; ++j) c[mesh[p].bar * m + j] += sigma(p, j) * (mesh[p].to - mesh[p].from);
    return c;
}

// Richardson extrapolation of `panels` and 2 `panels` for an N^-2 error.
inline std::vector<double> Extrapolated(const std::vector<double>& width, const std::vector<double>& gap, int panels)
{
    const std::vector<double> coarse = Capacitance(width, gap, panels);
    std::vector<double> fine = Capacitance(width, gap, 2 * panels);
    for (std::size_t i = 0; i < fine.size(); ++i) fine[i] = (4 * fine[i] - coarse[i]) / 3;
    return fine;
}

}  // namespace panelfield
