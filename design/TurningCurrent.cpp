// The bars' current turning into their capacitors (TurningCurrent.h).
#include "TurningCurrent.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "CapacitorPath.h"
#include "Constants.h"
#include "Quadrature.h"
#include "Resonator.h"

namespace {

// R's series in rho^2 below SeriesLimit: its terms fall as rho^2k, below
// 1e-16 of the first by k = 40 at 0.6.
constexpr double SeriesLimit = 0.6;
constexpr int SeriesTerms = 40;

double RemainderSeries(double rho)
{
    static const std::array<double, SeriesTerms> c = [] {
        std::array<double, SeriesTerms> t{};
        double binomial = 1;  // binom(-1/2, k)
        for (int k = 0; k < SeriesTerms; ++k) {
            if (k > 0)
                binomial *= (-0.5 - (k - 1)) / k;
            t[std::size_t(k)] = -2 * binomial * AlternatingZeta(2 * k + 1);
        }
        return t;
    }();
    double sum = 0, power = 1;
    for (int k = 0; k < SeriesTerms; ++k) {
        sum += c[std::size_t(k)] * power;
        power *= rho * rho;
    }
    return sum;
}

double RemainderBessel(double rho)
{
    double sum = 0;
    for (int m = 1; m < 400; m += 2) {
        const double term = 4 * std::cyl_bessel_k(0.0, m * PiDouble * rho);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum - 1 / rho;
}

// R tabulated on [0, RemainderReach] in steps of 1 / RemainderSteps (its
// fourth derivative, -17.5 at 0, below 30 there: four-point error h^4 30 /
// 24, below 5e-9 of R's order 1); past the
// reach G itself is below exp(-pi RemainderReach), 1e-14, and R is -1 / rho.
constexpr double RemainderReach = 10;
constexpr int RemainderSteps = 128;

double TabulatedRemainder(double rho)
{
    static const std::vector<double> table = [] {
        std::vector<double> t;
        for (int j = 0; j <= int(RemainderReach * RemainderSteps) + 3; ++j)
            t.push_back(TurningKernelRemainder(double(j) / RemainderSteps));
        return t;
    }();
    return rho >= RemainderReach ? -1 / rho : Interpolated(table, 0.0, RemainderSteps, rho);
}

struct TCell {
    double X1, X2, Y1, Y2;
    double Area() const { return (X2 - X1) * (Y2 - Y1); }
    double Cx() const { return (X1 + X2) / 2; }
    double Cy() const { return (Y1 + Y2) / 2; }
    double Size() const { return std::hypot(X2 - X1, Y2 - Y1); }
};

// The fourth integral of 1 / r in the plane, G with d^4 G / du^2 dv^2 =
// 1 / sqrt(u^2 + v^2), even in u and in v: u^2 v / 2 asinh(v / u) +
// u v^2 / 2 asinh(u / v) - (u^2 + v^2)^(3/2) / 6 for u, v >= 0.
double FourthIntegral(double u, double v)
{
    u = std::fabs(u), v = std::fabs(v);
    const double a = u == 0 ? 0.0 : u * u * v / 2 * std::asinh(v / u);
    const double b = v == 0 ? 0.0 : u * v * v / 2 * std::asinh(u / v);
    const double r = std::hypot(u, v);
    return a + b - r * r * r / 6;
}

// The integral of 1 / r over two cells: G at the sixteen differences of
// their corners, each difference of ends signed as in one dimension,
// where the integral of g(x - x') over [a1, a2] x [b1, b2] is H(a2 - b1) +
// H(a1 - b2) - H(a2 - b2) - H(a1 - b1) for H'' = g.
double InverseDistanceBetween(const TCell& a, const TCell& b)
{
    const double u[4] = {a.X2 - b.X1, a.X1 - b.X2, a.X2 - b.X2, a.X1 - b.X1};
    const double v[4] = {a.Y2 - b.Y1, a.Y1 - b.Y2, a.Y2 - b.Y2, a.Y1 - b.Y1};
    double sum = 0;
    for (int p = 0; p < 4; ++p)
        for (int q = 0; q < 4; ++q) sum += ((p < 2) == (q < 2) ? 1.0 : -1.0) * FourthIntegral(u[p], v[q]);
    return sum;
}

// Cells nearer than this many of their sizes are integrated in closed
// form; farther ones by their centres (the end term moves by 1e-4 of
// itself from 3 sizes; the closed form's sixteen terms of order
// (distance)^3 cancel to the integral's order (size)^4 / distance, which
// nearer cells keep to 1e-10).
constexpr double NearSizes = 2;

// The integral of G over two cells.
double CellInteraction(const TCell& a, const TCell& b)
{
    const double distance = std::hypot(a.Cx() - b.Cx(), a.Cy() - b.Cy());
    const double inverse = distance < NearSizes * std::max(a.Size(), b.Size()) ? InverseDistanceBetween(a, b)
                                                                                  : a.Area() * b.Area() / distance;
    return inverse + a.Area() * b.Area() * TabulatedRemainder(distance);
}

// The mesh: cells across each bar graded to its edges (Chebyshev's points,
// where the crowded current varies fastest) with the span's edges among
// them; along the window graded to the tip; behind it the line's lead.
constexpr int AcrossCells = 10;
constexpr int WindowCells = 10;
constexpr int LeadCells = 8;

// A bar of the pair and its capacitor's span, in units of b across the
// bars from the first bar's left edge.
struct TPairBar {
    double Lo, Hi, SpanLo, SpanHi;
};

std::vector<double> AcrossLines(const TPairBar& bar)
{
    std::vector<double> x;
    for (int i = 0; i <= AcrossCells; ++i)
        x.push_back(bar.Lo + (bar.Hi - bar.Lo) * (1 - std::cos(PiDouble * i / AcrossCells)) / 2);
    x.push_back(bar.SpanLo);
    x.push_back(bar.SpanHi);
    std::sort(x.begin(), x.end());
    const double tolerance = 1e-9 * (bar.Hi - bar.Lo);
    x.erase(std::unique(x.begin(), x.end(), [&](double p, double q) { return q - p < tolerance; }), x.end());
    return x;
}

std::vector<double> WindowLines()
{
    std::vector<double> y;
    for (int j = 0; j <= WindowCells; ++j)
        y.push_back(-TurningWindowOfB + TurningWindowOfB * std::sin(PiDouble / 2 * j / WindowCells));
    return y;
}

std::vector<double> LeadLines()
{
    std::vector<double> y;
    for (int j = LeadCells; j >= 0; --j) {
        const double u = double(j) / LeadCells;
        y.push_back(-TurningWindowOfB - TurningLeadOfB * u * u);
    }
    return y;
}

// The pair's line currents: the field solution of the two bars (in units
// of b) and the charges per unit current, (C^-1) of the pair.
struct TPairLine {
    TBarField Field;
    Eigen::Matrix2d PerCurrent;
    TPairBar Bars[2];

    // psi_J on bar k, with a unit current on bar e, at x.
    double Psi(int e, int k, double x) const
    {
        const TPairBar& bar = Bars[k];
        const double fraction = std::clamp((x - bar.Lo) / (bar.Hi - bar.Lo), 0.0, 1.0);
        return PerCurrent(0, e) * ChargeAcross(Field, 0, k, fraction) +
               PerCurrent(1, e) * ChargeAcross(Field, 1, k, fraction);
    }
};

TPairLine PairLine(const TBarSection& pair)
{
    const double b = pair.GPSpacing;
    TPairLine line;
    line.Field = SolveBarField({1.0, {pair.Width[0] / b, pair.Width[1] / b}, {pair.Gap[0] / b}});
    Eigen::Matrix2d c;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) c(i, k) = line.Field.Capacitance[std::size_t(i * 2 + k)];
    line.PerCurrent = c.inverse();
    const std::vector<TCapacitorSpan> spans = CapacitorSpans(pair);
    const double second = (pair.Width[0] + pair.Gap[0]) / b;
    line.Bars[0] = {0.0, pair.Width[0] / b, spans[0].LeftMm / b, spans[0].RightMm / b};
    line.Bars[1] = {second, second + pair.Width[1] / b, spans[1].LeftMm / b, spans[1].RightMm / b};
    return line;
}

double SpanPsi(const TPairBar& bar, double x) { return std::clamp((x - bar.SpanLo) / (bar.SpanHi - bar.SpanLo), 0.0, 1.0); }

// F_h over the two line currents, both bars' parts of each.
double StraightStop(const TPairLine& line)
{
    const std::vector<double> left{line.Bars[0].Lo, line.Bars[1].Lo};
    const auto current = [&](int e) {
        return LineCurrentNodes(line.Field, left, {line.PerCurrent(0, e), line.PerCurrent(1, e)});
    };
    return MeanStopped(current(0), current(1));
}

struct TPairMesh {
    std::vector<TCell> Window;           // both bars' window cells
    std::vector<TCell> Lead;             // both bars' lead cells
    std::vector<double> LeadCurrent[2];  // K_y of each lead cell with bar e's unit current
    int Nodes = 0;
    // per window cell, its four corner nodes (lower-left, lower-right,
    // upper-left, upper-right; lower is farther from the tip)
    std::vector<std::array<int, 4>> Corners;
    std::vector<int> NodeBar;
    std::vector<double> NodeX;
    std::vector<int> NodeRow;     // 0: the window's start, WindowCells: the tip
    std::vector<bool> NodeEdge;   // on the bar's left or right edge
};

TPairMesh PairMesh(const TPairLine& line)
{
    TPairMesh mesh;
    const std::vector<double> y = WindowLines(), lead = LeadLines();
    for (int k = 0; k < 2; ++k) {
        const std::vector<double> x = AcrossLines(line.Bars[k]);
        const int first = mesh.Nodes, columns = int(x.size());
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j <= WindowCells; ++j) {
                mesh.NodeBar.push_back(k);
                mesh.NodeX.push_back(x[std::size_t(i)]);
                mesh.NodeRow.push_back(j);
                mesh.NodeEdge.push_back(i == 0 || i == columns - 1);
            }
        mesh.Nodes += columns * (WindowCells + 1);
        const auto node = [&](int i, int j) { return first + i * (WindowCells + 1) + j; };
        for (int i = 0; i + 1 < columns; ++i) {
            const double x1 = x[std::size_t(i)], x2 = x[std::size_t(i) + 1];
            for (int j = 0; j < WindowCells; ++j) {
                mesh.Window.push_back({x1, x2, y[std::size_t(j)], y[std::size_t(j) + 1]});
                mesh.Corners.push_back({node(i, j), node(i + 1, j), node(i, j + 1), node(i + 1, j + 1)});
            }
            for (int j = 0; j < LeadCells; ++j) {
                mesh.Lead.push_back({x1, x2, lead[std::size_t(j)], lead[std::size_t(j) + 1]});
                for (int e = 0; e < 2; ++e)
                    mesh.LeadCurrent[e].push_back((line.Psi(e, k, x2) - line.Psi(e, k, x1)) / (x2 - x1));
            }
        }
    }
    return mesh;
}

// K of a window cell from its four corners' psi: the mean over the cell
// of the bilinear psi's (-d/dy, d/dx), as weights of the corners.
struct TStencil {
    std::array<double, 4> Across;
    std::array<double, 4> Along;
};

TStencil StencilOf(const TCell& cell)
{
    const double x = 0.5 / (cell.X2 - cell.X1), y = 0.5 / (cell.Y2 - cell.Y1);
    return {{y, y, -y, -y}, {-x, x, -x, x}};
}

// The turning's change of the pair's mutual energy: the cross term of the
// least energy with psi_U at the tip less that of psi_J throughout.
double TurningChange(const TPairLine& line)
{
    const TPairMesh mesh = PairMesh(line);
    const int cells = int(mesh.Window.size()), leads = int(mesh.Lead.size());
    Eigen::MatrixXd windowCoupling(cells, cells), leadCoupling(cells, leads);
    for (int a = 0; a < cells; ++a)
        for (int b = a; b < cells; ++b)
            windowCoupling(a, b) = windowCoupling(b, a) =
                CellInteraction(mesh.Window[std::size_t(a)], mesh.Window[std::size_t(b)]);
    for (int a = 0; a < cells; ++a)
        for (int b = 0; b < leads; ++b)
            leadCoupling(a, b) = CellInteraction(mesh.Window[std::size_t(a)], mesh.Lead[std::size_t(b)]);
    // The energy of psi with the lead's currents: psi' H psi + 2 psi' drive,
    // summed cell by cell over their corners.
    std::vector<TStencil> stencils;
    for (const TCell& cell : mesh.Window) stencils.push_back(StencilOf(cell));
    Eigen::MatrixXd h = Eigen::MatrixXd::Zero(mesh.Nodes, mesh.Nodes);
    for (int a = 0; a < cells; ++a)
        for (int b = 0; b < cells; ++b) {
            const TStencil &sa = stencils[std::size_t(a)], &sb = stencils[std::size_t(b)];
            const auto &na = mesh.Corners[std::size_t(a)], &nb = mesh.Corners[std::size_t(b)];
            const double w = windowCoupling(a, b);
            for (std::size_t p = 0; p < 4; ++p)
                for (std::size_t q = 0; q < 4; ++q)
                    h(na[p], nb[q]) += w * (sa.Across[p] * sb.Across[q] + sa.Along[p] * sb.Along[q]);
        }
    Eigen::VectorXd drive[2];
    for (int e = 0; e < 2; ++e) {
        drive[e] = Eigen::VectorXd::Zero(mesh.Nodes);
        const Eigen::VectorXd field =
            leadCoupling * Eigen::Map<const Eigen::VectorXd>(mesh.LeadCurrent[e].data(), Eigen::Index(leads));
        for (int a = 0; a < cells; ++a)
            for (std::size_t p = 0; p < 4; ++p)
                drive[e](mesh.Corners[std::size_t(a)][p]) += stencils[std::size_t(a)].Along[p] * field(a);
    }

    std::vector<int> free, fixed;
    for (int n = 0; n < mesh.Nodes; ++n) {
        const int row = mesh.NodeRow[std::size_t(n)];
        (mesh.NodeEdge[std::size_t(n)] || row == 0 || row == WindowCells ? fixed : free).push_back(n);
    }
    Eigen::MatrixXd hFree(free.size(), free.size());
    for (std::size_t i = 0; i < free.size(); ++i)
        for (std::size_t j = 0; j < free.size(); ++j) hFree(Eigen::Index(i), Eigen::Index(j)) = h(free[i], free[j]);
    const Eigen::LDLT<Eigen::MatrixXd> solver(hFree);

    // psi with bar e's unit current, straight (psi_J throughout) or turned
    // (psi_U at the tip, least energy inside).
    const auto psiOf = [&](int e, bool turned) {
        Eigen::VectorXd psi(mesh.Nodes);
        for (int n = 0; n < mesh.Nodes; ++n) {
            const int k = mesh.NodeBar[std::size_t(n)];
            const double x = mesh.NodeX[std::size_t(n)];
            const bool tip = mesh.NodeRow[std::size_t(n)] == WindowCells;
            psi(n) = !(turned && tip) ? line.Psi(e, k, x) : k == e ? SpanPsi(line.Bars[k], x) : 0.0;
        }
        if (!turned)
            return psi;
        Eigen::VectorXd rhs(free.size());
        for (std::size_t i = 0; i < free.size(); ++i) {
            double sum = drive[e](free[i]);
            for (int n : fixed) sum += h(free[i], n) * psi(n);
            rhs(Eigen::Index(i)) = -sum;
        }
        const Eigen::VectorXd inside = solver.solve(rhs);
        for (std::size_t i = 0; i < free.size(); ++i) psi(free[i]) = inside(Eigen::Index(i));
        return psi;
    };
    const auto cross = [&](const Eigen::VectorXd& p, const Eigen::VectorXd& q) {
        return p.dot(h * q) + p.dot(drive[1]) + q.dot(drive[0]);
    };
    return cross(psiOf(0, true), psiOf(1, true)) - cross(psiOf(0, false), psiOf(1, false));
}

}  // namespace

double TurningKernelRemainder(double rho)
{
    rho = std::fabs(rho);
    return rho < SeriesLimit ? RemainderSeries(rho) : RemainderBessel(rho);
}

double TurnedEndKernel(const TBarSection& pair)
{
    const TPairLine line = PairLine(pair);
    return -StraightStop(line) + TurningChange(line);
}
