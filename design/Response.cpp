#include "Response.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "Design.h"

namespace {

// The (n + 2)-port is at most 22 x 22: no heap allocation per frequency.
using TComplexMatrix =
    Eigen::Matrix<std::complex<double>, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, ArraySize, ArraySize>;
using TComplexVector = Eigen::Matrix<std::complex<double>, Eigen::Dynamic, 1, Eigen::ColMajor, ArraySize, 1>;

constexpr double Pi = 3.14159265358979323846;
constexpr double FreeSpaceImpedance = 376.7;  // ohms, the value the design run uses

double Finite(long double value, const char* field)
{
    const double result = static_cast<double>(value);
    if (!std::isfinite(result))
        throw std::invalid_argument(std::string("The design's ") + field + " is not a finite number");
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

}  // namespace

double MagnitudeDb(std::complex<double> s)
{
    const double magnitude = std::abs(s);
    if (!(magnitude > 0))
        return MinimumDb;
    return std::max(MinimumDb, 20.0 * std::log10(magnitude));
}

double InsertionLossDb(const TSParameters& s) { return -MagnitudeDb(s.S21); }
double ReturnLossDb(const TSParameters& s) { return -MagnitudeDb(s.S11); }

TResponseNetwork::TResponseNetwork(const TComblineData& design)
{
    n_ = design.NumElements;
    if (n_ < 1 || n_ > MaxElements)
        throw std::invalid_argument("Number of Elements must be between 1 and 20");
    lines_ = n_ + 2;
    f0_ = Finite(design.CentreFreq, "CentreFreq");
    if (f0_ == 0)
        throw std::invalid_argument("The design's CentreFreq is zero");
    theta0_ = Finite(design.LineLength, "LineLength");
    endCap_ = Finite(design.EndCap, "EndCap") * 1e-12;
    ya_ = static_cast<double>(TerminalAdmittance);
    const double dielectric = Finite(design.Dielectric, "Dielectric");
    if (!(dielectric > 0))
        throw std::invalid_argument("The design's Dielectric is not positive");
    const double scale = std::sqrt(dielectric) / FreeSpaceImpedance;

    // Maxwell capacitance matrix of the array: tridiagonal, each line coupled
    // to its neighbours only.
    diag_.assign(lines_, 0.0);
    off_.assign(lines_ - 1, 0.0);
    for (int k = 0; k < lines_; ++k) {
        double c = Finite(design.SelfCap[k], "SelfCap");
        if (k > 0)
            c += Finite(design.MutualCap[k - 1], "MutualCap");
        if (k < lines_ - 1)
            c += Finite(design.MutualCap[k], "MutualCap");
        diag_[k] = scale * c;
    }
    for (int k = 0; k < lines_ - 1; ++k)
        off_[k] = -scale * Finite(design.MutualCap[k], "MutualCap");
}

std::vector<double> TResponseNetwork::CharacteristicAdmittance() const
{
    std::vector<double> y(static_cast<std::size_t>(lines_) * lines_, 0.0);
    for (int k = 0; k < lines_; ++k) {
        y[k * lines_ + k] = diag_[k];
        if (k + 1 < lines_) {
            y[k * lines_ + k + 1] = off_[k];
            y[(k + 1) * lines_ + k] = off_[k];
        }
    }
    return y;
}

TSParameters TResponseNetwork::At(double frequencyMHz) const
{
    const double theta = theta0_ * (frequencyMHz / f0_);
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    if (s == 0)
        return {std::complex<double>(-1.0, 0.0), std::complex<double>(0.0, 0.0)};

    // Nodal equations at the open ends, (Y_lines + Y_caps + Y_ports) V = I,
    // with a source of EMF 2 and internal admittance Y_A at port 1 (incident
    // wave 1). Multiplied through by sin(theta) / Y_A, so that the short at
    // theta = k pi is a limit the matrix reaches smoothly:
    //   A = -j cos(theta) Y0 / Y_A + j sin(theta) B / Y_A (resonators)
    //       + sin(theta) (ports),   b = 2 sin(theta) e_0.
    // Then S11 = V_0 - 1 and S21 = V_n+1.
    const std::complex<double> j(0.0, 1.0);
    const double omegaC = 2.0 * Pi * frequencyMHz * 1e6 * endCap_ / ya_;
    TComplexMatrix a = TComplexMatrix::Zero(lines_, lines_);
    for (int k = 0; k < lines_; ++k) {
        a(k, k) = -j * (c * diag_[k] / ya_);
        if (k == 0 || k == lines_ - 1)
            a(k, k) += s;
        else
            a(k, k) += j * (s * omegaC);
        if (k + 1 < lines_) {
            a(k, k + 1) = -j * (c * off_[k] / ya_);
            a(k + 1, k) = a(k, k + 1);
        }
    }
    TComplexVector b = TComplexVector::Zero(lines_);
    b(0) = 2.0 * s;

    TComplexVector v = a.partialPivLu().solve(b);
    if (!v.allFinite())
        v = a.fullPivLu().solve(b);
    return {v(0) - 1.0, v(lines_ - 1)};
}

std::vector<TResponsePoint> SweepResponse(const TResponseNetwork& network, double first, double last, int count)
{
    std::vector<TResponsePoint> points;
    if (count < 1)
        return points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double f = count == 1 ? first : first + (last - first) * i / (count - 1);
        const TSParameters s = network.At(f);
        points.push_back({f, s, MagnitudeDb(s.S21), MagnitudeDb(s.S11)});
    }
    return points;
}

double PassBandLevel(const TComblineData& design)
{
    return design.ResponseType == "Tchebyscheff" ? static_cast<double>(design.Ripple) : 3.01;
}

TFrequencyWindow ResponseWindowRange(const TComblineData& design)
{
    const double f0 = static_cast<double>(design.CentreFreq);
    const double bandwidth = static_cast<double>(design.Bandwidth);
    return {std::max(0.0, f0 - 1.5 * bandwidth), f0 + 1.5 * bandwidth};
}

TResponseFigures MeasureResponse(const TComblineData& design)
{
    const TResponseNetwork network(design);
    return MeasureResponse(design, network);
}

TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network)
{
    TResponseFigures figures;
    figures.Level = PassBandLevel(design);
    const double f0 = static_cast<double>(design.CentreFreq);
    const double bandwidth = static_cast<double>(design.Bandwidth);
    figures.CentreLoss = InsertionLossDb(network.At(f0));
    if (!(f0 > 0) || !(bandwidth > 0) || !std::isfinite(figures.Level))
        return figures;

    const auto loss = [&network](double f) { return InsertionLossDb(network.At(f)); };

    // A grid fine enough to resolve every ripple of a 20-resonator band
    // (a thousandth of the bandwidth), then the crossings and the peaks
    // refined on the continuous response.
    const TFrequencyWindow window = ResponseWindowRange(design);
    const int count = 100 * network.Resonators() + 1001;
    const std::vector<TResponsePoint> grid = SweepResponse(network, window.First, window.Last, count);
    const double level = figures.Level;
    int low = -1;
    int high = -1;
    for (int i = 0; i < count; ++i) {
        if (-grid[i].S21dB <= level) {
            if (low < 0)
                low = i;
            high = i;
        }
    }
    if (low <= 0 || high < 0 || high >= count - 1)
        return figures;  // no band, or one reaching beyond the window

    figures.LowerEdge = Crossing(loss, level, grid[low - 1].Frequency, grid[low].Frequency);
    figures.UpperEdge = Crossing(loss, level, grid[high + 1].Frequency, grid[high].Frequency);
    figures.Centre = 0.5 * (figures.LowerEdge + figures.UpperEdge);
    figures.Width = figures.UpperEdge - figures.LowerEdge;
    figures.Found = true;

    // In-band extremes: the edges themselves and every interior peak of the
    // sampled loss, refined between its neighbouring samples. The network
    // is lossless, so the loss peaks are the reflection peaks too.
    const TSParameters atLower = network.At(figures.LowerEdge);
    const TSParameters atUpper = network.At(figures.UpperEdge);
    figures.WorstLoss = std::max(InsertionLossDb(atLower), InsertionLossDb(atUpper));
    double worstReflection = std::max(std::abs(atLower.S11), std::abs(atUpper.S11));
    double peak = -1.0;
    for (int i = low; i <= high; ++i) {
        const double before = i == low ? InsertionLossDb(atLower) : -grid[i - 1].S21dB;
        const double after = i == high ? InsertionLossDb(atUpper) : -grid[i + 1].S21dB;
        const double here = -grid[i].S21dB;
        if (!(here >= before && here >= after && (here > before || here > after)))
            continue;
        const double a = i == low ? figures.LowerEdge : grid[i - 1].Frequency;
        const double b = i == high ? figures.UpperEdge : grid[i + 1].Frequency;
        const double f = ArgMax(loss, a, b);
        const TSParameters s = network.At(f);
        const double value = std::max(InsertionLossDb(s), here);
        figures.WorstLoss = std::max(figures.WorstLoss, value);
        worstReflection = std::max({worstReflection, std::abs(s.S11), std::abs(grid[i].S.S11)});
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
