// The tips of neighbouring bars with their capacitors in place (CapacitorTips.h).
#include "CapacitorTips.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <future>
#include <string>

#include "CapacitorPath.h"
#include "Response.h"

namespace {

// The bars from this far behind the tip (units of b).
constexpr double BarsBehind = 2;
// An end wall farther beyond the tips than this holds less than
// exp(-3 pi), 8e-5, of their field: the mesh ends there.
constexpr double FarthestWall = 3;
// The side walls this far beyond the pair's outer edges.
constexpr double SideMargin = 1;
// The solution is converged when the residual is this small against the
// right-hand side: the charges then hold to about 1e-8.
constexpr double Tolerance = 1e-8;
constexpr int MaxIterations = 5000;
// The two meshes of the extrapolation, cells per b.
constexpr int ExtrapolatedFrom = 10;

// A strip across the mesh, in units of b.
struct TSpan {
    double Lo, Hi;
};

// Mesh lines through every feature, each interval between two features
// cut into equal cells no longer than h.
std::vector<double> MeshLines(std::vector<double> features, double h)
{
    std::sort(features.begin(), features.end());
    std::vector<double> lines{features.front()};
    for (std::size_t k = 1; k < features.size(); ++k) {
        const double from = lines.back(), length = features[k] - from;
        if (!(length > 1e-9))
            continue;
        const int cells = std::max(1, static_cast<int>(std::ceil(length / h - 1e-9)));
        for (int c = 1; c <= cells; ++c) lines.push_back(c == cells ? features[k] : from + length * c / cells);
    }
    return lines;
}

// Equal cells no longer than h.
std::vector<double> UniformLines(double from, double to, double h)
{
    const int cells = static_cast<int>(std::ceil((to - from) / h - 1e-9));
    std::vector<double> lines;
    for (int c = 0; c <= cells; ++c) lines.push_back(from + (to - from) * c / cells);
    return lines;
}

// The dual cell of each mesh line: half of each neighbouring interval.
std::vector<double> DualCells(const std::vector<double>& lines)
{
    std::vector<double> dual(lines.size(), 0.0);
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        dual[k] += (lines[k + 1] - lines[k]) / 2;
        dual[k + 1] += (lines[k + 1] - lines[k]) / 2;
    }
    return dual;
}

class TTipMesh {
public:
    TTipMesh(const std::vector<TSpan>& bars, const std::vector<TSpan>& capacitors, double clearance,
             const TCapacitorTipsMesh& mesh)
        : capacitors_(mesh.Capacitors), bars_(bars), capacitorsAt_(capacitors)
    {
        // The third rule at every edge of metal (the bars' sides and tips,
        // the capacitors' sides): the last node of the metal a third of a
        // cell inside the edge, the first node of the space two thirds
        // outside, where a strip of zero thickness has its charge's edge
        // singularity.
        const double h = 1.0 / mesh.CellsPerB;
        inside_ = h / 3;
        const double outside = 2 * h / 3;
        depth_ = std::max(CapacitorDepthOfB, inside_);
        x_ = MeshLines({-BarsBehind, -depth_, -inside_, outside, std::min(clearance, FarthestWall)}, h);
        std::vector<double> across{bars.front().Lo - SideMargin, bars.back().Hi + SideMargin};
        for (std::size_t c = 0; c < bars.size(); ++c)
            for (const TSpan& metal : {bars[c], capacitors[c]})
                for (double y : {metal.Lo - outside, metal.Lo + inside_, metal.Hi - inside_, metal.Hi + outside})
                    across.push_back(y);
        y_ = MeshLines(across, h);
        z_ = UniformLines(0.0, 0.5, h);
        const double cells = double(x_.size()) * y_.size() * z_.size();
        if (!(cells <= MaxTipCells))
            throw SimulationError("The tips' field would need a mesh of " + std::to_string(static_cast<long long>(cells)) +
                                  " cells, more than the solution takes.");
        dx_ = DualCells(x_);
        dy_ = DualCells(y_);
        dz_ = DualCells(z_);
    }

    int Nx() const { return static_cast<int>(x_.size()); }
    int Ny() const { return static_cast<int>(y_.size()); }
    int Nz() const { return static_cast<int>(z_.size()); }
    int Nodes() const { return Nx() * Ny() * Nz(); }
    int Index(int i, int j, int l) const { return (i * Ny() + j) * Nz() + l; }
    double X(int i) const { return x_[static_cast<std::size_t>(i)]; }
    double Z(int l) const { return z_[static_cast<std::size_t>(l)]; }

    // The conductor a node belongs to: 0 or 1 (a bar or its capacitor),
    // -1 grounded (the planes and walls), -2 free.
    int Owner(int i, int j, int l) const
    {
        if (l == Nz() - 1 || i == Nx() - 1 || j == 0 || j == Ny() - 1)
            return -1;
        const double x = X(i), y = y_[static_cast<std::size_t>(j)];
        for (int c = 0; c < static_cast<int>(bars_.size()); ++c) {
            const std::size_t k = static_cast<std::size_t>(c);
            if (l == 0 && x <= -inside_ + 1e-9 && Within(bars_[k], y))
                return c;
            if (capacitors_ && l > 0 && x <= -inside_ + 1e-9 && x >= -depth_ - 1e-9 && Within(capacitorsAt_[k], y))
                return c;
        }
        return -2;
    }

    // The potential of a conductor's node, bar `driven` at 1: its
    // capacitor's falls evenly to the planes.
    double Fixed(int owner, int l, int driven) const { return owner == driven ? 1 - 2 * Z(l) : 0.0; }

    // The finite-volume coupling of node (i, j, l) to its neighbour in
    // direction d (+x, -x, +y, -y, +z, -z): the face between them over
    // their distance; 0 beyond the mirrors at x = -BarsBehind and z = 0,
    // where no flux leaves. Sets the neighbour.
    double Coupling(int d, int i, int j, int l, int& a, int& b, int& c) const
    {
        a = i + (d == 0) - (d == 1);
        b = j + (d == 2) - (d == 3);
        c = l + (d == 4) - (d == 5);
        if (a < 0 || c < 0)
            return 0;
        const auto u = [](int v) { return static_cast<std::size_t>(v); };
        if (d < 2)
            return dy_[u(j)] * dz_[u(l)] / std::fabs(x_[u(a)] - x_[u(i)]);
        if (d < 4)
            return dx_[u(i)] * dz_[u(l)] / std::fabs(y_[u(b)] - y_[u(j)]);
        return dx_[u(i)] * dy_[u(j)] / std::fabs(z_[u(c)] - z_[u(l)]);
    }

    double DualX(int i) const { return dx_[static_cast<std::size_t>(i)]; }

private:
    // Whether a node at y is metal of the span: a third of a cell or more inside it.
    bool Within(const TSpan& span, double y) const { return y >= span.Lo + inside_ - 1e-9 && y <= span.Hi - inside_ + 1e-9; }

    bool capacitors_;
    double inside_ = 0, depth_ = 0;
    std::vector<double> x_, y_, z_, dx_, dy_, dz_;
    std::vector<TSpan> bars_, capacitorsAt_;
};

// The potential everywhere with bar `driven` at 1, the others grounded.
Eigen::VectorXd Potential(const TTipMesh& mesh, int driven)
{
    const int nodes = mesh.Nodes();
    std::vector<int> unknown(static_cast<std::size_t>(nodes), -1);
    int unknowns = 0;
    for (int i = 0; i < mesh.Nx(); ++i)
        for (int j = 0; j < mesh.Ny(); ++j)
            for (int l = 0; l < mesh.Nz(); ++l)
                if (mesh.Owner(i, j, l) == -2)
                    unknown[static_cast<std::size_t>(mesh.Index(i, j, l))] = unknowns++;
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(static_cast<std::size_t>(unknowns) * 7);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(unknowns);
    for (int i = 0; i < mesh.Nx(); ++i)
        for (int j = 0; j < mesh.Ny(); ++j)
            for (int l = 0; l < mesh.Nz(); ++l) {
                const int row = unknown[static_cast<std::size_t>(mesh.Index(i, j, l))];
                if (row < 0)
                    continue;
                double diagonal = 0;
                for (int d = 0; d < 6; ++d) {
                    int a = 0, b = 0, c = 0;
                    const double g = mesh.Coupling(d, i, j, l, a, b, c);
                    if (g == 0)
                        continue;
                    diagonal += g;
                    const int column = unknown[static_cast<std::size_t>(mesh.Index(a, b, c))];
                    if (column >= 0)
                        entries.emplace_back(row, column, -g);
                    else
                        rhs(row) += g * mesh.Fixed(mesh.Owner(a, b, c), c, driven);
                }
                entries.emplace_back(row, row, diagonal);
            }
    Eigen::SparseMatrix<double> a(unknowns, unknowns);
    a.setFromTriplets(entries.begin(), entries.end());
    Eigen::ConjugateGradient<Eigen::SparseMatrix<double>, Eigen::Lower | Eigen::Upper,
                             Eigen::DiagonalPreconditioner<double>>
        solver;
    solver.setTolerance(Tolerance);
    solver.setMaxIterations(MaxIterations);
    solver.compute(a);
    const Eigen::VectorXd x = solver.solve(rhs);
    if (solver.info() != Eigen::Success)
        throw SimulationError("The tips' field did not converge.");
    Eigen::VectorXd phi(nodes);
    for (int i = 0; i < mesh.Nx(); ++i)
        for (int j = 0; j < mesh.Ny(); ++j)
            for (int l = 0; l < mesh.Nz(); ++l) {
                const int node = mesh.Index(i, j, l);
                const int row = unknown[static_cast<std::size_t>(node)];
                phi(node) = row >= 0 ? x(row) : mesh.Fixed(mesh.Owner(i, j, l), l, driven);
            }
    return phi;
}

// Conductor c's charge over eps b, weighted on its capacitor by the
// capacitor's potential, and its charge per unit length far behind the
// tip: twice the upper half's (the mirror image below the mid-plane).
struct TCharge {
    double Weighted = 0;
    double PerLength = 0;
};

TCharge ChargeOf(const TTipMesh& mesh, const Eigen::VectorXd& phi, int c)
{
    TCharge charge;
    const int plane = mesh.Nz() - 1;
    for (int i = 0; i < mesh.Nx(); ++i)
        for (int j = 0; j < mesh.Ny(); ++j)
            for (int l = 0; l < plane; ++l) {
                if (mesh.Owner(i, j, l) != c)
                    continue;
                double flux = 0, across = 0;
                for (int d = 0; d < 6; ++d) {
                    int a = 0, b = 0, e = 0;
                    const double g = mesh.Coupling(d, i, j, l, a, b, e);
                    const int owner = g == 0 ? c : mesh.Owner(a, b, e);
                    // The plane over a capacitor is its other plate: the
                    // field between them is the capacitor's own.
                    const bool plate = owner == -1 && e == plane && l > 0;
                    if (owner == c || plate)
                        continue;
                    const double q = g * (phi(mesh.Index(i, j, l)) - phi(mesh.Index(a, b, e)));
                    flux += q;
                    if (d >= 2)
                        across += q;
                }
                charge.Weighted += 2 * flux * (1 - 2 * mesh.Z(l));
                if (i == 0)
                    charge.PerLength += 2 * across / mesh.DualX(0);
            }
    return charge;
}


// The bars first .. last of `bars` in their own units of b, and their
// capacitors.
void WindowSpans(const TBarSection& bars, int first, int last, std::vector<TSpan>& strips, std::vector<TSpan>& capacitors)
{
    const double b = bars.GPSpacing;
    double left = 0;
    for (int i = 0; i < first; ++i) left += bars.Width[std::size_t(i)] + bars.Gap[std::size_t(i)];
    for (int k = first; k <= last; ++k) {
        const double width = bars.Width[std::size_t(k)];
        strips.push_back({left / b, (left + width) / b});
        const double inset = CapacitorInsetMm(width, b) / b;
        capacitors.push_back({strips.back().Lo + inset, strips.back().Hi - inset});
        if (k < last)
            left += width + bars.Gap[std::size_t(k)];
    }
}

// The excess charges of the window's bars first .. last with bar `driven`
// (of the window) at unit potential: each conductor's charge less the
// uniform lines' along the same length.
std::vector<double> WindowExcess(const TBarSection& bars, int first, int last, int driven, double clearanceOverB,
                                 const TCapacitorTipsMesh& mesh)
{
    std::vector<TSpan> strips, capacitors;
    WindowSpans(bars, first, last, strips, capacitors);
    const TTipMesh grid(strips, capacitors, clearanceOverB, mesh);
    const Eigen::VectorXd phi = Potential(grid, driven);
    std::vector<double> excess;
    for (int c = 0; c <= last - first; ++c) {
        const TCharge charge = ChargeOf(grid, phi, c);
        excess.push_back(charge.Weighted - charge.PerLength * BarsBehind);
    }
    return excess;
}

void RequireBars(const TBarSection& bars, int k)
{
    const int m = static_cast<int>(bars.Width.size());
    if (k < 0 || k >= m || static_cast<int>(bars.Gap.size()) < m - 1)
        throw SimulationError("The tips' field needs a bar of the array.");
}

}  // namespace

TTipCharges CapacitorTipsOf(const TBarSection& bars, int k, double clearanceOverB, const TCapacitorTipsMesh& mesh)
{
    RequireBars(bars, k);
    const int m = static_cast<int>(bars.Width.size());
    const int first = std::max(0, k - 1), last = std::min(m - 1, k + 1);
    const std::vector<double> excess = WindowExcess(bars, first, last, k - first, clearanceOverB, mesh);
    TTipCharges charges;
    charges.Own = excess[std::size_t(k - first)];
    if (k > first)
        charges.Left = -excess[std::size_t(k - first - 1)];
    if (k < last)
        charges.Right = -excess[std::size_t(k - first + 1)];
    return charges;
}

std::vector<double> CapacitorTipsMutuals(const TBarSection& bars, double clearanceOverB)
{
    const int pairs = static_cast<int>(bars.Width.size()) - 1;
    if (pairs > 0)
        RequireBars(bars, pairs);
    const auto pair = [&bars, clearanceOverB](int k) {
        const double coarse = -WindowExcess(bars, k, k + 1, 0, clearanceOverB, {ExtrapolatedFrom, true})[1];
        const double fine = -WindowExcess(bars, k, k + 1, 0, clearanceOverB, {2 * ExtrapolatedFrom, true})[1];
        // As sqrt(h), the tips' corners' singular field.
        return fine + (fine - coarse) / (std::sqrt(2.0) - 1);
    };
    // The pairs are independent: each solved on a thread of its own.
    std::vector<std::future<double>> solved;
    for (int k = 0; k < pairs; ++k) solved.push_back(std::async(std::launch::async, pair, k));
    std::vector<double> mutual;
    for (std::future<double>& f : solved) mutual.push_back(f.get());
    return mutual;
}
