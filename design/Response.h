// The frequency response of a designed comb-line filter, simulated from the
// coupled-line network that the design run wrote into the record.
//
// The n + 2 lines form a homogeneous multiconductor TEM array. Its
// per-unit-length capacitance matrix is the Maxwell matrix of the record's
// normalised capacitances (diagonal: SelfCap[k] + MutualCap[k-1] +
// MutualCap[k]; off-diagonal: -MutualCap[k]), its characteristic admittance
// matrix is sqrt(er) / 376.7 times that matrix (a normalised capacitance of
// E corresponds to Y_A). Every line is short-circuited at its far end, so at
// the electrical length theta = theta0 * f / f0 the admittance matrix at
// the open ends is -j cot(theta) times the characteristic one. Each
// resonator carries j 2 pi f EndCap at its open end; lines 0 and n + 1 are
// the ports, terminated in 1 / Y_A (50 ohms). The (n + 2)-port is solved
// with Eigen in double precision; the network is lossless (no Q).
//
// Qt-free. Frequencies are in MHz, losses in dB.
#pragma once

#include <complex>
#include <vector>

#include "ComblineData.h"

struct TSParameters {
    std::complex<double> S11;
    std::complex<double> S21;
};

// 20 log10 |s|, floored at MinimumDb so that a zero stays finite.
inline constexpr double MinimumDb = -300.0;
double MagnitudeDb(std::complex<double> s);

// The network of one design, taken out of a record whose run has ended.
// It keeps a copy of what it needs, so the record may change afterwards.
class TResponseNetwork {
public:
    // Throws std::invalid_argument when the record cannot describe a
    // network: NumElements outside 1..20, a CentreFreq of zero, or a
    // non-finite value among the fields read.
    explicit TResponseNetwork(const TComblineData& design);

    // The scattering parameters at one frequency (MHz). Where theta is a
    // multiple of pi (f = 0 included) every shorted line is a short at its
    // open end too, so the ports see a short: S11 = -1, S21 = 0.
    TSParameters At(double frequencyMHz) const;

    int Resonators() const { return n_; }
    double CentreFreq() const { return f0_; }

    // The characteristic admittance matrix (siemens), row-major, (n+2)^2.
    std::vector<double> CharacteristicAdmittance() const;

private:
    int n_;            // resonators
    int lines_;        // n + 2
    double f0_;        // MHz
    double theta0_;    // radians at f0
    double endCap_;    // farads
    double ya_;        // terminal admittance Y_A, siemens
    std::vector<double> diag_;  // characteristic admittance matrix, diagonal
    std::vector<double> off_;   // and its off-diagonal (k, k+1), negative
};

struct TResponsePoint {
    double Frequency;   // MHz
    TSParameters S;
    double S21dB;       // MagnitudeDb(S21)
    double S11dB;       // MagnitudeDb(S11)
};

// count frequencies evenly from first to last (both included; count >= 2,
// or a single point at first).
std::vector<TResponsePoint> SweepResponse(const TResponseNetwork& network, double first, double last, int count);

// The insertion-loss level at which the pass band is measured: the
// requested ripple for an equal-ripple design ("Tchebyscheff"), 3.01 dB
// for a maximally flat one.
double PassBandLevel(const TComblineData& design);

// The window the response is plotted and measured over: f0 +- 1.5 x the
// requested bandwidth, the lower end clipped at 0 MHz.
struct TFrequencyWindow {
    double First;
    double Last;
};
TFrequencyWindow ResponseWindowRange(const TComblineData& design);

// Measured figures of the simulated response. The pass band is the range
// between the outermost crossings of the level inside the window: the
// lower edge is where the insertion loss, coming up from the window's
// lower end, first falls to the level, the upper edge likewise from the
// upper end. In-band means between the edges, both included.
struct TResponseFigures {
    double Level = 0;          // dB, PassBandLevel
    bool Found = false;        // both edges lie inside the window
    double LowerEdge = 0;      // MHz
    double UpperEdge = 0;      // MHz
    double Centre = 0;         // MHz, (LowerEdge + UpperEdge) / 2
    double Width = 0;          // MHz, UpperEdge - LowerEdge
    double WorstLoss = 0;      // dB, largest in-band insertion loss (at least Level)
    double WorstReturnLoss = 0;// dB, smallest in-band return loss
    double RipplePeak = 0;     // dB, largest insertion loss at a peak strictly inside the band
    bool HasRipplePeak = false;// false when the loss has no interior peak (maximally flat)
    double CentreLoss = 0;     // dB, insertion loss at f0 (valid even when !Found)
};

// Insertion loss -20 log10 |S21| and return loss -20 log10 |S11|, in dB.
double InsertionLossDb(const TSParameters& s);
double ReturnLossDb(const TSParameters& s);

// Throws as TResponseNetwork does. A design whose CentreFreq or Bandwidth
// is not positive has no window: Found stays false.
TResponseFigures MeasureResponse(const TComblineData& design);
TResponseFigures MeasureResponse(const TComblineData& design, const TResponseNetwork& network);
