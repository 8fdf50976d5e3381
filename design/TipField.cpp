// The three-dimensional field of the bars' open ends (TipField.h).
#include "TipField.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Quadrature.h"
#include "Resonator.h"
#include "Response.h"

namespace {

// The excess charge falls as exp(-pi |x|) into the lines (the planes'
// lowest mode, cos(pi z / b), in the open region beside the bars): at 3 b
// it is 8e-5 of its value at the tip.
constexpr double StripLength = 3;
// Below this the Taylor series of R (radius 1) converges as 4^-k.
constexpr double TaylorLimit = 0.5;
// Beyond this G < 1e-17: the modal form's first term, K0(12 pi) / pi.
constexpr double FarthestReach = 12;
constexpr int TableStepsPerB = 128;
constexpr int TaylorTerms = 24;  // the last term at rho = 1/2: 4^-24, 4e-15

// zeta(s) for s >= 3: the first 99 terms and the Euler-Maclaurin tail
// (the next correction is of order N^(-s-5), below 1e-15 at N = 100).
double Zeta(int s)
{
    constexpr int n = 100;
    double sum = 0;
    for (int k = n - 1; k >= 1; --k) sum += std::pow(double(k), -s);
    const double nd = n;
    return sum + std::pow(nd, 1 - s) / (s - 1) + 0.5 * std::pow(nd, -s) + s * std::pow(nd, -s - 1) / 12 -
           double(s) * (s + 1) * (s + 2) * std::pow(nd, -s - 3) / 720;
}

struct TKernel {
    std::array<double, TaylorTerms> Taylor{};  // R(rho) = sum Taylor[k] rho^2k
    // R as a function of rho^2 below TaylorLimit (its series, tabulated:
    // R is a smooth function of rho^2 whose fourth derivative is of order
    // its Taylor coefficients, below 1; h = 1/1024, so the error is below
    // 1e-13), and G above it (G^(4) / G is at most 24 / rho^4 near rho =
    // 1/2 and tends to pi^4 far out; h = 1/128: below 1e-7 of G).
    std::vector<double> SmoothTable, Table;
    static constexpr double SquareSteps = 1024;
    static constexpr double SquareStart = -1 / SquareSteps;
    static constexpr double TableStart = TaylorLimit - 1.0 / TableStepsPerB;

    TKernel()
    {
        double binomial = 1;  // binom(-1/2, k)
        for (int k = 0; k < TaylorTerms; ++k) {
            const double eta = k == 0 ? std::log(2.0) : (1 - std::pow(2.0, -2 * k)) * Zeta(2 * k + 1);
            Taylor[std::size_t(k)] = -binomial * eta / (2 * PiDouble);
            binomial *= -(2.0 * k + 1) / (2.0 * k + 2);
        }
        const int squares = int(TaylorLimit * TaylorLimit * SquareSteps) + 4;
        for (int j = 0; j < squares; ++j) SmoothTable.push_back(Series(SquareStart + j / SquareSteps));
        const int nodes = int((FarthestReach - TableStart) * TableStepsPerB) + 4;
        for (int j = 0; j < nodes; ++j) Table.push_back(MidPlanePointPotentialModes(TableStart + double(j) / TableStepsPerB));
    }

    // R's Taylor series at rho^2 = r2.
    double Series(double r2) const
    {
        double sum = 0;
        for (int k = TaylorTerms - 1; k >= 0; --k) sum = sum * r2 + Taylor[std::size_t(k)];
        return sum;
    }

    double Smooth(double rho) const
    {
        if (rho >= TaylorLimit)
            return Full(rho) - 1 / (4 * PiDouble * rho);
        return Interpolated(SmoothTable, SquareStart, SquareSteps, rho * rho);
    }

    double Full(double rho) const
    {
        if (rho < TaylorLimit)
            return 1 / (4 * PiDouble * rho) + Smooth(rho);
        if (rho >= FarthestReach)
            return 0;
        return Interpolated(Table, TableStart, TableStepsPerB, rho);
    }
};

const TKernel& Kernel()
{
    static const TKernel kernel;
    return kernel;
}

double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

struct TRectangle {
    double X1, X2, Y1, Y2;
};

// The integral of 1 / r over a rectangle from a point: the mixed
// difference of F(u, v) = u asinh(v / |u|) + v asinh(u / |v|), whose mixed
// derivative is 1 / sqrt(u^2 + v^2) (the terms in u ln|u| and v ln|v| that
// distinguish it from u ln(v + r) + v ln(u + r) cancel in the difference).
double InverseDistanceIntegral(double x, double y, const TRectangle& r)
{
    const auto f = [](double u, double v) {
        double value = 0;
        if (u != 0)
            value += u * std::asinh(v / std::fabs(u));
        if (v != 0)
            value += v * std::asinh(u / std::fabs(v));
        return value;
    };
    return f(r.X2 - x, r.Y2 - y) - f(r.X1 - x, r.Y2 - y) - f(r.X2 - x, r.Y1 - y) + f(r.X1 - x, r.Y1 - y);
}


// The potential at (x, y) of unit charge density on a rectangle. Near it
// (within 2.5 of its longer side) 1 / (4 pi r) in closed form and R by
// Gauss' 3 x 3 points; farther G by 3 x 3 points, beyond 8 sides by 2 x 2
// (error of order (side / 2d)^4, 2e-5) and beyond 20 by its centre
// (1 / 24 (side / d)^2, 1e-4).
double RectanglePotential(double x, double y, const TRectangle& r)
{
    const TKernel& kernel = Kernel();
    const double hx = (r.X2 - r.X1) / 2, hy = (r.Y2 - r.Y1) / 2;
    const double cx = r.X1 + hx, cy = r.Y1 + hy;
    const double side = 2 * std::max(hx, hy);
    const double d = Distance(cx - x, cy - y);
    if (d > FarthestReach + side)
        return 0;
    if (d > 20 * side)
        return kernel.Full(d) * 4 * hx * hy;
    if (d > 8 * side) {
        double sum = 0;
        for (double a : Gauss2Nodes)
            for (double b : Gauss2Nodes) sum += kernel.Full(Distance(cx + a * hx - x, cy + b * hy - y));
        return sum * hx * hy;
    }
    const bool near = d <= 2.5 * side;
    double sum = 0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const double rho = Distance(cx + Gauss3Nodes[i] * hx - x, cy + Gauss3Nodes[j] * hy - y);
            sum += Gauss3Weights[i] * Gauss3Weights[j] * (near ? kernel.Smooth(rho) : kernel.Full(rho));
        }
    sum *= hx * hy;
    return near ? sum + InverseDistanceIntegral(x, y, r) / (4 * PiDouble) : sum;
}

// The two-dimensional potential at y of unit charge per area on the
// infinite strip c1 < y' < c2 (G integrated along the line): the
// logarithm in closed form, S by Gauss' 8 points.
double LineStripPotential(double y, double c1, double c2)
{
    const double h = (c2 - c1) / 2, c = c1 + h;
    double smooth = 0;
    for (std::size_t q = 0; q < 8; ++q) smooth += Gauss8Weights[q] * SmoothMidPlaneKernel(c + Gauss8Nodes[q] * h - y);
    return (smooth * h - LogIntegral(c1, c2, y)) / (2 * PiDouble);
}

// One direction of a panel: t from T1 to T2 of a mapping that puts the
// edge's singularity in its graded end. The charge per dt is constant on
// the panel (the basis): with the cosine mappings below it has the edge's
// 1 / sqrt(distance) at the strip edges and at the tip, as the field has.
struct TPanelSide {
    double T1 = 0, T2 = 0;
    double Origin = 0, Extent = 0;  // across: y = Origin + Extent (1 - cos(pi t)) / 2
    bool Along = false;             // along: x = -Extent (1 - cos(pi t / 2))
    double At(double t) const
    {
        return Along ? -Extent * (1 - std::cos(PiDouble * t / 2)) : Origin + Extent * (1 - std::cos(PiDouble * t)) / 2;
    }
    double Low() const { return std::min(At(T1), At(T2)); }
    double High() const { return std::max(At(T1), At(T2)); }
};

// Each panel's charge is spread over Pieces equal steps of t, each piece
// a rectangle of constant density: near the point (within 2.5 of the
// panel's longer side) the potential is that of the pieces, each
// integrated by RectanglePotential; farther Gauss' rule in t.
constexpr std::size_t Pieces = 4;

struct TPanel {
    TPanelSide X, Y;
    int Line;    // index within the window
    int Across;  // transverse panel index within the window
    // Derived from X and Y (Prepared): the bounding box, the Gauss points
    // in t, the pieces' edges.
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0, Side = 0;
    std::array<double, 2> X2Points{}, Y2Points{};
    std::array<double, 3> X3Points{}, Y3Points{};
    std::array<double, Pieces + 1> XEdges{}, YEdges{};
};

template <std::size_t N>
std::array<double, N> GaussPoints(const TPanelSide& side, const std::array<double, N>& nodes)
{
    std::array<double, N> points{};
    for (std::size_t i = 0; i < N; ++i) points[i] = side.At((side.T1 + side.T2 + nodes[i] * (side.T2 - side.T1)) / 2);
    return points;
}

std::array<double, Pieces + 1> PieceEdges(const TPanelSide& side)
{
    std::array<double, Pieces + 1> edges{};
    for (std::size_t i = 0; i <= Pieces; ++i) edges[i] = side.At(side.T1 + double(i) * (side.T2 - side.T1) / Pieces);
    return edges;
}

TPanel Prepared(TPanel p)
{
    p.X1 = p.X.Low(), p.X2 = p.X.High(), p.Y1 = p.Y.Low(), p.Y2 = p.Y.High();
    p.Side = std::max(p.X2 - p.X1, p.Y2 - p.Y1);
    p.X2Points = GaussPoints(p.X, Gauss2Nodes), p.Y2Points = GaussPoints(p.Y, Gauss2Nodes);
    p.X3Points = GaussPoints(p.X, Gauss3Nodes), p.Y3Points = GaussPoints(p.Y, Gauss3Nodes);
    p.XEdges = PieceEdges(p.X), p.YEdges = PieceEdges(p.Y);
    return p;
}

template <std::size_t N>
double GaussPanelPotential(double x, double y, const std::array<double, N>& xs, const std::array<double, N>& ys,
                           const std::array<double, N>& weights)
{
    double sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) sum += weights[i] * weights[j] * Kernel().Full(Distance(xs[i] - x, ys[j] - y));
    return sum / 4;
}

// The potential at (x, y) of unit charge on the panel.
double PanelPotential(double x, double y, const TPanel& p)
{
    const double d = Distance((p.X1 + p.X2) / 2 - x, (p.Y1 + p.Y2) / 2 - y);
    if (d > FarthestReach + p.Side)
        return 0;
    // Gauss' rule in t, where the charge is uniform: 2 x 2 points beyond 8
    // sides (error of order (side / 2d)^4, 2e-5), 3 x 3 nearer (of order
    // (side / 2d)^6, 6e-5).
    if (d > 8 * p.Side)
        return GaussPanelPotential(x, y, p.X2Points, p.Y2Points, Gauss2Weights);
    if (d > 2.5 * p.Side)
        return GaussPanelPotential(x, y, p.X3Points, p.Y3Points, Gauss3Weights);
    double sum = 0;
    for (std::size_t i = 0; i < Pieces; ++i)
        for (std::size_t j = 0; j < Pieces; ++j) {
            const TRectangle r{std::min(p.XEdges[i], p.XEdges[i + 1]), std::max(p.XEdges[i], p.XEdges[i + 1]),
                               std::min(p.YEdges[j], p.YEdges[j + 1]), std::max(p.YEdges[j], p.YEdges[j + 1])};
            sum += RectanglePotential(x, y, r) / ((r.X2 - r.X1) * (r.Y2 - r.Y1));
        }
    return sum / (Pieces * Pieces);
}

double PanelImagePotential(double x, double y, const TPanel& p, double s)
{
    // The image of the point instead of the panel: the same distances.
    return PanelPotential(2 * s - x, y, p);
}

struct TWindowMesh {
    std::vector<TPanel> Panels;
    std::vector<TPanelSide> Across;  // the transverse panels
    std::vector<int> AcrossLine;
    int Along = 0;
};

int PanelsAcross(double widthOverB, int refinement)
{
    return refinement * std::clamp(int(std::ceil(4 + 2 * widthOverB)), 4, 20);
}
constexpr int PanelsAlong = 8;

// Panels equal in t of the cosine mappings: fine at both edges of a strip
// and at the tip, where x = -L (1 - cos(pi t / 2)) puts them as t^2.
TWindowMesh MeshWindow(const std::vector<double>& left, const std::vector<double>& width, int first, int last,
                       int refinement)
{
    TWindowMesh mesh;
    mesh.Along = PanelsAlong * refinement;
    for (int line = first; line <= last; ++line) {
        const int n = PanelsAcross(width[std::size_t(line)], refinement);
        for (int j = 0; j < n; ++j) {
            mesh.Across.push_back({double(j) / n, double(j + 1) / n, left[std::size_t(line)], width[std::size_t(line)],
                                   false});
            mesh.AcrossLine.push_back(line - first);
        }
    }
    const int across = int(mesh.Across.size());
    if (across * mesh.Along > MaxTipPanels)
        throw SimulationError("The bars' open ends would need " + std::to_string(across * mesh.Along) +
                              " panels in their field solution, more than the " + std::to_string(MaxTipPanels) +
                              " it takes: fewer or narrower bars solve.");
    for (int p = 0; p < across; ++p)
        for (int i = 0; i < mesh.Along; ++i)
            mesh.Panels.push_back(Prepared({{double(i) / mesh.Along, double(i + 1) / mesh.Along, 0, StripLength, true},
                                            mesh.Across[std::size_t(p)],
                                            mesh.AcrossLine[std::size_t(p)],
                                            p}));
    return mesh;
}

double Middle(const TPanelSide& side) { return side.At((side.T1 + side.T2) / 2); }

// E(a) = the potential at (0, y) of unit charge per area on the half-strip
// a < x < infinity, c1 < y' < c2, for each a asked: the cumulative
// integral over [0, FarthestReach] through the asked points and a
// geometric sequence (each piece no longer than 0.6 of its distance from
// the point, so that RectanglePotential integrates it accurately), taken
// from its end.
std::vector<double> HalfStripPotentials(double y, double c1, double c2, const std::vector<double>& asked)
{
    std::vector<double> cuts = asked;
    for (double t = std::max(c2 - c1, 0.01); t < FarthestReach; t *= 1.6) cuts.push_back(t);
    cuts.push_back(FarthestReach);
    cuts.push_back(0);
    for (double& t : cuts) t = std::min(t, FarthestReach);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<double> cumulative(cuts.size(), 0.0);
    for (std::size_t k = 1; k < cuts.size(); ++k)
        cumulative[k] = cumulative[k - 1] + RectanglePotential(0, y, {cuts[k - 1], cuts[k], c1, c2});
    std::vector<double> result;
    for (double a : asked) {
        const auto at = std::lower_bound(cuts.begin(), cuts.end(), std::min(a, FarthestReach));
        result.push_back(cumulative.back() - cumulative[std::size_t(at - cuts.begin())]);
    }
    return result;
}

// The same for unit charge per length on a transverse panel (its pieces
// near the point, the whole panel at its mean density farther than 3
// widths, where the difference is of order (width / 3 d)^2 of a term
// that is itself a few per cent of the near ones).
std::vector<double> HalfPanelPotentials(double y, const TPanelSide& q, const std::vector<double>& asked)
{
    const bool near = std::fabs(Middle(q) - y) <= 3 * (q.High() - q.Low());
    const std::size_t pieces = near ? Pieces : 1;
    std::vector<double> sum(asked.size(), 0.0);
    const double dt = (q.T2 - q.T1) / pieces;
    for (std::size_t k = 0; k < pieces; ++k) {
        const double a = q.At(q.T1 + double(k) * dt), b = q.At(q.T1 + double(k + 1) * dt);
        const std::vector<double> e = HalfStripPotentials(y, std::min(a, b), std::max(a, b), asked);
        for (std::size_t i = 0; i < e.size(); ++i) sum[i] += e[i] / (double(pieces) * std::fabs(b - a));
    }
    return sum;
}

// The two-dimensional potential at y of unit charge per length on a
// transverse panel.
double LinePanelPotential(double y, const TPanelSide& q)
{
    double sum = 0;
    const double dt = (q.T2 - q.T1) / Pieces;
    for (std::size_t k = 0; k < Pieces; ++k) {
        const double a = q.At(q.T1 + double(k) * dt), b = q.At(q.T1 + double(k + 1) * dt);
        sum += LineStripPotential(y, std::min(a, b), std::max(a, b)) / std::fabs(b - a);
    }
    return sum / Pieces;
}

// The lines first .. last with their excess charges for each excited line
// of `excited` (window indices): columns of the window's tip matrix.
Eigen::MatrixXd SolveWindow(const std::vector<double>& left, const std::vector<double>& width, int first, int last,
                            double s, const std::vector<int>& excited, int refinement, int& panels)
{
    const TWindowMesh mesh = MeshWindow(left, width, first, last, refinement);
    const int n = int(mesh.Panels.size());
    const int across = int(mesh.Across.size());
    const int along = mesh.Along;
    const int lines = last - first + 1;
    const Eigen::Index columns = Eigen::Index(excited.size());
    panels = std::max(panels, n);
    const bool wall = std::isfinite(s);

    // The uniform lines: the transverse solution on the same panels, the
    // charge per length of each.
    Eigen::MatrixXd transverse(across, across);
    for (int p = 0; p < across; ++p)
        for (int q = 0; q < across; ++q)
            transverse(p, q) = LinePanelPotential(Middle(mesh.Across[std::size_t(p)]), mesh.Across[std::size_t(q)]);
    Eigen::MatrixXd potentials = Eigen::MatrixXd::Zero(across, columns);
    for (Eigen::Index e = 0; e < columns; ++e)
        for (int p = 0; p < across; ++p)
            potentials(p, e) = mesh.AcrossLine[std::size_t(p)] == excited[std::size_t(e)] ? 1 : 0;
    const Eigen::MatrixXd uniform = transverse.partialPivLu().solve(potentials);

    // What the uniform lines leave of each line's potential on the tip's
    // panels: their missing part beyond the tip (x > 0) and their wall
    // image's (x > 2 s), sum over q of sigma_q (E_q(|x|) + E_q(2 s + |x|)).
    std::vector<double> asked;
    for (int i = 0; i < along; ++i) {
        const double a = -Middle(mesh.Panels[std::size_t(i)].X);
        asked.push_back(a);
        if (wall)
            asked.push_back(2 * s + a);
    }
    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(n, columns);
    for (int p = 0; p < across; ++p) {
        const double y = Middle(mesh.Across[std::size_t(p)]);
        for (int q = 0; q < across; ++q) {
            const std::vector<double> e = HalfPanelPotentials(y, mesh.Across[std::size_t(q)], asked);
            for (int i = 0; i < along; ++i) {
                const double missing = wall ? e[std::size_t(2 * i)] + e[std::size_t(2 * i + 1)] : e[std::size_t(i)];
                for (Eigen::Index k = 0; k < columns; ++k) rhs(p * along + i, k) += uniform(q, k) * missing;
            }
        }
    }

    // The excess charge of each panel: collocation at the panels' middles,
    // the wall by the odd image in x = s.
    Eigen::MatrixXd a(n, n);
    for (int i = 0; i < n; ++i) {
        const TPanel& at = mesh.Panels[std::size_t(i)];
        const double x = Middle(at.X), y = Middle(at.Y);
        for (int j = 0; j < n; ++j) {
            const TPanel& p = mesh.Panels[std::size_t(j)];
            a(i, j) = PanelPotential(x, y, p) - (wall ? PanelImagePotential(x, y, p, s) : 0.0);
        }
    }
    const Eigen::MatrixXd q = a.partialPivLu().solve(rhs);
    Eigen::MatrixXd charge = Eigen::MatrixXd::Zero(lines, columns);
    for (int j = 0; j < n; ++j)
        for (Eigen::Index k = 0; k < columns; ++k) charge(mesh.Panels[std::size_t(j)].Line, k) += q(j, k);
    return charge;
}

}  // namespace

double MidPlanePointPotentialModes(double rhoOverB)
{
    double sum = 0;
    for (int m = 1; m < 4001; m += 2) {
        const double term = std::cyl_bessel_k(0.0, m * PiDouble * rhoOverB);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum / PiDouble;
}

double MidPlanePointPotential(double rhoOverB) { return Kernel().Full(rhoOverB); }

TTipSolution SolveTips(const TBarSection& bars, double clearanceOverB, const TTipMesh& mesh)
{
    const int m = int(bars.Width.size());
    const double b = bars.GPSpacing;
    std::vector<double> left(bars.Width.size()), width(bars.Width.size());
    double edge = 0;
    for (int k = 0; k < m; ++k) {
        left[std::size_t(k)] = edge;
        width[std::size_t(k)] = bars.Width[std::size_t(k)] / b;
        edge += width[std::size_t(k)] + (k + 1 < m ? bars.Gap[std::size_t(k)] / b : 0.0);
    }
    TTipSolution solution;
    solution.Capacitance.assign(std::size_t(m) * std::size_t(m), 0.0);
    const auto store = [&](const Eigen::MatrixXd& charge, int first, const std::vector<int>& excited) {
        for (std::size_t e = 0; e < excited.size(); ++e)
            for (Eigen::Index j = 0; j < charge.rows(); ++j)
                solution.Capacitance[std::size_t(first + j) * std::size_t(m) + std::size_t(first + excited[e])] =
                    charge(j, Eigen::Index(e));
    };
    if (mesh.Window < 0 || 2 * mesh.Window + 1 >= m) {
        std::vector<int> all(bars.Width.size());
        for (int k = 0; k < m; ++k) all[std::size_t(k)] = k;
        store(SolveWindow(left, width, 0, m - 1, clearanceOverB, all, mesh.Refinement, solution.Panels), 0, all);
        return solution;
    }
    for (int k = 0; k < m; ++k) {
        const int first = std::max(0, k - mesh.Window), last = std::min(m - 1, k + mesh.Window);
        const std::vector<int> excited{k - first};
        store(SolveWindow(left, width, first, last, clearanceOverB, excited, mesh.Refinement, solution.Panels), first,
              excited);
    }
    return solution;
}
