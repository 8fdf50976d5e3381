#include "Response.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "CapacitorPath.h"
#include "Design.h"
#include "Resonator.h"

namespace {

using TComplex = std::complex<double>;
constexpr TComplex J(0.0, 1.0);

// The open-end networks are at most 22 x 22: no heap allocation per frequency.
using TComplexMatrix =
    Eigen::Matrix<TComplex, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, ArraySize, ArraySize>;
using TComplexVector = Eigen::Matrix<TComplex, Eigen::Dynamic, 1, Eigen::ColMajor, ArraySize, 1>;

// A value of the record in double precision, or the notice that the
// simulation cannot represent it.
double Representable(long double value, const char* what)
{
    const double result = static_cast<double>(value);
    if (!std::isfinite(result))
        throw SimulationError(std::string("The simulation cannot represent this design's ") + what + ".");
    return result;
}

// Golden-section search for the maximum of f on [a, b].
double ArgMax(const std::function<double(double)>& f, double a, double b)
{
    constexpr double ratio = 0.6180339887498949;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double fc = f(c);
    double fd = f(d);
    // 40 steps narrow the bracket to 4e-9 of itself: the peak's value, flat
    // to second order there, is then exact to far below a thousandth of a dB.
    for (int i = 0; i < 40; ++i) {
        if (fc >= fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = f(d);
        }
    }
    return fc >= fd ? c : d;
}

// Bisection for the crossing of level by f between a (f(a) > level) and
// b (f(b) <= level).
double Crossing(const std::function<double(double)>& f, double level, double a, double b)
{
    for (int i = 0; i < 200 && std::fabs(b - a) > 1e-13 * std::max(std::fabs(a), std::fabs(b)); ++i) {
        const double m = 0.5 * (a + b);
        if (m == a || m == b)
            break;
        if (f(m) > level)
            a = m;
        else
            b = m;
    }
    return 0.5 * (a + b);
}

// The tridiagonal factors of a complex symmetric matrix with diagonal a and
// off-diagonal e (Thomas' recurrence, no pivoting): the pivots' reciprocals
// r and the multipliers l. Factor is false when a pivot vanishes or its
// reciprocal is not finite; the caller then solves with pivoting. The
// reciprocal conj(m) / |m|^2 stands in for the library's complex division,
// which guards against infinities and NaNs at many times the cost, on
// pivots known here to be finite and non-zero.
struct TTridiagonalFactors {
    int size = 0;
    TComplex e[ArraySize];
    TComplex r[ArraySize];
    TComplex l[ArraySize];

    static bool Reciprocal(TComplex m, TComplex& out)
    {
        const double norm = std::norm(m);
        if (!(norm > 0) || !std::isfinite(norm))
            return false;
        out = std::conj(m) * (1.0 / norm);
        return true;
    }

    bool Factor(const TComplex* a, const TComplex* off, int n)
    {
        size = n;
        if (!Reciprocal(a[0], r[0]))
            return false;
        for (int k = 1; k < n; ++k) {
            e[k - 1] = off[k - 1];
            l[k] = off[k - 1] * r[k - 1];
            if (!Reciprocal(a[k] - l[k] * off[k - 1], r[k]))
                return false;
        }
        return true;
    }

    void Solve(TComplex* x) const
    {
        for (int k = 1; k < size; ++k)
            x[k] -= l[k] * x[k - 1];
        x[size - 1] *= r[size - 1];
        for (int k = size - 2; k >= 0; --k)
            x[k] = (x[k] - e[k] * x[k + 1]) * r[k];
    }
};

}  // namespace

// A port seen at its node through its feed inductance (henries) at omega:
// the normalised admittance y_p = 1 / (1 + j omega L / Z_A) that loads the
// node and drives it (2 y_p), and d y_p / d omega.
TResponseNetwork::TPortLoad TResponseNetwork::FeedLoad(double inductance, double omega)
{
    if (inductance == 0)
        return {};
    const TComplex perOmega = J * (inductance / PortImpedance);
    const TComplex y = 1.0 / (1.0 + perOmega * omega);
    return {y, -y * y * perOmega};
}

namespace {

// The fallback of a solve whose partial pivoting failed: full pivoting,
// which answers where the matrix is invertible. A singular one has no
// solution to give (full pivoting would return one that does not solve
// it): the point is unsolved, every voltage NaN.
template <class Matrix, class Vector>
Vector FullPivotSolve(const Matrix& a, const Vector& b)
{
    const Eigen::FullPivLU<Matrix> lu(a);
    if (!lu.isInvertible())
        return Vector::Constant(b.size(), TComplex(std::numeric_limits<double>::quiet_NaN(), 0.0));
    return lu.solve(b);
}

bool AllFinite(const TComplex* v, int n)
{
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(v[k].real()) || !std::isfinite(v[k].imag()))
            return false;
    return true;
}

}  // namespace

double MagnitudeDb(std::complex<double> s)
{
    const double magnitude = std::abs(s);
    if (std::isnan(magnitude))
        return magnitude;  // an unsolved point stays one
    if (magnitude == 0)
        return MinimumDb;
    return std::max(MinimumDb, 20.0 * std::log10(magnitude));
}

double MismatchLossDb(const TSParameters& s)
{
    const double transmitted = 1.0 - std::norm(s.S11);
    if (std::isnan(transmitted))
        return transmitted;
    return transmitted > 0 ? -10.0 * std::log10(transmitted) : -MinimumDb;
}

bool IsSolved(const TSParameters& s)
{
    for (const std::complex<double> v : {s.S11, s.S21, s.S12, s.S22})
        if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
            return false;
    return true;
}

double InsertionLossDb(const TSParameters& s) { return -MagnitudeDb(s.S21); }
double ReturnLossDb(const TSParameters& s) { return -MagnitudeDb(s.S11); }

std::vector<double> AdmittanceOfCapacitance(const std::vector<double>& maxwell, double er)
{
    const double scale = std::sqrt(er) / FreeSpaceImpedance;
    std::vector<double> y(maxwell.size());
    for (std::size_t i = 0; i < maxwell.size(); ++i)
        y[i] = scale * maxwell[i];
    return y;
}

namespace {

// The parts of a design every simulated realisation shares: f0, theta0,
// er, checked for what the simulation can represent.
TLineArray ArrayFrame(const TComblineData& design, int lines)
{
    TLineArray array;
    array.CentreFreq = Representable(design.CentreFreq, "centre frequency");
    if (!(array.CentreFreq > 0))
        throw SimulationError("This design's centre frequency is not positive: there is no response to simulate.");
    array.LineLength = Representable(design.LineLength, "line length");
    if (!(array.LineLength > 0))
        throw SimulationError("This design's line length is not positive: no line can be built to it.");
    array.EndCap.assign(lines, 0.0);
    array.InputLine = 0;
    array.OutputLine = lines - 1;
    return array;
}

double Dielectric(const TComblineData& design)
{
    const double er = Representable(design.Dielectric, "dielectric constant");
    if (!(er > 0))
        throw SimulationError("This design's dielectric constant is not positive: no line can be built in it.");
    return er;
}

}  // namespace

TLineArray DesignedArray(const TComblineData& design)
{
    const int n = RequireElementCount(design);
    const int lines = n + 2;
    TLineArray array = ArrayFrame(design, lines);

    // The Maxwell matrix of the record's capacitances: each line coupled to
    // its neighbours only.
    std::vector<double> maxwell(static_cast<std::size_t>(lines) * lines, 0.0);
    for (int k = 0; k < lines; ++k) {
        double c = Representable(design.SelfCap[k], "line capacitances");
        if (k > 0)
            c += Representable(design.MutualCap[k - 1], "line capacitances");
        if (k < lines - 1) {
            const double mutual = Representable(design.MutualCap[k], "line capacitances");
            c += mutual;
            maxwell[k * lines + k + 1] = maxwell[(k + 1) * lines + k] = -mutual;
        }
        maxwell[k * lines + k] = c;
    }
    array.Admittance = AdmittanceOfCapacitance(maxwell, Dielectric(design));
    const double endCap = Representable(design.EndCap, "end capacitance") * 1e-12;
    for (int k = 1; k <= n; ++k)
        array.EndCap[k] = endCap;
    return array;
}

TLineArray ArrayOfCapacitance(const TComblineData& design, const std::vector<double>& maxwell, double endCapPf)
{
    const int n = RequireElementCount(design);
    const int lines = n + 2;
    if (maxwell.size() != static_cast<std::size_t>(lines) * lines)
        throw SimulationError("The capacitance matrix does not match the design's number of lines.");
    TLineArray array = ArrayFrame(design, lines);
    array.Admittance = AdmittanceOfCapacitance(maxwell, Dielectric(design));
    if (!std::isfinite(endCapPf))
        throw SimulationError("This design's end capacitance lies beyond the range the simulation can represent.");
    for (int k = 1; k <= n; ++k)
        array.EndCap[k] = endCapPf * 1e-12;
    return array;
}

double ExactEndCapPf(const TComblineData& design)
{
    return static_cast<double>(ResonatingMicrofarads(ResonatorAdmittance, design.LineLength, design.CentreFreq) * 1e6L);
}

double LineQualityFactor(double resonatorQ, double theta0)
{
    return resonatorQ / (1.0 + std::sin(2.0 * theta0) / (2.0 * theta0));
}

// What one solve gives: the port voltages for each excitation (incident
// wave 1 at the driven port) and, when asked, d S21 / d omega.
struct TResponseNetwork::TSolution {
    TSParameters S{};
    TComplex dS21 = 0;  // per rad/s
    TComplex dS11 = 0;
};

// A point no solve can answer: NaN, never a number (IsSolved).
TResponseNetwork::TSolution TResponseNetwork::Unsolved()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TSolution out;
    out.S = {TComplex(nan, nan), TComplex(nan, nan), TComplex(nan, nan), TComplex(nan, nan)};
    out.dS21 = out.dS11 = TComplex(nan, nan);
    return out;
}

TResponseNetwork::TResponseNetwork(const TComblineData& design) : TResponseNetwork(DesignedArray(design)) {}

TResponseNetwork::TResponseNetwork(const TLineArray& array) : array_(array)
{
    lines_ = array.Lines();
    if (lines_ < 1 || lines_ > ArraySize)
        throw SimulationError("The network has no line, or more lines than the simulation can hold.");
    if (array.Admittance.size() != static_cast<std::size_t>(lines_) * lines_)
        throw SimulationError("The network's admittance matrix does not match its number of lines.");
    for (double y : array.Admittance)
        if (!std::isfinite(y))
            throw SimulationError("The network's line admittances lie beyond the range the simulation can represent.");
    for (double c : array.EndCap)
        if (!std::isfinite(c))
            throw SimulationError("This design's end capacitance lies beyond the range the simulation can represent.");
    if (!array.TipCoupling.empty() && array.TipCoupling.size() != static_cast<std::size_t>(lines_) * lines_)
        throw SimulationError("The network's tip capacitances do not match its number of lines.");
    for (double c : array.TipCoupling)
        if (!std::isfinite(c))
            throw SimulationError("The network's tip capacitances lie beyond the range the simulation can represent.");
    if (!array.CapacitorPath.empty() && array.CapacitorPath.size() != static_cast<std::size_t>(lines_) * lines_)
        throw SimulationError("The network's capacitor paths do not match its number of lines.");
    if (!array.TipOwn.empty() && array.TipOwn.size() != static_cast<std::size_t>(lines_))
        throw SimulationError("The network's tip capacitances do not match its number of lines.");
    for (const std::vector<double>* values : {&array.CapacitorPath, &array.TipOwn})
        for (double v : *values)
            if (!std::isfinite(v))
                throw SimulationError("The network's capacitor paths lie beyond the range the simulation can represent.");
    for (double l : {array.InputFeed, array.OutputFeed})
        if (!(l >= 0) || !std::isfinite(l))
            throw SimulationError("The network's feed inductance is not a number the simulation can represent.");
    if (!(array.CentreFreq > 0) || !std::isfinite(array.CentreFreq))
        throw SimulationError("The network's centre frequency is not a positive number the simulation can represent.");
    if (!(array.LineLength > 0) || !std::isfinite(array.LineLength))
        throw SimulationError("The network's line length is not a positive number the simulation can represent.");
    const auto validPort = [this](int line, double tap) { return line >= 0 && line < lines_ && tap > 0 && tap <= 1; };
    if (!validPort(array.InputLine, array.InputTap) || !validPort(array.OutputLine, array.OutputTap) ||
        array.InputLine == array.OutputLine)
        throw SimulationError("The network's ports are not on two of its lines.");
    tapped_ = array.InputTap < 1 || array.OutputTap < 1;
    if (tapped_) {
        const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> y(
            array.Admittance.data(), lines_, lines_);
        const Eigen::FullPivLU<Eigen::MatrixXd> lu(y * PortImpedance);
        if (lu.isInvertible()) {
            const Eigen::MatrixXd z = lu.inverse();
            inverse_.resize(static_cast<std::size_t>(lines_) * lines_);
            for (int i = 0; i < lines_; ++i)
                for (int k = 0; k < lines_; ++k)
                    inverse_[i * lines_ + k] = z(i, k);
        }
    }
    lossy_ = array.Q > 0 && std::isfinite(array.Q);
    normalised_ = array.Admittance;
    for (double& y : normalised_)
        y *= PortImpedance;
    tipCoupled_ = false;
    for (int i = 0; i < lines_ && !array.TipCoupling.empty(); ++i)
        for (int k = 0; k < lines_; ++k)
            if (i != k && array.TipCoupling[i * lines_ + k] != 0)
                tipCoupled_ = true;
    PreparePaths();
    tridiagonal_ = !HasPaths();
    for (int i = 0; i < lines_; ++i)
        for (int k = 0; k < lines_; ++k)
            if (std::abs(i - k) > 1 &&
                (array.Admittance[i * lines_ + k] != 0 || (tipCoupled_ && array.TipCoupling[i * lines_ + k] != 0)))
                tridiagonal_ = false;
    if (!tridiagonal_ && !tapped_)
        PrepareModes();
    if (tapped_)
        PrepareLoadedModes();
}

// The modes of the loaded open ends, M = -j cot(theta) Y0 / Y_A + j omega D,
// D = C / Y_A the open ends' capacitance matrix (each line's capacitor on
// the diagonal, the tips' mutual capacitances off it): where every line
// carries a capacitor, D is positive definite and the pencil (Y0 / Y_A, D)
// has D-orthonormal modes, U^T D U = I and U^T (Y0 / Y_A) U = diag(lambda),
// found once (Cholesky of D, then a symmetric eigenproblem). Then M^-1 =
// U diag(1 / mu) U^T with mu_i = -j cot(theta) lambda_i + j omega, and the
// ports' entries of M^-1 cost O(lines) per frequency.
void TResponseNetwork::PrepareLoadedModes()
{
    const int n = lines_;
    if (HasPaths())
        return;
    Eigen::MatrixXd d(n, n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            d(i, k) = (i == k ? array_.EndCap[k] : TipCap(i, k)) * PortImpedance;
            if (!std::isfinite(d(i, k)))
                return;
        }
    for (int k = 0; k < n; ++k)
        if (!(d(k, k) > 0))
            return;
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> y(
        normalised_.data(), n, n);
    const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(Eigen::MatrixXd(y), d,
                                                                            Eigen::ComputeEigenvectors | Eigen::Ax_lBx);
    if (solver.info() != Eigen::Success)
        return;
    loadedModes_.assign(solver.eigenvalues().data(), solver.eigenvalues().data() + n);
    loadedShapes_.resize(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        loadedShapes_[2 * i] = solver.eigenvectors()(array_.InputLine, i);
        loadedShapes_[2 * i + 1] = solver.eigenvectors()(array_.OutputLine, i);
    }
}

// The lines whose capacitor stands behind its path: EndCap beyond the
// tip's own, and a path of positive self inductance.
void TResponseNetwork::PreparePaths()
{
    if (array_.CapacitorPath.empty())
        return;
    const double omega0 = AngularFrequency(array_.CentreFreq);
    for (int k = 0; k < lines_; ++k) {
        const double presented = array_.EndCap[k] - (array_.TipOwn.empty() ? 0.0 : array_.TipOwn[k]);
        const double path = array_.CapacitorPath[static_cast<std::size_t>(k) * lines_ + k];
        if (!(presented > 0) || !(path > 0))
            continue;
        pathLines_.push_back(k);
        pathAtF0_.push_back(presented);
    }
    const int m = static_cast<int>(pathLines_.size());
    if (m == 0)
        return;
    Eigen::MatrixXd l(m, m), inverseCap = Eigen::MatrixXd::Zero(m, m);
    for (int i = 0; i < m; ++i) {
        const int line = pathLines_[i];
        inverseCap(i, i) = 1 / CapacitorBehindPath(pathAtF0_[i], array_.CapacitorPath[line * (lines_ + 1)], omega0);
        for (int j = 0; j < m; ++j)
            l(i, j) = array_.CapacitorPath[static_cast<std::size_t>(pathLines_[i]) * lines_ + pathLines_[j]];
    }
    const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(l, inverseCap,
                                                                            Eigen::ComputeEigenvectors | Eigen::Ax_lBx);
    if (solver.info() != Eigen::Success || !solver.eigenvectors().allFinite())
        throw SimulationError("The network's capacitor paths lie beyond the range the simulation can represent.");
    pathMu_.assign(solver.eigenvalues().data(), solver.eigenvalues().data() + m);
    pathModes_.assign(solver.eigenvectors().data(), solver.eigenvectors().data() + m * m);
    PreparePathBasis();
}

// The open ends in the paths' modes (PortBlockInPathModes): W_full, the
// modes' vectors W on the capacitors' lines and the unit vector of every
// other line, and the tips' static loading T (EndCap less the capacitor's
// C_n, and TipCoupling) and Y0, both over Y_A, taken into
// that basis once, W^-1 (.) W^-T. With W^T C^-1 W = I, W = C^(1/2) Q with Q
// orthogonal: the change of basis is as well conditioned as the
// capacitors' spread of values.
void TResponseNetwork::PreparePathBasis()
{
    const int n = lines_;
    const int m = static_cast<int>(pathLines_.size());
    const Eigen::Map<const Eigen::MatrixXd> modes(pathModes_.data(), m, m);
    Eigen::MatrixXd w = Eigen::MatrixXd::Zero(n, n);
    std::vector<bool> fitted(n, false);
    std::vector<double> own = array_.EndCap;
    for (int i = 0; i < m; ++i) {
        fitted[pathLines_[i]] = true;
        own[pathLines_[i]] -= pathAtF0_[i];
        for (int j = 0; j < m; ++j)
            w(pathLines_[i], j) = modes(i, j);
    }
    for (int k = 0, column = m; k < n; ++k)
        if (!fitted[k])
            w(k, column++) = 1;
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(w);
    if (!lu.isInvertible())
        return;
    const Eigen::MatrixXd inverse = lu.inverse();
    Eigen::MatrixXd y(n, n), t(n, n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            y(i, k) = normalised_[i * n + k];
            t(i, k) = (i == k ? own[k] : TipCap(i, k)) * PortImpedance;
        }
    const Eigen::MatrixXd yModes = inverse * y * inverse.transpose();
    const Eigen::MatrixXd tModes = inverse * t * inverse.transpose();
    if (!yModes.allFinite() || !tModes.allFinite() || !inverse.allFinite())
        return;
    pathY_.assign(yModes.data(), yModes.data() + n * n);
    pathT_.assign(tModes.data(), tModes.data() + n * n);
    pathPorts_.resize(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        pathPorts_[i] = inverse(i, array_.InputLine);
        pathPorts_[n + i] = inverse(i, array_.OutputLine);
    }
}

// The capacitors' loading at omega against the one at f0, siemens, on the
// lines of PreparePaths: with K = C^-1 - omega^2 L over them,
//   B(omega) = omega K^-1 - omega diag(C_n),
// which vanishes at f0 but for the paths' mutual inductances. In the modes
// of the pencil (L, C^-1), W^T C^-1 W = I and W^T L W = diag(mu) (found
// once), K^-1 = W diag(1 / (1 - omega^2 mu)) W^T and
//   dB / domega = W diag((1 + omega^2 mu) / (1 - omega^2 mu)^2) W^T - diag(C_n)
// (the last only where `derivative` asks). At and beyond a capacitor's
// series resonance with its path (omega^2 mu >= 1) or where a value is not
// finite, false: the point is then unsolved.
namespace {

// A path's mode at omega: its branch divides by rest = 1 - omega^2 mu, and
// d(omega / rest) / domega = (1 + omega^2 mu) / rest^2, the slope. False at
// and beyond the mode's series resonance (omega^2 mu >= 1).
bool PathModeAt(double omega, double mu, double& rest, double& slope)
{
    rest = 1 - omega * omega * mu;
    if (!(rest > 0))
        return false;
    slope = (1 + omega * omega * mu) / (rest * rest);
    return true;
}

}  // namespace

struct TResponseNetwork::TPathLoad {
    Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, ArraySize, ArraySize> B, DB;
};

bool TResponseNetwork::PathLoad(double omega, bool derivative, TPathLoad& load) const
{
    const int m = static_cast<int>(pathLines_.size());
    using TMatrix = decltype(load.B);
    const Eigen::Map<const Eigen::MatrixXd> w(pathModes_.data(), m, m);
    TMatrix scaled(m, m), dScaled(derivative ? m : 0, derivative ? m : 0);
    for (int j = 0; j < m; ++j) {
        double rest = 0, slope = 0;
        if (!PathModeAt(omega, pathMu_[j], rest, slope))
            return false;
        scaled.col(j) = w.col(j) / rest;
        if (derivative)
            dScaled.col(j) = w.col(j) * slope;
    }
    const TMatrix inverse = scaled * w.transpose();
    load.B = TMatrix::Zero(lines_, lines_);
    if (derivative)
        load.DB = TMatrix::Zero(lines_, lines_);
    const TMatrix db = derivative ? TMatrix(dScaled * w.transpose()) : TMatrix();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double frozen = i == j ? pathAtF0_[i] : 0.0;
            load.B(pathLines_[i], pathLines_[j]) = omega * (inverse(i, j) - frozen);
            if (derivative)
                load.DB(pathLines_[i], pathLines_[j]) = db(i, j) - frozen;
        }
    return load.B.allFinite() && (!derivative || load.DB.allFinite());
}

void TResponseNetwork::PrepareModes()
{
    const int n = lines_;
    if (tipCoupled_ || HasPaths() || array_.InputFeed != 0 || array_.OutputFeed != 0)
        return;
    int other = 0;
    while (other == array_.InputLine || other == array_.OutputLine)
        ++other;
    if (other >= n)
        return;
    commonCap_ = array_.EndCap[other];
    for (int k = 0; k < n; ++k)
        if (k != array_.InputLine && k != array_.OutputLine && array_.EndCap[k] != commonCap_)
            return;
    const Eigen::Map<const Eigen::MatrixXd> matrix(normalised_.data(), n, n);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix);
    if (solver.info() != Eigen::Success)
        return;
    modes_.assign(solver.eigenvalues().data(), solver.eigenvalues().data() + n);
    portShapes_.resize(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        portShapes_[2 * i] = solver.eigenvectors()(array_.InputLine, i);
        portShapes_[2 * i + 1] = solver.eigenvectors()(array_.OutputLine, i);
    }
    modal_ = true;
}

TResponseNetwork::TSolution TResponseNetwork::Solve(double frequencyMHz, bool bothPorts, bool delay) const
{
    if (tapped_)
        return SolveTapped(frequencyMHz, bothPorts, delay);
    TSolution modal;
    if (modal_ && SolveModal(frequencyMHz, bothPorts, delay, modal))
        return modal;
    return SolveAtOpenEnds(frequencyMHz, bothPorts, delay);
}

namespace {

// A 2 x 2 complex matrix, row-major, and the little algebra the modal
// solve needs.
using T2x2 = std::array<TComplex, 4>;

T2x2 Product(const T2x2& a, const T2x2& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
            a[2] * b[1] + a[3] * b[3]};
}

T2x2 Inverse(const T2x2& a)
{
    const TComplex det = a[0] * a[3] - a[1] * a[2];
    return {a[3] / det, -a[1] / det, -a[2] / det, a[0] / det};
}

// The smallest |mu| of a mode, against the largest, for which the modal
// solve keeps a few 1e-11 of accuracy: the ports' block of a mode that
// resonates by itself is the difference of large terms.
constexpr double NearestModalResonance = 1e-5;

}  // namespace

// A full line's electrical length phi = theta0 (1 - j / 2Q) omega / omega0
// at omega (rad/s): d phi / d omega, sin phi and cos phi (real without loss).
TResponseNetwork::TPhase TResponseNetwork::Phase(double omega) const
{
    const double omega0 = AngularFrequency(array_.CentreFreq);
    const TComplex kappa = lossy_ ? TComplex(1.0, -0.5 / array_.Q) : TComplex(1.0, 0.0);
    const TComplex dPhi = array_.LineLength * kappa / omega0;
    const TComplex phi = dPhi * omega;
    if (lossy_)
        return {dPhi, std::sin(phi), std::cos(phi)};
    return {dPhi, std::sin(phi.real()), std::cos(phi.real())};
}

// The scaled nodal matrix of SolveAtOpenEnds, A = -j cos(phi) Y0 / Y_A +
// sin(phi) D, with D = d0 I + the ports' own terms: in the modes of Y0 the
// first part is diagonal, mu_i = -j cos(phi) lambda_i + sin(phi) d0, so
// A = U diag(mu) U^T + E Delta E^T with E the two port columns. The
// ports' block of A^-1 is X = (G^-1 + Delta)^-1 with G = sum u u^T / mu
// over the ports' rows u of the modes (Woodbury), and its derivative
// dX = (I + G Delta)^-1 dG (I + Delta G)^-1 - X dDelta X (for the delays of
// S21 and S11). False where a
// mode is too near its own resonance, or a value is not finite: the dense
// solve then answers.
bool TResponseNetwork::SolveModal(double frequencyMHz, bool bothPorts, bool delay, TSolution& out) const
{
    const int n = lines_;
    const double yPort = 1.0 / PortImpedance;
    const double omega = AngularFrequency(frequencyMHz);
    const TPhase phase = Phase(omega);
    const TComplex dPhi = phase.DPhi, s = phase.Sin, c = phase.Cos;
    const TComplex d0 = J * (omega * commonCap_ / yPort);
    const TComplex dd0 = J * (commonCap_ / yPort);

    T2x2 g{};
    T2x2 dg{};
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0;
    for (int i = 0; i < n; ++i) {
        const TComplex mu = -J * c * modes_[i] + s * d0;
        smallest = std::min(smallest, std::abs(mu));
        largest = std::max(largest, std::abs(mu));
        const double p = portShapes_[2 * i];
        const double q = portShapes_[2 * i + 1];
        const TComplex inverse = 1.0 / mu;
        const T2x2 shape{p * p, p * q, p * q, q * q};
        for (int e = 0; e < 4; ++e)
            g[e] += shape[e] * inverse;
        if (delay) {
            const TComplex dMu = (J * s * modes_[i] + c * d0) * dPhi + s * dd0;
            for (int e = 0; e < 4; ++e)
                dg[e] -= shape[e] * dMu * inverse * inverse;
        }
    }
    if (!(smallest > NearestModalResonance * largest))
        return false;

    const int ports[2] = {array_.InputLine, array_.OutputLine};
    TComplex delta[2];
    TComplex dDelta[2];
    for (int e = 0; e < 2; ++e) {
        const double extraCap = array_.EndCap[ports[e]] - commonCap_;
        const TComplex extra = J * (omega * extraCap / yPort) + 1.0;
        delta[e] = s * extra;
        dDelta[e] = c * dPhi * extra + s * J * (extraCap / yPort);
    }
    const T2x2 gDelta{g[0] * delta[0], g[1] * delta[1], g[2] * delta[0], g[3] * delta[1]};
    const T2x2 left = Inverse({1.0 + gDelta[0], gDelta[1], gDelta[2], 1.0 + gDelta[3]});  // (I + G Delta)^-1
    const T2x2 x = Product(left, g);
    out.S.S11 = 2.0 * s * x[0] - 1.0;
    out.S.S21 = 2.0 * s * x[2];
    if (bothPorts) {
        out.S.S12 = 2.0 * s * x[1];
        out.S.S22 = 2.0 * s * x[3] - 1.0;
    }
    if (delay) {
        const T2x2 deltaG{delta[0] * g[0], delta[0] * g[1], delta[1] * g[2], delta[1] * g[3]};
        const T2x2 right = Inverse({1.0 + deltaG[0], deltaG[1], deltaG[2], 1.0 + deltaG[3]});  // (I + Delta G)^-1
        const T2x2 first = Product(Product(left, dg), right);
        const T2x2 xd{x[0] * dDelta[0], x[1] * dDelta[1], x[2] * dDelta[0], x[3] * dDelta[1]};
        const T2x2 second = Product(xd, x);
        const TComplex dX11 = first[0] - second[0];
        const TComplex dX21 = first[2] - second[2];
        out.dS11 = 2.0 * c * dPhi * x[0] + 2.0 * s * dX11;
        out.dS21 = 2.0 * c * dPhi * x[2] + 2.0 * s * dX21;
    }
    const TComplex all[6] = {out.S.S11, out.S.S21, out.S.S12, out.S.S22, out.dS21, out.dS11};
    return AllFinite(all, 6);
}

// The waves at the ports from the node voltages of a nodal solve (port 1
// driven: v11 at its own node, v21 at port 2's; port 2 driven: v12, v22)
// and the derivatives of port 1's by omega, read through the feeds:
// S11 = 1 - (2 - V) y_p at the driven port, S21 = V y_p at the other.
TResponseNetwork::TSolution TResponseNetwork::PortWaves(const TPortLoad* feeds, TComplex v11, TComplex v21,
                                                        TComplex v12, TComplex v22, TComplex dv11, TComplex dv21,
                                                        bool bothPorts, bool delay)
{
    TSolution out;
    out.S.S11 = 1.0 - (2.0 - v11) * feeds[0].Y;
    out.S.S21 = v21 * feeds[1].Y;
    if (bothPorts) {
        out.S.S12 = v12 * feeds[0].Y;
        out.S.S22 = 1.0 - (2.0 - v22) * feeds[1].Y;
    }
    if (delay) {
        out.dS11 = dv11 * feeds[0].Y - (2.0 - v11) * feeds[0].DY;
        out.dS21 = dv21 * feeds[1].Y + v21 * feeds[1].DY;
    }
    return out;
}

// Ports on the open ends: one node per line there. The nodal equations
// (Y_lines + Y_loads) V = I, with Y_lines = -j cot(phi) Y0, multiplied
// through by sin(phi) / Y_A so that the short at phi = k pi is a limit the
// matrix reaches smoothly:
//   A = -j cos(phi) Y0 / Y_A + sin(phi) D,   b = 2 sin(phi) e_port,
// D holding 1 at a port (its 50 ohms) and j omega C / Y_A at a loaded line.
// A source of EMF 2 behind Y_A sends a wave of amplitude 1, so the driven
// port's voltage is 1 + S_pp and the other's S_qp.
TResponseNetwork::TSolution TResponseNetwork::SolveAtOpenEnds(double frequencyMHz, bool bothPorts, bool delay) const
{
    const int n = lines_;
    const double yPort = 1.0 / PortImpedance;
    const double omega = AngularFrequency(frequencyMHz);
    const TPhase phase = Phase(omega);
    const TComplex dPhi = phase.DPhi, s = phase.Sin, c = phase.Cos;

    TComplex load[ArraySize];   // D
    TComplex dLoad[ArraySize];  // d D / d omega
    for (int k = 0; k < n; ++k) {
        load[k] = J * (omega * array_.EndCap[k] / yPort);
        dLoad[k] = J * (array_.EndCap[k] / yPort);
    }
    const TPortLoad feeds[2] = {FeedLoad(array_.InputFeed, omega), FeedLoad(array_.OutputFeed, omega)};
    const int ports[2] = {array_.InputLine, array_.OutputLine};
    for (int e = 0; e < 2; ++e) {
        load[ports[e]] += feeds[e].Y;
        dLoad[ports[e]] += feeds[e].DY;
    }
    const double* yn = normalised_.data();
    const auto y = [yn, n](int i, int k) { return yn[i * n + k]; };
    TPathLoad path;
    if (HasPaths() && !PathLoad(omega, delay, path))
        return Unsolved();
    const auto pathB = [&](int i, int k) { return HasPaths() ? J * (path.B(i, k) / yPort) : TComplex(0.0); };
    const auto pathDB = [&](int i, int k) {
        return HasPaths() && delay ? J * (path.DB(i, k) / yPort) : TComplex(0.0);
    };
    // The loading at the open ends, D (i, k), and its derivative by omega.
    const auto d = [&](int i, int k) {
        return (i == k ? load[k] : J * (omega * TipCap(i, k) / yPort)) + pathB(i, k);
    };
    const auto dd = [&](int i, int k) { return (i == k ? dLoad[k] : J * (TipCap(i, k) / yPort)) + pathDB(i, k); };
    const auto a = [&](int i, int k) { return -J * c * y(i, k) + s * d(i, k); };
    // dA / d omega
    const auto da = [&](int i, int k) { return (J * s * y(i, k) + c * d(i, k)) * dPhi + s * dd(i, k); };
    // The source, b = 2 sin(phi) y_p at the driven port, and d b / d omega.
    const TComplex source[2] = {2.0 * s * feeds[0].Y, 2.0 * s * feeds[1].Y};
    const TComplex dSource = 2.0 * (c * dPhi * feeds[0].Y + s * feeds[0].DY);

    const int excitations = bothPorts ? 2 : 1;
    TComplex v[2][ArraySize];
    TComplex dv[ArraySize];

    bool solved = false;
    TTridiagonalFactors factors;
    if (tridiagonal_) {
        TComplex diag[ArraySize];
        TComplex off[ArraySize];
        for (int k = 0; k < n; ++k) {
            diag[k] = a(k, k);
            if (k + 1 < n)
                off[k] = a(k, k + 1);
        }
        if (factors.Factor(diag, off, n)) {
            solved = true;
            for (int e = 0; e < excitations; ++e) {
                std::fill(v[e], v[e] + n, TComplex(0.0));
                v[e][ports[e]] = source[e];
                factors.Solve(v[e]);
                solved = solved && AllFinite(v[e], n);
            }
            if (solved && delay) {
                // dV = A^-1 (db - dA V) for port 1 driven.
                for (int k = 0; k < n; ++k) {
                    dv[k] = -da(k, k) * v[0][k];
                    if (k > 0)
                        dv[k] -= da(k, k - 1) * v[0][k - 1];
                    if (k + 1 < n)
                        dv[k] -= da(k, k + 1) * v[0][k + 1];
                }
                dv[ports[0]] += dSource;
                factors.Solve(dv);
            }
        }
    }
    if (!solved) {
        TComplexMatrix matrix(n, n);
        TComplexMatrix derivative(n, n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                matrix(i, k) = a(i, k);
                derivative(i, k) = da(i, k);
            }
        const Eigen::PartialPivLU<TComplexMatrix> lu(matrix);
        TComplexVector voltages[2];
        for (int e = 0; e < excitations; ++e) {
            TComplexVector b = TComplexVector::Zero(n);
            b(ports[e]) = source[e];
            voltages[e] = lu.solve(b);
            if (!voltages[e].allFinite())
                voltages[e] = FullPivotSolve(matrix, b);
            std::copy(voltages[e].data(), voltages[e].data() + n, v[e]);
        }
        if (delay) {
            TComplexVector b = -(derivative * voltages[0]);
            b(ports[0]) += dSource;
            const TComplexVector d = lu.solve(b);
            std::copy(d.data(), d.data() + n, dv);
        }
    }

    return PortWaves(feeds, v[0][ports[0]], v[0][ports[1]], bothPorts ? v[1][ports[0]] : 0.0,
                     bothPorts ? v[1][ports[1]] : 0.0, dv[ports[0]], dv[ports[1]], bothPorts, delay);
}

// A port part-way up its line: the lines are cut at every tap, so the array
// is a cascade of sections with a node per line at every cut (the short at
// position 0 is no node). Section c, from cut c - 1 to cut c, is phi_c long:
//   A_cc     = -j cot(phi_c) Y0 - j cot(phi_c+1) Y0 (no second term at the open end) + D_c,
//   A_c,c+1  = A_c+1,c = j csc(phi_c+1) Y0,
// everything over Y_A, D_c the ports at that cut and, at the open end, the
// loading capacitors. Solved densely: at most three cuts of 22 lines.
TResponseNetwork::TSolution TResponseNetwork::SolveTapped(double frequencyMHz, bool bothPorts, bool delay) const
{
    const int n = lines_;
    // Taps closer together than SameCut of the line share one cut, at the
    // upper one: a section a few units in the last place long would make
    // cot and csc of 1e16 and leave no digit of the solution, while moving
    // a tap by a millionth of the line changes the response by as little.
    constexpr double SameCut = 1e-6;
    std::vector<double> taps = {array_.InputTap, array_.OutputTap};
    std::sort(taps.begin(), taps.end());
    std::vector<double> cuts = {1.0};
    for (auto tap = taps.rbegin(); tap != taps.rend(); ++tap)
        if (cuts.back() - *tap > SameCut)
            cuts.push_back(*tap);
    std::reverse(cuts.begin(), cuts.end());
    const int count = static_cast<int>(cuts.size());

    TSolution out;
    if (!(frequencyMHz != 0)) {
        // Every line is shorted: so is every port.
        out.S = {-1.0, 0.0, 0.0, -1.0};
        out.dS21 = out.dS11 = std::numeric_limits<double>::quiet_NaN();
        return out;
    }
    if (count == 2 && SolveOneCut(frequencyMHz, cuts[0], delay, out))
        return out;
    const double yPort = 1.0 / PortImpedance;
    const double omega = AngularFrequency(frequencyMHz);
    const double omega0 = AngularFrequency(array_.CentreFreq);
    const TComplex kappa = lossy_ ? TComplex(1.0, -0.5 / array_.Q) : TComplex(1.0, 0.0);

    // Each section's cot, csc and their derivatives by omega. A lossless
    // section exactly a multiple of pi long (a measure-zero frequency) is
    // taken a part in 1e12 longer, where the response is continuous.
    std::vector<TComplex> cot(count), csc(count), dCot(count), dCsc(count);
    for (int c = 0; c < count; ++c) {
        const double length = cuts[c] - (c == 0 ? 0.0 : cuts[c - 1]);
        const TComplex dPhi = array_.LineLength * length * kappa / omega0;
        TComplex phi = dPhi * omega;
        if (std::sin(phi) == TComplex(0.0))
            phi *= 1.0 + 1e-12;
        const TComplex sn = std::sin(phi);
        cot[c] = std::cos(phi) / sn;
        csc[c] = 1.0 / sn;
        dCot[c] = -csc[c] * csc[c] * dPhi;
        dCsc[c] = -csc[c] * cot[c] * dPhi;
    }

    const int size = count * n;
    Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(size, size);
    Eigen::MatrixXcd da = Eigen::MatrixXcd::Zero(size, size);
    for (int c = 0; c < count; ++c) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                const double y = normalised_[i * n + k];
                TComplex diagonal = -J * cot[c] * y;
                TComplex dDiagonal = -J * dCot[c] * y;
                if (c + 1 < count) {
                    diagonal += -J * cot[c + 1] * y;
                    dDiagonal += -J * dCot[c + 1] * y;
                    a(c * n + i, (c + 1) * n + k) = a((c + 1) * n + k, c * n + i) = J * csc[c + 1] * y;
                    da(c * n + i, (c + 1) * n + k) = da((c + 1) * n + k, c * n + i) = J * dCsc[c + 1] * y;
                }
                a(c * n + i, c * n + k) += diagonal;
                da(c * n + i, c * n + k) += dDiagonal;
            }
    }
    const int top = (count - 1) * n;  // the open ends' nodes
    TPathLoad path;
    if (HasPaths() && !PathLoad(omega, delay, path))
        return Unsolved();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const double cap = i == k ? array_.EndCap[k] : TipCap(i, k);
            a(top + i, top + k) += J * (omega * cap / yPort);
            da(top + i, top + k) += J * (cap / yPort);
            if (HasPaths()) {
                a(top + i, top + k) += J * (path.B(i, k) / yPort);
                if (delay)
                    da(top + i, top + k) += J * (path.DB(i, k) / yPort);
            }
        }
    const auto nodeOf = [&](int line, double tap) {
        // the cut at or above the tap within SameCut: the first not below it
        return static_cast<int>(std::lower_bound(cuts.begin(), cuts.end(), tap) - cuts.begin()) * n + line;
    };
    const int ports[2] = {nodeOf(array_.InputLine, array_.InputTap), nodeOf(array_.OutputLine, array_.OutputTap)};
    const TPortLoad feeds[2] = {FeedLoad(array_.InputFeed, omega), FeedLoad(array_.OutputFeed, omega)};
    for (int e = 0; e < 2; ++e) {
        a(ports[e], ports[e]) += feeds[e].Y;
        da(ports[e], ports[e]) += feeds[e].DY;
    }

    const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(a);
    Eigen::VectorXcd v[2];
    for (int e = 0; e < (bothPorts ? 2 : 1); ++e) {
        Eigen::VectorXcd b = Eigen::VectorXcd::Zero(size);
        b(ports[e]) = 2.0 * feeds[e].Y;
        v[e] = lu.solve(b);
        if (!v[e].allFinite())
            v[e] = FullPivotSolve(a, b);
    }
    Eigen::VectorXcd dv = Eigen::VectorXcd::Zero(size);
    if (delay) {
        Eigen::VectorXcd b = -(da * v[0]);
        b(ports[0]) += 2.0 * feeds[0].DY;
        dv = lu.solve(b);
    }
    return PortWaves(feeds, v[0](ports[0]), v[0](ports[1]), bothPorts ? v[1](ports[0]) : 0.0,
                     bothPorts ? v[1](ports[1]) : 0.0, dv(ports[0]), dv(ports[1]), bothPorts, delay);
}

// The ports' block of M^-1 = (-j cot(theta) Y0 / Y_A + j omega D)^-1 and
// of d(M^-1) / d omega = -M^-1 (dM / d omega) M^-1 from the loaded modes
// (PrepareLoadedModes). False where there are none, where a mode stands
// too near its own resonance for the sum to keep its digits (the dense
// solve then answers), or a value is not finite.
bool TResponseNetwork::PortBlockOfLoadedModes(double omega, TComplex cotTheta, TComplex dCot, T2x2& x, T2x2& dx) const
{
    if (loadedModes_.empty())
        return false;
    x = {};
    dx = {};
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0;
    for (std::size_t i = 0; i < loadedModes_.size(); ++i) {
        const TComplex mu = -J * cotTheta * loadedModes_[i] + J * omega;
        // 1 / mu as conj(mu) / |mu|^2 (as TTridiagonalFactors does): mu is
        // checked finite and clear of zero here, so the library's guarded
        // complex division would only cost time.
        TComplex inverse;
        if (!TTridiagonalFactors::Reciprocal(mu, inverse))
            return false;
        smallest = std::min(smallest, std::abs(mu));
        largest = std::max(largest, std::abs(mu));
        const TComplex dInverse = -(-J * dCot * loadedModes_[i] + J) * inverse * inverse;
        const double p = loadedShapes_[2 * i];
        const double q = loadedShapes_[2 * i + 1];
        const T2x2 shape{p * p, p * q, p * q, q * q};
        for (int e = 0; e < 4; ++e) {
            x[e] += shape[e] * inverse;
            dx[e] += shape[e] * dInverse;
        }
    }
    if (!(smallest > NearestModalResonance * largest))
        return false;
    return AllFinite(x.data(), 4) && AllFinite(dx.data(), 4);
}

// The ports' block of M^-1 with the capacitors behind their paths, in the
// paths' modes (PreparePathBasis): M = j S with
//   S = -cot(theta) Y0 + omega T + omega W diag(r) W^T,
// r_j = 1 / (1 - omega^2 mu_j) on the paths' modes and 0 on lines without a
// capacitor (their loading is all in T), so S' = W^-1 S W^-T =
// -cot(theta) Y' + omega T' + omega diag(r) is Y' and T' (found once) and a
// diagonal: no product of matrices per frequency. With v_p = W^-1 e_p the
// ports' columns, x_pq = -j v_p^T S'^-1 v_q and dx_pq = j z_p^T dS' z_q,
// z = S'^-1 v (S' symmetric); d(omega r) / domega = (1 + omega^2 mu) /
// (1 - omega^2 mu)^2. A lossless array's S' is real. False at and beyond
// a series resonance of the paths (omega^2 mu >= 1), where the basis
// could not be found, or where a value is not finite.
template <class Scalar>
bool TResponseNetwork::PathModesBlock(double omega, Scalar cotTheta, Scalar dCot, bool delay, T2x2& x,
                                      T2x2& dx) const
{
    using TMatrix = Eigen::Matrix<Scalar, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, ArraySize, ArraySize>;
    using TVector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1, Eigen::ColMajor, ArraySize, 1>;
    const int n = lines_;
    const int m = static_cast<int>(pathLines_.size());
    TMatrix s(n, n), ds(delay ? n : 0, delay ? n : 0);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            const double y = pathY_[k * n + i], t = pathT_[k * n + i];
            s(i, k) = -cotTheta * y + omega * t;
            if (delay)
                ds(i, k) = -dCot * y + t;
        }
    for (int j = 0; j < m; ++j) {
        double rest = 0, slope = 0;
        if (!PathModeAt(omega, pathMu_[j], rest, slope))
            return false;
        s(j, j) += omega / rest * PortImpedance;
        if (delay)
            ds(j, j) += slope * PortImpedance;
    }
    const Eigen::PartialPivLU<TMatrix> lu(s);
    TVector v[2], z[2];
    for (int p = 0; p < 2; ++p) {
        v[p] = Eigen::Map<const Eigen::VectorXd>(pathPorts_.data() + p * n, n).template cast<Scalar>();
        z[p] = lu.solve(v[p]);
        if (!z[p].allFinite())
            return false;
    }
    for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 2; ++q) {
            // Unconjugated products: S' is complex symmetric, not Hermitian.
            x[2 * p + q] = -J * TComplex(v[p].cwiseProduct(z[q]).sum());
            dx[2 * p + q] = delay ? J * TComplex(z[p].cwiseProduct(ds * z[q]).sum()) : TComplex(0.0);
        }
    return AllFinite(x.data(), 4) && AllFinite(dx.data(), 4);
}

bool TResponseNetwork::PortBlockInPathModes(double omega, TComplex cotTheta, TComplex dCot, bool delay, T2x2& x,
                                            T2x2& dx) const
{
    if (pathPorts_.empty())
        return false;
    return lossy_ ? PathModesBlock<TComplex>(omega, cotTheta, dCot, delay, x, dx)
                  : PathModesBlock<double>(omega, cotTheta.real(), dCot.real(), delay, x, dx);
}

// The same block by a dense LU of M, for arrays with an unloaded line.
bool TResponseNetwork::PortBlockOfLu(double omega, TComplex cotTheta, TComplex dCot, bool delay, T2x2& x,
                                     T2x2& dx) const
{
    const int n = lines_;
    const double yPort = 1.0 / PortImpedance;
    TComplexMatrix m(n, n);
    TComplexMatrix dm(n, n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const double y = normalised_[i * n + k];
            m(i, k) = -J * cotTheta * y;
            dm(i, k) = -J * dCot * y;
        }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const double cap = i == k ? array_.EndCap[k] : TipCap(i, k);
            m(i, k) += J * (omega * cap / yPort);
            dm(i, k) += J * (cap / yPort);
        }
    const Eigen::PartialPivLU<TComplexMatrix> lu(m);
    const int lines[2] = {array_.InputLine, array_.OutputLine};
    for (int p = 0; p < 2; ++p) {
        TComplexVector e = TComplexVector::Zero(n);
        e(lines[p]) = 1.0;
        const TComplexVector column = lu.solve(e);
        if (!column.allFinite())
            return false;
        const TComplexVector dColumn = delay ? TComplexVector(-lu.solve(TComplexVector(dm * column))) : column;
        for (int i = 0; i < 2; ++i) {
            x[2 * i + p] = column(lines[i]);
            dx[2 * i + p] = delay ? dColumn(lines[i]) : TComplex(0.0);
        }
    }
    return true;
}

// Every port at one cut t (a tap) or at the open end: the tap nodes
// eliminated in closed form. With the section below the cut a = theta t
// long and the one above u = theta (1 - t), and no port loads, a current
// vector J_t injected at the cut and J_o at the open end give
//   M V_o = f J_t + J_o,   V_t = f V_o + g Y0^-1 J_t,
//   M = -j cot(theta) Y0 + j omega C,  f = sin a / sin theta,
//   g = j sin a sin u / sin theta = j / (cot a + cot u)
// (the lines share one propagation, so Y0 cancels from the cascade but for
// the current's own share at the cut). The ports' impedance matrix,
// normalised to 50 ohms, is z_ik = f_i f_k (M^-1)_ik + g (Y0^-1)_ik (the
// last where both ports sit at the cut), and S = I - 2 (z + I)^-1, dS =
// 2 (z + I)^-1 dz (z + I)^-1. An n x n solve in place of the cascade's
// 2n x 2n. False, for the cascade to solve, where a section is a multiple
// of pi long or M cannot be solved.
bool TResponseNetwork::SolveOneCut(double frequencyMHz, double cut, bool delay, TSolution& out) const
{
    const int n = lines_;
    if (inverse_.empty())
        return false;
    const double omega = AngularFrequency(frequencyMHz);
    const double omega0 = AngularFrequency(array_.CentreFreq);
    const TComplex kappa = lossy_ ? TComplex(1.0, -0.5 / array_.Q) : TComplex(1.0, 0.0);
    const TComplex dTheta = array_.LineLength * kappa / omega0;
    const TComplex theta = dTheta * omega;
    const TComplex a = theta * cut;
    const TComplex u = theta * (1.0 - cut);
    const TComplex sinTheta = std::sin(theta), sinA = std::sin(a), sinU = std::sin(u);
    if (sinTheta == TComplex(0.0) || sinA == TComplex(0.0) || sinU == TComplex(0.0))
        return false;
    const TComplex cotTheta = std::cos(theta) / sinTheta;
    const TComplex f = sinA / sinTheta;
    const TComplex df = (std::cos(a) * cut - f * std::cos(theta)) / sinTheta * dTheta;
    const TComplex sum = std::cos(a) / sinA + std::cos(u) / sinU;  // cot a + cot u
    const TComplex g = J / sum;
    const TComplex dSum = -(cut / (sinA * sinA) + (1.0 - cut) / (sinU * sinU)) * dTheta;
    const TComplex dg = -J * dSum / (sum * sum);

    // The ports' block of M^-1 and of its derivative, x(i, k) = (M^-1) at
    // the lines of ports i and k.
    const TComplex dCot = -dTheta / (sinTheta * sinTheta);
    T2x2 x{}, dx{};
    // With the capacitors' paths in place only their modes answer here (the
    // cascade takes over where they cannot).
    const bool solved = HasPaths() ? PortBlockInPathModes(omega, cotTheta, dCot, delay, x, dx)
                                   : PortBlockOfLoadedModes(omega, cotTheta, dCot, x, dx) ||
                                         PortBlockOfLu(omega, cotTheta, dCot, delay, x, dx);
    if (!solved)
        return false;
    const int lines[2] = {array_.InputLine, array_.OutputLine};
    const bool atCut[2] = {array_.InputTap < 1, array_.OutputTap < 1};
    Eigen::Matrix2cd z, dz;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            const TComplex fi = atCut[i] ? f : 1.0, fk = atCut[k] ? f : 1.0;
            const TComplex dfi = atCut[i] ? df : 0.0, dfk = atCut[k] ? df : 0.0;
            const double own = atCut[i] && atCut[k] ? inverse_[lines[i] * n + lines[k]] : 0.0;
            z(i, k) = fi * fk * x[2 * i + k] + g * own;
            if (delay)
                dz(i, k) = (dfi * fk + fi * dfk) * x[2 * i + k] + fi * fk * dx[2 * i + k] + dg * own;
        }
    // The feed pins in series with the ports: z_L = j omega L / Z_A.
    const double feeds[2] = {array_.InputFeed, array_.OutputFeed};
    for (int p = 0; p < 2; ++p) {
        z(p, p) += J * (omega * feeds[p] / PortImpedance);
        if (delay)
            dz(p, p) += J * (feeds[p] / PortImpedance);
    }
    const Eigen::Matrix2cd r = (z + Eigen::Matrix2cd::Identity()).inverse();
    const Eigen::Matrix2cd s = Eigen::Matrix2cd::Identity() - 2.0 * r;
    if (!s.allFinite())
        return false;
    out.S = {s(0, 0), s(1, 0), s(0, 1), s(1, 1)};
    if (delay) {
        const Eigen::Matrix2cd ds = 2.0 * r * dz * r;
        out.dS11 = ds(0, 0);
        out.dS21 = ds(1, 0);
    }
    return true;
}

TSParameters TResponseNetwork::At(double frequencyMHz) const { return Solve(frequencyMHz, true, false).S; }

TSParameters TResponseNetwork::ForwardAt(double frequencyMHz) const { return Solve(frequencyMHz, false, false).S; }

TResponsePoint TResponseNetwork::PointAt(double frequencyMHz) const
{
    const TSolution solution = Solve(frequencyMHz, false, true);
    // tau = -d arg S / d omega = -Im(S' / S), in ns; undefined where S = 0.
    const auto delayOf = [](TComplex s, TComplex ds) {
        return std::abs(s) > 0 ? -(ds / s).imag() * 1e9 : std::numeric_limits<double>::quiet_NaN();
    };
    return {frequencyMHz,
            solution.S,
            MagnitudeDb(solution.S.S21),
            MagnitudeDb(solution.S.S11),
            delayOf(solution.S.S21, solution.dS21),
            delayOf(solution.S.S11, solution.dS11)};
}

std::vector<TResponsePoint> SweepResponse(const TResponseNetwork& network, double first, double last, int count)
{
    std::vector<TResponsePoint> points;
    if (count < 1)
        return points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double f = count == 1 ? first : first + (last - first) * i / (count - 1);
        points.push_back(network.PointAt(f));
    }
    return points;
}

double PassBandLevel(const TComblineData& design)
{
    return IsEqualRipple(design.ResponseType) ? static_cast<double>(design.Ripple) : 3.01;
}

TFrequencyWindow ResponseWindowRange(const TComblineData& design)
{
    const double f0 = Representable(design.CentreFreq, "centre frequency");
    const double bandwidth = Representable(design.Bandwidth, "bandwidth");
    if (!(f0 > 0))
        throw SimulationError("This design's centre frequency is not positive: there is no response to plot.");
    if (!(bandwidth > 0))
        throw SimulationError("This design's bandwidth is not positive: there is no pass band to plot.");
    // 1001 samples over 3 bandwidths must stand apart by many units in the
    // last place of f0 for the sweep, the bisections and the axis.
    if (bandwidth < 1e-9 * f0)
        throw SimulationError("This design's bandwidth is too narrow to plot.");
    const TFrequencyWindow window{std::max(0.0, f0 - 1.5 * bandwidth), f0 + 1.5 * bandwidth};
    if (!std::isfinite(window.Last))
        throw SimulationError("This design's frequencies lie beyond the range the simulation can represent.");
    return window;
}

TFrequencyWindow WideWindowRange(const TComblineData& design)
{
    const double f0 = Representable(design.CentreFreq, "centre frequency");
    const double theta0 = Representable(design.LineLength, "line length");
    if (!(f0 > 0) || !(theta0 > 0))
        throw SimulationError("This design has no wide span to plot: its centre frequency or line length is not positive.");
    const double last = 1.25 * f0 * PiDouble / theta0;
    if (!std::isfinite(last))
        throw SimulationError("This design's frequencies lie beyond the range the simulation can represent.");
    return {0.0, last};
}

namespace {

// S11 and S21 at one frequency, or the refusal of a measurement that would
// count an unsolved point as a loss.
TSParameters SolvedForward(const TResponseNetwork& network, double frequencyMHz)
{
    const TSParameters s = network.ForwardAt(frequencyMHz);
    if (!IsSolved(s)) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, frequencyMHz, std::chars_format::general, 9);
        throw SimulationError("The simulation cannot solve this network at " + std::string(text, written.ptr) +
                              " MHz (its equations are singular there), so its pass band cannot be measured.");
    }
    return s;
}

}  // namespace

TResponseFigures MeasureResponse(const TComblineData& design)
{
    const TResponseNetwork network(design);
    return MeasureResponse(design, network);
}

TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network)
{
    return MeasureResponse(design, network, PassBandLevel(design));
}

TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network, double level)
{
    TResponseFigures figures;
    figures.Level = level;
    const double f0 = network.CentreFreq();
    const auto forward = [&network](double f) { return SolvedForward(network, f); };
    const auto loss = [&forward](double f) { return InsertionLossDb(forward(f)); };
    figures.CentreLoss = loss(f0);

    TFrequencyWindow window{};
    try {
        window = ResponseWindowRange(design);
    } catch (const SimulationError&) {
        return figures;
    }
    if (!std::isfinite(figures.Level))
        return figures;
    const double bandwidth = static_cast<double>(design.Bandwidth);
    figures.LowerAttenuation = f0 - bandwidth > 0 ? loss(f0 - bandwidth) : loss(0.0);
    figures.UpperAttenuation = loss(f0 + bandwidth);

    // A grid fine enough to resolve every ripple of a 20-resonator band
    // (a thousandth of the bandwidth), then the crossings and the peaks
    // refined on the continuous response.
    const int count = 100 * network.Lines() + 1001;
    std::vector<double> frequency(count);
    std::vector<TSParameters> s(count);
    std::vector<double> grid(count);      // insertion loss, dB
    std::vector<double> mismatch(count);  // MismatchLossDb, dB
    for (int i = 0; i < count; ++i) {
        frequency[i] = window.First + (window.Last - window.First) * i / (count - 1);
        s[i] = forward(frequency[i]);
        grid[i] = InsertionLossDb(s[i]);
        mismatch[i] = MismatchLossDb(s[i]);
    }
    if (network.IsLossy())
        figures.Reference = *std::min_element(grid.begin(), grid.end());
    int low = -1;
    int high = -1;
    for (int i = 0; i < count; ++i) {
        if (mismatch[i] <= level) {
            if (low < 0)
                low = i;
            high = i;
        }
    }
    if (low <= 0 || high < 0 || high >= count - 1)
        return figures;  // no band, or one reaching beyond the window

    const auto reflected = [&forward](double f) { return MismatchLossDb(forward(f)); };
    figures.LowerEdge = Crossing(reflected, level, frequency[low - 1], frequency[low]);
    figures.UpperEdge = Crossing(reflected, level, frequency[high + 1], frequency[high]);
    figures.Centre = 0.5 * (figures.LowerEdge + figures.UpperEdge);
    figures.Width = figures.UpperEdge - figures.LowerEdge;
    figures.Found = true;

    // In-band extremes: the edges themselves and every interior peak of the
    // sampled loss, refined between its neighbouring samples; the worst
    // reflection over the same points and every in-band sample.
    const TSParameters atLower = forward(figures.LowerEdge);
    const TSParameters atUpper = forward(figures.UpperEdge);
    figures.WorstLoss = std::max(InsertionLossDb(atLower), InsertionLossDb(atUpper));
    double worstReflection = std::max(std::abs(atLower.S11), std::abs(atUpper.S11));
    double peak = -1.0;
    for (int i = low; i <= high; ++i) {
        worstReflection = std::max(worstReflection, std::abs(s[i].S11));
        const double before = i == low ? InsertionLossDb(atLower) : grid[i - 1];
        const double after = i == high ? InsertionLossDb(atUpper) : grid[i + 1];
        const double here = grid[i];
        if (!(here >= before && here >= after && (here > before || here > after)))
            continue;
        const double a = i == low ? figures.LowerEdge : frequency[i - 1];
        const double b = i == high ? figures.UpperEdge : frequency[i + 1];
        const double f = ArgMax(loss, a, b);
        const TSParameters at = forward(f);
        const double value = std::max(InsertionLossDb(at), here);
        figures.WorstLoss = std::max(figures.WorstLoss, value);
        worstReflection = std::max(worstReflection, std::abs(at.S11));
        if (f > figures.LowerEdge && f < figures.UpperEdge) {
            peak = std::max(peak, value);
            figures.HasRipplePeak = true;
        }
    }
    if (figures.HasRipplePeak)
        figures.RipplePeak = peak;
    figures.WorstReturnLoss = -MagnitudeDb(std::complex<double>(worstReflection, 0.0));
    return figures;
}
