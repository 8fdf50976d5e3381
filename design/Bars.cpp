// The field solver of the bar array and the synthesis of bars from
// capacitances (Bars.h).
//
// Field: strips of zero thickness on the mid-plane y = 0 between grounded
// planes at y = +-b/2. By images (alternating charges at y = +-b, +-2b, ...)
// the potential on the mid-plane of a line charge q at x' is exactly
//     phi(x) = q / (2 pi eps) * ln coth(pi |x - x'| / 2b).
// Method of moments, Galerkin: on each strip of centre c and half-width h,
// with u = (x - c) / h, the charge density is expanded as
//     sigma / eps = sum_m a_m T_m(u) / sqrt(1 - u^2),
// which carries the inverse square-root edge singularity of a thin
// conductor; tested with the same functions, the potential of each line is
// held at 1 in turn with the others grounded. The kernel is split as
// K(d) = -ln|d| + S(d), S(d) = ln(|d| coth(pi |d| / 2b)) analytic for
// |Im d| < b: the logarithm is integrated in closed form (the Chebyshev
// expansion of ln|u - v|), S by Gauss-Chebyshev product quadrature. Strips
// at least b/2 apart interact through the exponential series
// ln coth x = 2 sum_{k odd} e^(-2kx) / k, which separates into products of
// one-strip integrals (scaled modified Bessel functions).
//
// Synthesis: Newton's method on the widths and gaps, whose Jacobian comes
// from the shape derivative of the Maxwell matrix at each edge (Bars.h,
// EdgeDerivative), from Getsinger's closed-form bars.
#include "Bars.h"

#include <Eigen/Cholesky>
#include <Eigen/Dense>
#include <Eigen/LU>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Checked.h"
#include "Getsinger.h"
#include "Resonator.h"
#include "Wording.h"

namespace {

constexpr double pi = PiDouble;

using Eigen::MatrixXd;
using Eigen::VectorXd;

// ---------------------------------------------------------------------------
// The kernel, in units of b.

// ln coth x for x > 0, accurate near 0 (ln(1 / x)) and at large x (2 e^(-2x)).
double LnCoth(double x)
{
    const double e = std::exp(-2 * x);
    const double lnOneMinusE = e < 0.5 ? std::log1p(-e) : std::log(-std::expm1(-2 * x));
    return std::log1p(e) - lnOneMinusE;
}

// S(d) = ln(|d| coth(pi |d| / 2)): the kernel less its logarithmic
// singularity. S(0) = ln(2 / pi); near 0 through the series of x / tanh x.
double SmoothKernel(double d)
{
    const double x = pi * std::fabs(d) / 2;
    if (x < 0.05) {
        const double x2 = x * x;
        // x / tanh x - 1 = x^2/3 - x^4/45 + 2x^6/945 - x^8/4725 + ...
        const double series = x2 * (1.0 / 3 + x2 * (-1.0 / 45 + x2 * (2.0 / 945 - x2 / 4725)));
        return std::log(2 / pi) + std::log1p(series);
    }
    return std::log(std::fabs(d)) + LnCoth(x);
}

// ---------------------------------------------------------------------------
// The discretisation.

// One strip of the array in units of b: half-width, the distances to its
// neighbours' facing edges (infinite where there is none), and the number
// of Chebyshev modes of its charge density. Where a strip lies enters the
// Galerkin integrals through the clearances alone.
struct TStrip {
    double Half;
    double LeftClearance;
    double RightClearance;
    int Modes;
    int Offset;  // first unknown of the strip in the Galerkin system
};

// How far the analytic continuation of the charge density reaches, as the
// parameter rho of the Bernstein ellipse in the strip's coordinate u:
// a neighbour's edge at a clearance D lies at u = 1 + D / h; the kernel's
// own singularities (d = +-i b) at u = +-i b / h.
double EllipseOfPoint(double delta) { return 1 + delta + std::sqrt(delta * (delta + 2)); }
double EllipseOfImaginary(double y) { return y + std::sqrt(1 + y * y); }

// The modes: the Chebyshev coefficients of the charge decay like rho^-m and
// the Galerkin capacitance, stationary in the charge, errs by about their
// square. rho^-M = e^-6 leaves it near 1e-8, as measured against the
// conformal maps of one and two strips for clearances down to SmallestGap
// and bars up to 3 b wide; wider bars that close reach MaxModes (1e-6 at 6 b).
constexpr double ModeDigits = 6.0;
constexpr int MaxModes = 600;

double ModesWanted(double half, double leftClearance, double rightClearance)
{
    double rho = EllipseOfImaginary(1 / half);
    for (double clearance : {leftClearance, rightClearance})
        if (std::isfinite(clearance)) rho = std::min(rho, EllipseOfPoint(clearance / half));
    return std::max(std::ceil(ModeDigits / std::log(rho)) + 2, 4.0);
}

int ModesOf(double half, double leftClearance, double rightClearance)
{
    return static_cast<int>(std::min(ModesWanted(half, leftClearance, rightClearance), static_cast<double>(MaxModes)));
}

// Gauss-Chebyshev nodes: int f(u) / sqrt(1 - u^2) du over [-1, 1] is
// (pi / N) sum f(cos theta_q), theta_q = (q + 1/2) pi / N, exact for
// polynomials of degree below 2N. A function whose singularity lies on the
// ellipse rho costs about rho^-(2N - degree): N from 1e-16.
constexpr double QuadratureDigits = 36.9;  // ln 1e16

// The most quadrature nodes a strip's integrals take: a strip that would
// need more is solved with these, and its field solution says so
// (TBarField::ResolutionCapped).
constexpr double MaxNodes = 8000;

double NodesWanted(int modes, double rho) { return std::ceil((modes + QuadratureDigits / std::log(rho)) / 2) + 4; }

int NodesFor(int modes, double rho) { return static_cast<int>(std::min(NodesWanted(modes, rho), MaxNodes)); }

double NodeAngle(int q, int nodes) { return (q + 0.5) * pi / nodes; }

// T_m(cos theta_q) for m < modes at every node, nodes x modes.
MatrixXd ChebyshevAtNodes(int nodes, int modes)
{
    MatrixXd t(nodes, modes);
    for (int q = 0; q < nodes; ++q) {
        const double theta = NodeAngle(q, nodes);
        for (int m = 0; m < modes; ++m) t(q, m) = std::cos(m * theta);
    }
    return t;
}

// The size of the Galerkin system of a layout: its unknowns, and whether a
// strip wanted more modes (where the solver chooses them) or more nodes
// than the solver gives it.
struct TSystemSize {
    int Unknowns = 0;
    bool Capped = false;
};

TSystemSize SystemSize(const std::vector<TStrip>& strips, int fixedModes)
{
    TSystemSize size;
    for (const TStrip& s : strips) {
        size.Unknowns += s.Modes;
        if (fixedModes == 0 && ModesWanted(s.Half, s.LeftClearance, s.RightClearance) > MaxModes)
            size.Capped = true;
        // The nodes of the closest interaction the strip has (its own
        // kernel's, or a neighbour's edge).
        double rho = EllipseOfImaginary(1 / s.Half);
        for (double clearance : {s.LeftClearance, s.RightClearance})
            if (std::isfinite(clearance)) rho = std::min(rho, EllipseOfPoint(clearance / s.Half));
        if (NodesWanted(s.Modes, rho) > MaxNodes)
            size.Capped = true;
    }
    return size;
}

std::vector<TStrip> Layout(const std::vector<double>& width, const std::vector<double>& gap, int fixedModes)
{
    const int lines = static_cast<int>(width.size());
    std::vector<TStrip> strips(lines);
    int offset = 0;
    for (int k = 0; k < lines; ++k) {
        const double inf = std::numeric_limits<double>::infinity();
        TStrip& s = strips[k];
        s.Half = width[k] / 2;
        s.LeftClearance = k > 0 ? gap[k - 1] : inf;
        s.RightClearance = k + 1 < lines ? gap[k] : inf;
        s.Modes = fixedModes > 0 ? fixedModes : ModesOf(s.Half, s.LeftClearance, s.RightClearance);
        s.Offset = offset;
        offset += s.Modes;
    }
    return strips;
}

// The distance between the facing edges of strips i < j, summed from the
// widths and gaps between them so that a small gap keeps its digits.
double Clearance(const std::vector<double>& width, const std::vector<double>& gap, int i, int j)
{
    double d = gap[i];
    for (int k = i + 1; k < j; ++k) d += width[k] + gap[k];
    return d;
}

// Galerkin integrals I_nm = int int T_n(u) T_m(v) K(x_i(u) - x_j(v))
// / sqrt(1 - u^2) / sqrt(1 - v^2) du dv, block by block.

// One strip with itself. The logarithm in closed form (Chebyshev expansion
// of the logarithmic kernel):
//   int int T_n T_m ln|u - v| / (..) = -pi^2 ln 2 (n = m = 0), -pi^2 / 2n
//   (n = m >= 1), 0 otherwise; and ln|d| = ln h + ln|u - v|.
MatrixXd SelfBlock(const TStrip& s)
{
    const int modes = s.Modes;
    const int nodes = NodesFor(modes, EllipseOfImaginary(1 / s.Half));
    const MatrixXd t = ChebyshevAtNodes(nodes, modes);
    MatrixXd kernel(nodes, nodes);
    for (int p = 0; p < nodes; ++p) {
        const double a = NodeAngle(p, nodes);
        for (int q = 0; q <= p; ++q) {
            const double c = NodeAngle(q, nodes);
            // h (cos a - cos c), free of cancellation
            const double d = 2 * s.Half * std::sin((a + c) / 2) * std::sin((a - c) / 2);
            kernel(p, q) = kernel(q, p) = SmoothKernel(d);
        }
    }
    const double w = pi / nodes;
    MatrixXd block = (w * w) * (t.transpose() * kernel * t);
    block(0, 0) += pi * pi * (std::log(2.0) - std::log(s.Half));
    for (int n = 1; n < modes; ++n) block(n, n) += pi * pi / (2 * n);
    return block;
}

// Strips i left of j whose facing edges are a clearance D < b / 2 apart.
// The logarithm: for a point X outside [-1, 1] in strip j's coordinate,
//   int T_m(v) ln|X - v| / sqrt(1 - v^2) dv = pi (eta - ln 2) (m = 0),
//   -(pi / m) sgn(X)^m e^(-m eta) (m >= 1), eta = arccosh |X|,
// then Gauss-Chebyshev over strip i with nodes for the nearness of j's edge.
MatrixXd NearBlock(const TStrip& si, const TStrip& sj, double clearance)
{
    MatrixXd block = MatrixXd::Zero(si.Modes, sj.Modes);

    const int outer = NodesFor(si.Modes, EllipseOfPoint(clearance / si.Half));
    MatrixXd inner(outer, sj.Modes);
    for (int p = 0; p < outer; ++p) {
        const double s = std::sin(NodeAngle(p, outer) / 2);
        // distance from x_i(u) to strip j's left edge, over h_j: |X| - 1
        const double tau = (clearance + 2 * si.Half * s * s) / sj.Half;
        const double root = std::sqrt(tau * (tau + 2));
        const double eta = std::log1p(tau + root);
        const double decay = 1 / (1 + tau + root);  // e^-eta
        // int T_m(v) (-ln|x - x_j(v)|) / sqrt(1 - v^2) dv, X < -1
        inner(p, 0) = -pi * std::log(sj.Half) - pi * (eta - std::log(2.0));
        double power = 1;
        for (int m = 1; m < sj.Modes; ++m) {
            power *= -decay;
            inner(p, m) = pi / m * power;
        }
    }
    block += (pi / outer) * (ChebyshevAtNodes(outer, si.Modes).transpose() * inner);

    const int ni = NodesFor(si.Modes, EllipseOfImaginary(1 / si.Half));
    const int nj = NodesFor(sj.Modes, EllipseOfImaginary(1 / sj.Half));
    MatrixXd kernel(ni, nj);
    for (int p = 0; p < ni; ++p) {
        const double a = std::sin(NodeAngle(p, ni) / 2);
        for (int q = 0; q < nj; ++q) {
            const double c = std::cos(NodeAngle(q, nj) / 2);
            // x_j(v) - x_i(u) = D + h_i (1 - u) + h_j (1 + v), all positive
            kernel(p, q) = SmoothKernel(clearance + 2 * si.Half * a * a + 2 * sj.Half * c * c);
        }
    }
    block += (pi / ni) * (pi / nj) * (ChebyshevAtNodes(ni, si.Modes).transpose() * kernel * ChebyshevAtNodes(nj, sj.Modes));
    return block;
}

// Strips far enough apart for the exponential series. For i left of j,
// e^(-k pi (x_j - x_i)) = e^(-k pi D) e^(-k pi h_i (1 - u)) e^(-k pi h_j (1 + v)),
// and int T_n(u) e^(-a (1 - u)) / sqrt(1 - u^2) du = pi e^-a I_n(a)
// (the scaled modified Bessel function), computed by Gauss-Chebyshev.
constexpr double FarClearance = 0.5;
constexpr int LargestOddTerm = 25;  // e^(-25 pi / 2) < 1e-17

struct TBesselRows {
    std::vector<VectorXd> Term;  // Term[(k - 1) / 2](n) for odd k
};

TBesselRows BesselRows(const TStrip& s)
{
    TBesselRows rows;
    for (int k = 1; k <= LargestOddTerm; k += 2) {
        const double a = k * pi * s.Half;
        const int nodes = s.Modes + static_cast<int>(std::ceil(a)) + 32;
        VectorXd r = VectorXd::Zero(s.Modes);
        for (int q = 0; q < nodes; ++q) {
            const double theta = NodeAngle(q, nodes);
            const double sn = std::sin(theta / 2);
            const double weight = std::exp(-2 * a * sn * sn) * pi / nodes;
            for (int n = 0; n < s.Modes; ++n) r(n) += weight * std::cos(n * theta);
        }
        rows.Term.push_back(r);
    }
    return rows;
}

MatrixXd FarBlock(const TBesselRows& ri, const TBesselRows& rj, double clearance)
{
    const int mi = static_cast<int>(ri.Term[0].size());
    const int mj = static_cast<int>(rj.Term[0].size());
    MatrixXd block = MatrixXd::Zero(mi, mj);
    VectorXd sign(mj);
    for (int m = 0; m < mj; ++m) sign(m) = m % 2 ? -1 : 1;
    for (int k = 1; k <= LargestOddTerm; k += 2) {
        const double factor = 2.0 / k * std::exp(-k * pi * clearance);
        if (factor * pi * pi < 1e-17) break;
        block += factor * ri.Term[(k - 1) / 2] * rj.Term[(k - 1) / 2].cwiseProduct(sign).transpose();
    }
    return block;
}

// Beyond this clearance 2 e^(-pi D) pi^2 < 1e-15: no interaction worth a term.
constexpr double NoClearance = 13.0;

// The field solution's cost grows as the cube of its unknowns (a dense
// Cholesky factor) and its memory as their square: MaxUnknowns of them take
// about a second and 150 MB (measured: 3500 took 1.5 s and 200 MB, 22 bars
// b wide at gaps of SmallestGap would need 6600, 9 s). A section that needs
// more (many bars, each beside gaps far narrower than its width) is refused
// rather than solved for minutes or with fewer modes than its accuracy asks.
constexpr int MaxUnknowns = 3000;

void RequireSolvableSize(const TSystemSize& size, int lines)
{
    if (size.Unknowns > MaxUnknowns)
        throw BarSynthesisError("The field solution of these " + std::to_string(lines) + " bars would need " +
                                std::to_string(size.Unknowns) + " unknowns, more than the " +
                                std::to_string(MaxUnknowns) + " it solves in about a second: their gaps are too "
                                "narrow against their widths, and wider gaps or narrower bars would solve");
}

// The field solution in units of b for unit potential on each line in turn.
TBarField SolveNormalised(const std::vector<double>& width, const std::vector<double>& gap, int fixedModes = 0)
{
    const int lines = static_cast<int>(width.size());
    const std::vector<TStrip> strips = Layout(width, gap, fixedModes);
    const TSystemSize size = SystemSize(strips, fixedModes);
    RequireSolvableSize(size, lines);
    const int unknowns = size.Unknowns;

    MatrixXd system = MatrixXd::Zero(unknowns, unknowns);
    std::vector<TBesselRows> bessel(lines);
    std::vector<bool> haveBessel(lines, false);
    const auto besselOf = [&](int k) -> const TBesselRows& {
        if (!haveBessel[k]) {
            bessel[k] = BesselRows(strips[k]);
            haveBessel[k] = true;
        }
        return bessel[k];
    };
    for (int i = 0; i < lines; ++i) {
        const TStrip& si = strips[i];
        system.block(si.Offset, si.Offset, si.Modes, si.Modes) = SelfBlock(si);
        for (int j = i + 1; j < lines; ++j) {
            const TStrip& sj = strips[j];
            const double clearance = Clearance(width, gap, i, j);
            if (clearance > NoClearance) break;
            const MatrixXd block = clearance < FarClearance ? NearBlock(si, sj, clearance)
                                                            : FarBlock(besselOf(i), besselOf(j), clearance);
            system.block(si.Offset, sj.Offset, si.Modes, sj.Modes) = block;
            system.block(sj.Offset, si.Offset, sj.Modes, si.Modes) = block.transpose();
        }
    }

    // With y_jm = h_j a_jm the equations are symmetric: (1 / 2 pi) I y = pi V
    // on the mode 0 of each strip; the charge of strip i is pi y_i0.
    MatrixXd rhs = MatrixXd::Zero(unknowns, lines);
    for (int k = 0; k < lines; ++k) rhs(strips[k].Offset, k) = 2 * pi * pi;
    const Eigen::LLT<MatrixXd> factor(system);
    if (factor.info() != Eigen::Success)
        throw BarSynthesisError("The field solution of these bars failed: its equations are not positive definite");
    const MatrixXd y = factor.solve(rhs);

    TBarField field;
    field.Lines = lines;
    field.Unknowns = unknowns;
    field.ResolutionCapped = size.Capped;
    field.Capacitance.assign(lines * lines, 0.0);
    field.LeftEdge.assign(lines * lines, 0.0);
    field.RightEdge.assign(lines * lines, 0.0);
    field.Modes.assign(lines * lines, {});
    for (const TStrip& s : strips) field.HalfWidth.push_back(s.Half);
    for (int i = 0; i < lines; ++i)      // potential on line i
        for (int k = 0; k < lines; ++k) {  // charge on line k
            const TStrip& s = strips[k];
            double right = 0, left = 0;
            for (int m = 0; m < s.Modes; ++m) {
                const double c = y(s.Offset + m, i);
                right += c;
                left += m % 2 ? -c : c;
            }
            // Near u = +-1, sigma / eps ~ sum a_m T_m(+-1) / sqrt(2 (1 -+ u))
            // with 1 -+ u = t / h: K = sqrt(h / 2) sum a_m (+-1)^m, and a = y / h.
            const double scale = 1 / std::sqrt(2 * s.Half);
            field.RightEdge[i * lines + k] = right * scale;
            field.LeftEdge[i * lines + k] = left * scale;
            field.Capacitance[k * lines + i] = pi * y(s.Offset, i);
            for (int m = 0; m < s.Modes; ++m) field.Modes[i * lines + k].push_back(y(s.Offset + m, i) / s.Half);
        }
    for (int i = 0; i < lines; ++i)
        for (int k = 0; k < i; ++k) {
            double& a = field.Capacitance[i * lines + k];
            double& b = field.Capacitance[k * lines + i];
            a = b = (a + b) / 2;
        }
    return field;
}

// ---------------------------------------------------------------------------
// Checks of the input.

bool Positive(double v) { return std::isfinite(v) && v > 0; }

void CheckSpacing(double b)
{
    if (!Positive(b))
        throw BarSynthesisError("The ground-plane spacing must be a positive number of mm, not " + Plain(b));
}

void CheckSection(const TBarSection& bars)
{
    CheckSpacing(bars.GPSpacing);
    const std::size_t lines = bars.Width.size();
    if (lines < 1) throw BarSynthesisError("A bar section needs at least one bar");
    if (bars.Gap.size() + 1 != lines)
        throw BarSynthesisError("A section of " + std::to_string(lines) + " bars needs " +
                                std::to_string(lines - 1) + " gaps, not " + std::to_string(bars.Gap.size()));
    for (std::size_t k = 0; k < lines; ++k) {
        if (!Positive(bars.Width[k]))
            throw BarSynthesisError("Bar " + std::to_string(k) + " has the width " + Plain(bars.Width[k]) +
                                    " mm; a bar needs a positive width");
        if (bars.Width[k] > WidestBar * bars.GPSpacing)
            throw BarSynthesisError("Bar " + std::to_string(k) + " is " + Plain(bars.Width[k]) + " mm wide, more than " +
                                    Plain(WidestBar) + " times the ground-plane spacing");
    }
    for (std::size_t k = 0; k + 1 < lines; ++k) {
        if (!Positive(bars.Gap[k]))
            throw BarSynthesisError("Gap " + std::to_string(k) + " is " + Plain(bars.Gap[k]) +
                                    " mm; bars need a positive gap between them");
        if (bars.Gap[k] < SmallestGap * bars.GPSpacing)
            throw BarSynthesisError("Gap " + std::to_string(k) + " is " + Plain(bars.Gap[k]) + " mm, narrower than " +
                                    Plain(100 * SmallestGap) + " % of the ground-plane spacing, below which the "
                                    "field solution of bars of no thickness is not resolved");
    }
}

std::vector<double> Scaled(const std::vector<double>& v, double factor)
{
    std::vector<double> out(v);
    for (double& x : out) x *= factor;
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The field solution.

double SmoothMidPlaneKernel(double distanceOverB) { return SmoothKernel(distanceOverB); }

double MidPlanePotential(double distance, double b) { return LnCoth(pi * std::fabs(distance) / (2 * b)) / (2 * pi); }

TBarField SolveBarField(const TBarSection& bars, int modesPerBar)
{
    CheckSection(bars);
    if (modesPerBar < 0 || modesPerBar > MaxModes)
        throw BarSynthesisError("A bar's charge has 1 to " + std::to_string(MaxModes) + " modes, not " +
                                std::to_string(modesPerBar));
    return SolveNormalised(Scaled(bars.Width, 1 / bars.GPSpacing), Scaled(bars.Gap, 1 / bars.GPSpacing),
                           modesPerBar);
}

std::vector<double> BarCapacitance(const TBarSection& bars) { return SolveBarField(bars).Capacitance; }

double ChargeAcross(const TBarField& field, int driven, int line, double fraction)
{
    const std::vector<double>& a = field.Modes[std::size_t(driven * field.Lines + line)];
    const double t = std::acos(std::clamp(2 * fraction - 1, -1.0, 1.0));
    double sum = a[0] * (pi - t);
    for (std::size_t m = 1; m < a.size(); ++m) sum -= a[m] * std::sin(double(m) * t) / double(m);
    return field.HalfWidth[std::size_t(line)] * sum;
}

std::vector<double> EdgeDerivative(const TBarField& field, int line, bool rightEdge)
{
    const int m = field.Lines;
    const std::vector<double>& edge = rightEdge ? field.RightEdge : field.LeftEdge;
    std::vector<double> d(m * m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) d[i * m + j] = pi / 2 * edge[i * m + line] * edge[j * m + line];
    return d;
}

// ---------------------------------------------------------------------------
// The synthesis.

namespace {

constexpr int NewtonSteps = 50;
constexpr int StepHalvings = 20;
constexpr double Settled = 1e-9;   // every target met to this, relative: stop
constexpr double Accepted = 5e-4;  // 0.05 %: a design whose bars meet every target to this
constexpr double SmallestWidth = 1e-4;  // b
constexpr double GuessWidth = 0.02;     // b, for a closed-form width of zero or less

// The couplings a gap of SmallestGap can give even between bars of
// unlimited width: the limit of Cohn's edge-coupled conformal maps,
// (C_odd - C_even) / 2 -> (2 / pi) ln coth(pi s / 2b). Narrower bars and
// grounded bars beside them give less.
double StrongestCoupling() { return 2 / pi * LnCoth(pi * SmallestGap / 2); }

// A capacitance per unit length over eps as a message gives it: "-0.4401
// ε", a multiple of the insulator's permittivity.
std::string Epsilons(double capacitance) { return Plain(capacitance) + " \u03b5"; }

std::string NarrowestGapText() { return "a gap narrower than " + Plain(100 * SmallestGap) + " % of the ground-plane spacing"; }

// The network's capacitances of a Maxwell matrix (or of its derivative):
// self capacitances C[k][k] + C[k][k-1] + C[k][k+1] of lines 0 .. m-1, then
// mutual capacitances -C[k][k+1] of gaps 0 .. m-2.
VectorXd NetworkCapacitances(const std::vector<double>& c, int m)
{
    VectorXd f(2 * m - 1);
    for (int k = 0; k < m; ++k) {
        f(k) = SelfCapacitance(c, m, k);
        if (k + 1 < m) f(m + k) = MutualCapacitance(c, m, k);
    }
    return f;
}

// d(network capacitances) / d(w_0 .. w_m-1, g_0 .. g_m-2) from the edge
// derivatives. Line p's edges lie at L_p = sum_{j<p} (w_j + g_j) and
// R_p = L_p + w_p; an outward move of the left edge is a decrease of L_p.
MatrixXd Jacobian(const TBarField& field)
{
    const int m = field.Lines;
    std::vector<VectorXd> right(m), both(m);
    for (int p = 0; p < m; ++p) {
        right[p] = NetworkCapacitances(EdgeDerivative(field, p, true), m);
        both[p] = right[p] - NetworkCapacitances(EdgeDerivative(field, p, false), m);
    }
    MatrixXd jacobian = MatrixXd::Zero(2 * m - 1, 2 * m - 1);
    VectorXd later = VectorXd::Zero(2 * m - 1);  // sum over p > q of d/dL_p + d/dR_p
    for (int q = m - 1; q >= 0; --q) {
        jacobian.col(q) = right[q] + later;
        if (q + 1 < m) jacobian.col(m + q) = later;
        later += both[q];
    }
    return jacobian;
}

struct TNewtonState {
    VectorXd X;         // w_0 .. w_m-1, g_0 .. g_m-2 in units of b
    TBarField Field;
    VectorXd Residual;  // achieved / target - 1
};

bool Affordable(const VectorXd& x, int m)
{
    const std::vector<double> width(x.data(), x.data() + m);
    const std::vector<double> gap(x.data() + m, x.data() + 2 * m - 1);
    return SystemSize(Layout(width, gap, 0), 0).Unknowns <= MaxUnknowns;
}

TNewtonState Evaluate(const VectorXd& x, int m, const VectorXd& targets)
{
    const std::vector<double> width(x.data(), x.data() + m);
    const std::vector<double> gap(x.data() + m, x.data() + 2 * m - 1);
    TNewtonState state{x, SolveNormalised(width, gap), VectorXd()};
    state.Residual = NetworkCapacitances(state.Field.Capacitance, m).cwiseQuotient(targets) - VectorXd::Ones(2 * m - 1);
    return state;
}

double Floor(int index, int m) { return index < m ? SmallestWidth : SmallestGap; }

// Newton's method with a damped step: no width or gap falls below a
// quarter of its value or grows past four times it in one step, none leaves
// its bounds; the step halves while the residual grows. Ends settled, or
// where it can go no further.
TNewtonState Newton(VectorXd x, int m, const VectorXd& targets)
{
    TNewtonState state = Evaluate(x, m, targets);
    for (int step = 0; step < NewtonSteps; ++step) {
        if (state.Residual.cwiseAbs().maxCoeff() <= Settled) break;
        const MatrixXd jacobian = targets.cwiseInverse().asDiagonal() * Jacobian(state.Field);
        const Eigen::FullPivLU<MatrixXd> lu(jacobian);
        if (!lu.isInvertible()) break;
        const VectorXd delta = lu.solve(-state.Residual);
        double damping = 1;
        for (int j = 0; j < delta.size(); ++j) {
            if (delta(j) < 0) damping = std::min(damping, 0.75 * state.X(j) / -delta(j));
            if (delta(j) > 0) damping = std::min(damping, 3 * state.X(j) / delta(j));
        }
        bool improved = false;
        for (int halving = 0; halving < StepHalvings && !improved; ++halving, damping /= 2) {
            VectorXd trial = state.X + damping * delta;
            for (int j = 0; j < trial.size(); ++j) trial(j) = std::max(trial(j), Floor(j, m));
            for (int j = 0; j < m; ++j) trial(j) = std::min(trial(j), WidestBar);
            // A step into bars too costly to solve is halved, like one that
            // does not improve.
            if (!Affordable(trial, m)) continue;
            TNewtonState next = Evaluate(trial, m, targets);
            if (next.Residual.norm() < state.Residual.norm()) {
                state = std::move(next);
                improved = true;
            }
        }
        if (!improved) break;
    }
    return state;
}

// Why the iteration ended short of the targets, in the words of the
// network's worst-met capacitance.
[[noreturn]] void RefuseUnmet(const TNewtonState& state, int m, const VectorXd& targets)
{
    int worst = 0;
    state.Residual.cwiseAbs().maxCoeff(&worst);
    const std::string miss = Plain(100 * std::fabs(state.Residual(worst))) + " %";
    if (worst >= m) {
        const int k = worst - m;
        const std::string why = state.X(worst) <= 1.001 * SmallestGap
                                    ? "it would need " + NarrowestGapText()
                                    : "the closest bars found miss it by " + miss;
        throw BarSynthesisError("Gap " + std::to_string(k) + " cannot give the mutual capacitance of " +
                                Epsilons(targets(worst)) + " that the network asks for: " + why);
    }
    const std::string why = state.X(worst) <= 1.001 * SmallestWidth
                                ? "its bar would have to be narrower than " + Plain(100 * SmallestWidth) +
                                      " % of the ground-plane spacing"
                                : "the closest bars found miss it by " + miss;
    throw BarSynthesisError("Line " + std::to_string(worst) + " cannot have the self capacitance of " +
                            Epsilons(targets(worst)) + " that the network asks for: " + why);
}

void CheckTargets(const std::vector<double>& selfCap, const std::vector<double>& mutualCap)
{
    for (std::size_t k = 0; k < selfCap.size(); ++k)
        if (!Positive(selfCap[k]))
            throw BarSynthesisError("Line " + std::to_string(k) + " asks for a self capacitance of " +
                                    Epsilons(selfCap[k]) + ", which no bar can have");
    for (std::size_t k = 0; k < mutualCap.size(); ++k) {
        const std::string asks = "Gap " + std::to_string(k) + " cannot give the mutual capacitance of " +
                                 Epsilons(mutualCap[k]) + " that the network asks for: ";
        if (!Positive(mutualCap[k]))
            throw BarSynthesisError(asks + "a coupling of zero or less would need the bars infinitely far apart");
        if (mutualCap[k] > StrongestCoupling())
            throw BarSynthesisError(asks + "even bars of unlimited width would need " + NarrowestGapText());
    }
}

// Getsinger's gap of a coupling, s / b (Getsinger.h).
double GetsingerGap(double mutualCap) { return getsinger::GapOfTanh(getsinger::CouplingTanh(mutualCap)); }

}  // namespace

TBarSection GetsingerBars(const TComblineData& design)
{
    const int n = RequireElementCount(design);
    const double b = static_cast<double>(design.GPSpacing);
    CheckSpacing(b);
    TBarSection bars{b, std::vector<double>(n + 2), std::vector<double>(n + 1)};
    std::vector<double> fringe(n + 1);
    for (int k = 0; k <= n; ++k) {
        double s = GetsingerGap(static_cast<double>(design.MutualCap[k]));
        if (!std::isfinite(s)) s = 1;  // no coupling asked for: the bars far apart
        s = std::max(s, 2 * SmallestGap);
        fringe[k] = getsinger::FringeOfGap(s);
        bars.Gap[k] = s * b;
    }
    constexpr double outer = static_cast<double>(getsinger::OuterFringe);
    for (int k = 0; k <= n + 1; ++k) {
        const double left = k == 0 ? outer : fringe[k - 1];
        const double right = k == n + 1 ? outer : fringe[k];
        double x = getsinger::WidthOfBar(static_cast<double>(design.SelfCap[k]), left, right);
        if (!(x > 0)) x = GuessWidth;
        bars.Width[k] = x * b;
    }
    return bars;
}

TBarSection SynthesiseBars(double b, const std::vector<double>& selfCap, const std::vector<double>& mutualCap,
                           const TBarSection& firstGuess)
{
    CheckSpacing(b);
    const int m = static_cast<int>(selfCap.size());
    if (m < 1 || m > ArraySize)
        throw BarSynthesisError("An array of bars has 1 to " + std::to_string(ArraySize) + " lines, not " +
                                std::to_string(m));
    if (static_cast<int>(mutualCap.size()) != m - 1)
        throw BarSynthesisError(std::to_string(m) + " lines have " + std::to_string(m - 1) +
                                " couplings between neighbours, not " + std::to_string(mutualCap.size()));
    CheckSection(firstGuess);
    if (static_cast<int>(firstGuess.Width.size()) != m)
        throw BarSynthesisError("The first guess has " + std::to_string(firstGuess.Width.size()) +
                                " bars for " + std::to_string(m) + " lines");
    CheckTargets(selfCap, mutualCap);

    VectorXd targets(2 * m - 1), x(2 * m - 1);
    const double scale = 1 / firstGuess.GPSpacing;
    for (int k = 0; k < m; ++k) {
        targets(k) = selfCap[k];
        x(k) = std::clamp(firstGuess.Width[k] * scale, SmallestWidth, WidestBar);
    }
    for (int k = 0; k + 1 < m; ++k) {
        targets(m + k) = mutualCap[k];
        x(m + k) = std::max(firstGuess.Gap[k] * scale, SmallestGap);
    }
    const TNewtonState state = Newton(x, m, targets);
    if (!(state.Residual.cwiseAbs().maxCoeff() <= Accepted)) RefuseUnmet(state, m, targets);

    TBarSection bars{b, std::vector<double>(m), std::vector<double>(m - 1)};
    for (int k = 0; k < m; ++k) bars.Width[k] = state.X(k) * b;
    for (int k = 0; k + 1 < m; ++k) bars.Gap[k] = state.X(m + k) * b;
    return bars;
}

TBarSection SynthesiseBars(const TComblineData& design)
{
    const int n = RequireElementCount(design);
    const TBarSection guess = GetsingerBars(design);
    std::vector<double> selfCap(n + 2), mutualCap(n + 1);
    for (int k = 0; k <= n + 1; ++k) selfCap[k] = static_cast<double>(design.SelfCap[k]);
    for (int k = 0; k <= n; ++k) mutualCap[k] = static_cast<double>(design.MutualCap[k]);
    return SynthesiseBars(guess.GPSpacing, selfCap, mutualCap, guess);
}

bool IsPracticalGap(double gapMm, double b) { return gapMm >= PracticalGap * b; }
bool IsPracticalWidth(double widthMm, double b) { return widthMm >= PracticalWidth * b; }

bool WithinPracticalLimits(const TBarSection& bars)
{
    for (double gap : bars.Gap)
        if (!IsPracticalGap(gap, bars.GPSpacing))
            return false;
    for (double width : bars.Width)
        if (!IsPracticalWidth(width, bars.GPSpacing))
            return false;
    return true;
}
