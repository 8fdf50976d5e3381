// The tapped realisation: the tap's external Q against the closed form on a
// single resonator, the n-line network and its bars, the singly loaded
// ends of a finished design, the refusals and the practical tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ArrayModes.h"
#include "Bars.h"
#include "CapacitorTips.h"
#include "Constants.h"
#include "OpenEnd.h"
#include "DesignInputs.h"
#include "Response.h"
#include "Tapped.h"
#include "Wording.h"

namespace {

constexpr double PiD = 3.14159265358979323846;
constexpr double Degree = PiD / 180;

// One resonator of admittance y, theta0 long, resonated at f0 by its
// loading capacitor and tapped by the 50 ohm port theta_t from the short;
// the second port sits on a line of its own that couples to nothing.
TLineArray TappedResonator(double y, double theta0, double thetaT)
{
    const double f0 = 1000;
    const double omega0 = 2 * PiD * f0 * 1e6;
    TLineArray array;
    array.CentreFreq = f0;
    array.LineLength = theta0;
    array.Admittance = {y, 0, 0, 0.02};
    array.EndCap = {y / std::tan(theta0) / omega0, 0};
    array.InputLine = 0;
    array.OutputLine = 1;
    array.InputTap = thetaT / theta0;
    return array;
}

// Qe = b sin^2 theta0 / (G sin^2 theta_t), b = (Y / 2)(cot theta0 + theta0
// csc^2 theta0), G = 1 / 50 ohms.
double ClosedFormQe(double y, double theta0, double thetaT)
{
    const double s0 = std::sin(theta0);
    const double b = y / 2 * (1 / std::tan(theta0) + theta0 / (s0 * s0));
    const double st = std::sin(thetaT);
    return b * s0 * s0 / (0.02 * st * st);
}

// At f0 the lossless resonator's admittance at any point of the line is
// zero and its stored energy that of the undisturbed standing wave, whose
// voltage at the tap is sin theta_t / sin theta0 of the open end's (Foster:
// the susceptance slope is 4 W / |V|^2): the closed form is exact there, and
// the reflected delay of the port, tau = 4 Qe / omega0, gives it to the
// rounding of the simulation. 1e-9 is far above that and far below any
// error of the formula's physics. The 85 degree resonator carries the taps
// to 80 degrees.
TEST(TapFormula, ReflectedDelayOfOneTappedResonatorGivesTheClosedForm)
{
    const double y = 1 / 70.0;
    for (double degrees : {45.0, 60.0, 85.0})
        for (double tap = 10; tap <= 80 && tap < degrees; tap += 10) {
            const double theta0 = degrees * Degree;
            const double thetaT = tap * Degree;
            const TResponseNetwork network(TappedResonator(y, theta0, thetaT));
            const double tau = network.PointAt(1000).ReflectionDelayNs * 1e-9;
            const double simulated = 2 * PiD * 1000e6 * tau / 4;
            EXPECT_NEAR(simulated / ClosedFormQe(y, theta0, thetaT), 1.0, 1e-9)
                << tap << " degrees up a " << degrees << " degree resonator";
        }
}

TComblineData Design(int n, bool equalRipple, double degrees, double percent)
{
    DesignInputs in = equalRipple ? EqualRipple(n, 0.1L) : MaximallyFlat(n);
    in.bandwidth = 10 * static_cast<long double>(percent);
    in.degrees = static_cast<long double>(degrees);
    return in.Run();
}

// Every resonator's admittance to ground with the others grounded is the
// design's Y_a (70 ohms): its self capacitance and its mutual ones sum to
// eta0 Y_a / sqrt(er) (C / eps), the end resonators included, which have
// no end lines here; the mutual ones are the coupled-line design's.
TEST(TappedNetwork, EveryResonatorHasTheResonatorAdmittanceAndTheInnerCouplings)
{
    const TComblineData design = Design(5, true, 45, 10);
    const TTappedNetwork network = TappedNetwork(design);
    ASSERT_EQ(network.SelfCap.size(), 5u);
    ASSERT_EQ(network.MutualCap.size(), 4u);
    // eta0 = mu0 c with mu0 = 4 pi 1e-7 H/m and c = 299 792 458 m/s, the
    // impedance the simulation turns capacitances back with (Constants.h).
    const double total = 4e-7 * PiD * 299792458.0 * 0.0143;  // eta0 Y_a, er = 1
    for (int k = 0; k < 5; ++k) {
        double sum = network.SelfCap[k];
        if (k > 0) sum += network.MutualCap[k - 1];
        if (k < 4) sum += network.MutualCap[k];
        // Each term is eta0 times an admittance, a few roundings of a double
        // each, and the mutual ones cancel against the self capacitance's:
        // 1e-14 (about 50 units in the last place) bounds the sum's error.
        EXPECT_NEAR(sum / total, 1.0, 1e-14) << "resonator " << k + 1;
    }
    // The record's mutual capacitances come from the same inverters through
    // the design run's rounded wave impedance 376.7 ohms: 1e-4 covers it.
    for (int k = 1; k < 5; ++k)
        EXPECT_NEAR(network.MutualCap[k - 1] / static_cast<double>(design.MutualCap[k]), 1.0, 1e-4) << "gap " << k;
}

// The bars of the tapped design give, by the field solution, the
// capacitances of the network in their housing, with their own
// capacitors' paths, to the synthesis' acceptance of 0.05 %.
TEST(TapDesign, BarsMeetTheNetworkByTheFieldSolution)
{
    const TComblineData design = Design(5, true, 45, 10);
    const TTappedDesign tapped = TapDesign(design);
    ASSERT_TRUE(tapped.Housing);
    const TTappedNetwork network = TappedNetwork(design, tapped.Housing, tapped.Bars);
    ASSERT_EQ(tapped.Bars.Width.size(), 5u);
    ASSERT_EQ(tapped.Bars.Gap.size(), 4u);
    ASSERT_EQ(tapped.EndCapPf.size(), 5u);
    const std::vector<double> c = BarCapacitance(tapped.Bars);
    for (int k = 0; k < 5; ++k) {
        double self = c[k * 5 + k];
        if (k > 0) self += c[k * 5 + k - 1];
        if (k < 4) self += c[k * 5 + k + 1];
        EXPECT_NEAR(self / network.SelfCap[k], 1.0, 5e-4) << "resonator " << k + 1;
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(-c[k * 5 + k + 1] / network.MutualCap[k], 1.0, 5e-4) << "gap " << k;
}

// Each tip's own capacitance in the housing is its bar's alone: the
// capacitors screen the tips from their neighbours (CapacitorTips.h). Four
// resonators at 60 degrees, 8 % wide, their gaps a quarter of b, where a
// tip's own in the finite differences (extrapolated from 10 and 20 cells,
// converging on it from below) stands 3 to 4 % below the end extension of
// the bar alone, and 9 to 11 % below the lines' extension of the array's
// Maxwell diagonal (openEMS, the same bars rung alone and in pairs: 0.99 of
// the bar alone's): within 5 %.
TEST(TapDesign, EachTipsOwnIsItsBarsAloneInTheHousing)
{
    DesignInputs in = EqualRipple(4, 0.1L);
    in.bandwidth = 160;
    in.degrees = 60;
    const TComblineData design = in.Run();
    const TTappedDesign tapped = TapDesign(design);
    ASSERT_TRUE(tapped.Housing);
    const std::vector<double> tips = TappedTipCapacitance(design, tapped);
    const double b = tapped.Bars.GPSpacing, clearance = tapped.Housing->EndClearanceMm / b;
    const double perEpsB = VacuumPermittivity * b * 1e-3;
    for (int k = 0; k < 4; ++k) {
        const double fine = CapacitorTipsOf(tapped.Bars, k, clearance, {20, true}).Own;
        const double coarse = CapacitorTipsOf(tapped.Bars, k, clearance, {10, true}).Own;
        EXPECT_NEAR(tips[std::size_t(k * 5)] / ((2 * fine - coarse) * perEpsB), 1.0, 0.05) << "resonator " << k + 1;
    }
}

// The first design's singly loaded ends present the prototype's external
// Q, g0 g1 / w and gn gn+1 / w, to 1 % (the loop settles to 1e-6; the
// three-point delay peak is far finer than 1 %).
TEST(MatchedTapDesign, SinglyLoadedEndsPresentThePrototypesExternalQ)
{
    struct TCase {
        int n;
        bool equalRipple;
        double degrees;
        double percent;
    };
    for (const TCase c : {TCase{2, true, 45, 5}, TCase{3, true, 60, 10}, TCase{4, true, 30, 10},
                          TCase{5, false, 45, 10}, TCase{8, false, 60, 5}}) {
        const TComblineData design = Design(c.n, c.equalRipple, c.degrees, c.percent);
        const TTappedDesign tapped = MatchedTapDesign(design);
        const double w = static_cast<double>(design.FracBandwidth);
        const double qIn = static_cast<double>(design.G[0] * design.G[1]) / w;
        const double qOut = static_cast<double>(design.G[c.n] * design.G[c.n + 1]) / w;
        EXPECT_NEAR(SimulatedExternalQ(design, tapped, true) / qIn, 1.0, 0.01) << "n = " << c.n;
        EXPECT_NEAR(SimulatedExternalQ(design, tapped, false) / qOut, 1.0, 0.01) << "n = " << c.n;
        EXPECT_GT(tapped.TapInMm, 0);
        EXPECT_LT(tapped.TapInMm, static_cast<double>(design.LineLengthMm));
        // and say that they settled, with the misses they settled to
        EXPECT_TRUE(tapped.Settling.EndsSettled()) << "n = " << c.n;
        EXPECT_LE(std::fabs(tapped.Settling.Input.ExternalQError.Value), 1e-6) << "n = " << c.n;
        EXPECT_LE(std::fabs(tapped.Settling.Output.PeakShift.Value), 1e-7) << "n = " << c.n;
    }
}

// An end whose reflected delay has no peak near f0 cannot be tuned by it:
// the design says its end did not settle instead of passing the first
// guess off as tuned. A 20-resonator maximally flat design at 60 degrees
// and 10 % is one: the three samples of an end's delay around f0 do not
// bend down to a peak, or not near enough to tune by. The bare TEM bars,
// out of any housing: in the default one this design has no bars at all.
TEST(MatchedTapDesign, AnEndWithoutAPeakIsNotSettled)
{
    const TTappedDesign tapped = MatchedTapDesign(Design(20, false, 60, 10), std::nullopt);
    EXPECT_FALSE(tapped.Settling.EndsSettled());
    EXPECT_FALSE(tapped.Settling.Settled());
    // An unsettled peak is either none (NaN) or one beyond 1e-7 of f0.
    for (const TEndSettling& end : {tapped.Settling.Input, tapped.Settling.Output})
        if (!end.PeakShift.Settled) {
            EXPECT_TRUE(std::isnan(end.PeakShift.Value) || std::fabs(end.PeakShift.Value) > 1e-7);
        }
}

// The simulation's network of a tapped design: n lines, the ports on the
// end resonators at their taps, every resonator loaded.
TEST(TappedArray, PortsSitAtTheTapsOfTheEndResonators)
{
    const TComblineData design = Design(4, true, 45, 5);
    const TTappedDesign tapped = TapDesign(design);
    const TLineArray array = TappedArray(design, tapped);
    const double length = static_cast<double>(design.LineLengthMm);
    ASSERT_EQ(array.Lines(), 4);
    EXPECT_EQ(array.InputLine, 0);
    EXPECT_EQ(array.OutputLine, 3);
    EXPECT_DOUBLE_EQ(array.InputTap, tapped.TapInMm / length);
    EXPECT_DOUBLE_EQ(array.OutputTap, tapped.TapOutMm / length);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(array.EndCap[k], tapped.EndCapPf[k] * 1e-12);
    EXPECT_EQ(array.Admittance, AdmittanceOfCapacitance(BarCapacitance(tapped.Bars), 1.0));

    TTappedDesign wrong = tapped;
    wrong.EndCapPf.pop_back();
    EXPECT_THROW(TappedArray(design, wrong), SimulationError);
}

// A wide, long-line design that the match on the singly loaded ends leaves
// low (the taps' loading grows with frequency as sin^2 of the tap's angle
// over sin^2 theta0, which a match at f0 cannot see): the refinement brings
// it onto the band, centre within 0.1 % of f0 (a tenth of the table's bound:
// it aims at 0.2 % and lands far inside) and width within 2 % (its aim).
TEST(TapDesign, RefinementBringsAWideDesignOntoItsBand)
{
    const TComblineData design = Design(3, true, 60, 10);
    const TResponseFigures matched =
        MeasureResponse(design, TResponseNetwork(TappedArray(design, MatchedTapDesign(design))));
    ASSERT_TRUE(matched.Found);
    EXPECT_GT(std::fabs(matched.Centre - 1000.0), 5.0) << "the refinement is not exercised here";
    const TResponseFigures refined =
        MeasureResponse(design, TResponseNetwork(TappedArray(design, TapDesign(design))));
    ASSERT_TRUE(refined.Found);
    EXPECT_NEAR(refined.Centre, 1000.0, 1.0);
    EXPECT_NEAR(refined.Width, 100.0, 2.0);
    EXPECT_LT(refined.WorstLoss, matched.WorstLoss);
}

// The refinement aims past its targets at the band asked, which is where a
// builder reads the return loss: three resonators 0.1 dB in ripple return
// -10 log10(1 - 10^(-0.01)) = 16.43 dB over it. Where the ends can set the
// band on its edges and its ripple (RefineAim: a thousandth of the
// bandwidth at each edge, T3(1.002) = 1.018, and a thousandth of a dB), it
// keeps 16.2 dB. Wide bands on short lines, whose couplings drift across
// the band from their match at f0 beyond what the ends can set, are held
// within 1 dB of it (a 0.11 dB ripple); the targets alone left them 3 to 8
// dB short.
TEST(TapDesign, ThreeResonatorsReturnTheRipplesLossOverTheBandAsked)
{
    const struct {
        double degrees, percent, leastDb;
    } cases[] = {{45, 3, 16.2}, {60, 8, 16.2}, {30, 5, 15.43}, {30, 10, 15.43}};
    for (const auto& c : cases) {
        const TComblineData design = Design(3, true, c.degrees, c.percent);
        const TResponseNetwork network(TappedArray(design, TapDesign(design)));
        const double half = 5 * c.percent;
        double worst = 1e9;
        for (int i = 0; i <= 400; ++i)
            worst = std::min(worst, ReturnLossDb(network.ForwardAt(1000 - half + 2 * half * i / 400)));
        EXPECT_GE(worst, c.leastDb) << c.degrees << " degrees, " << c.percent << " %";
    }
}

void ExpectRefusal(const TComblineData& design, const std::string& words)
{
    try {
        TapDesign(design);
        ADD_FAILURE() << "no refusal";
    } catch (const TappedDesignError& e) {
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
}

TEST(TapDesign, RefusesWithAPlainReason)
{
    // One resonator: both ports would tap the same bar.
    ExpectRefusal(Design(1, true, 45, 10), "single resonator");
    // Six maximally flat resonators over 38 %: the ends ask for an external
    // Q below the slope parameter over Y_A, the port's loading at the open end.
    DesignInputs wide = MaximallyFlat(6);
    wide.degrees = 30;
    wide.bandwidth = 380;
    ExpectRefusal(wide.Run(), "input resonator cannot be tapped");
    // Two resonators of 80 degrees over 30 %: a bar narrower than the
    // synthesis can resolve.
    DesignInputs narrowBar = MaximallyFlat(2);
    narrowBar.degrees = 80;
    narrowBar.bandwidth = 300;
    ExpectRefusal(narrowBar.Run(), "No tapped bars exist");
}

TEST(PracticalTap, WithinThreePerCentOfEitherEndIsImpractical)
{
    EXPECT_FALSE(IsPracticalTap(0.0));
    EXPECT_FALSE(IsPracticalTap(0.029));
    EXPECT_TRUE(IsPracticalTap(0.03));
    EXPECT_TRUE(IsPracticalTap(0.5));
    EXPECT_TRUE(IsPracticalTap(0.969));
    EXPECT_FALSE(IsPracticalTap(0.971));
    EXPECT_FALSE(IsPracticalTap(1.0));
}

// The bars' limits, at a spacing of 100 mm where 1 % and 2 % of b are whole
// millimetres; and the figures messages give them, written from the constants.
TEST(PracticalLimits, GapsFromOnePerCentAndWidthsFromTwoPerCentOfB)
{
    EXPECT_TRUE(IsPracticalGap(1.0, 100));
    EXPECT_FALSE(IsPracticalGap(0.999, 100));
    EXPECT_TRUE(IsPracticalWidth(2.0, 100));
    EXPECT_FALSE(IsPracticalWidth(1.999, 100));
    EXPECT_EQ(PercentOfB(PracticalGap), "1 % of b");
    EXPECT_EQ(PercentOfB(PracticalWidth), "2 % of b");
    EXPECT_EQ(Percent(PracticalTapMargin), "3 %");
}

}  // namespace

// The tip-to-tip capacitance of two resonators in their housing weakens
// their coupling; the bars of the housed network make it up. Two shorted
// lines of Maxwell matrix Y (self Ys, mutual Ym) loaded at their tips by C
// each and coupled there by Ct resonate in their even mode where
// Ys cot(theta) = omega (C - Ct) and in their odd one where
// (Ys + 2 Ym) cot(theta) = omega (C + Ct), theta = theta0 f / f0; the modes'
// split is the coupling the prototype asks. With C tuning each resonator
// alone to f0 and Ct = eps0 dl Cm (OpenEnd.h), the tips alone narrow the
// split by the tip's share theta0 tan(theta0) dl / l of the coupling (to a
// tenth of itself), and the housed network's split is the bare network's
// without tips to 1 % (the correction is exact at f0; the modes of this 10 %
// design stand 5 % of f0 from it, where the tip's coupling has grown as f
// and the line's as cot theta: a miss of the order of 5 % of the tip's
// share of 3 to 8 %).
TEST(TappedNetwork, HousedBarsKeepTheCouplingWithTheirTips)
{
    for (double degrees : {30.0, 45.0, 60.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        const TComblineData design = Design(2, true, degrees, 10);
        const double b = static_cast<double>(design.GPSpacing);
        const double theta0 = static_cast<double>(design.LineLength);
        const double omega0 = 2 * PiD * static_cast<double>(design.CentreFreq) * 1e6;
        const double perCap = 1 / FreeSpaceImpedance;  // Y per C / eps in air
        const double eps0 = 1 / (VacuumPermeability * SpeedOfLight * SpeedOfLight);
        const double dl = EndExtension(b, b) * b * 1e-3;
        const auto split = [&](const TTappedNetwork& network, bool tips) {
            const double ys = network.SelfCap[0] * perCap, ym = network.MutualCap[0] * perCap;
            const double c = (ys + ym) / std::tan(theta0) / omega0;
            const double ct = tips ? eps0 * dl * network.MutualCap[0] : 0.0;
            // f / f0 where y cot(theta0 f / f0) = omega0 (f / f0) load, by bisection on (0.5, 1.5).
            const auto resonance = [&](double y, double load) {
                double lo = 0.5, hi = 1.5;
                for (int i = 0; i < 200; ++i) {
                    const double mid = (lo + hi) / 2;
                    (y / std::tan(theta0 * mid) - omega0 * mid * load > 0 ? lo : hi) = mid;
                }
                return lo;
            };
            return resonance(ys, c - ct) - resonance(ys + 2 * ym, c + ct);
        };
        const double bare = split(TappedNetwork(design), false);
        const double housed = split(TappedNetwork(design, DefaultHousing(b)), true);
        const double uncorrected = split(TappedNetwork(design), true);
        const double share = theta0 * std::tan(theta0) * dl / (static_cast<double>(design.LineLengthMm) * 1e-3);
        EXPECT_NEAR((1 - uncorrected / bare) / share, 1.0, 0.1);
        EXPECT_NEAR(housed / bare, 1.0, 1e-2);
    }
}

// The bars in their box keep the prototype's couplings against their tips
// and their capacitors' current paths, whose self inductance raises each
// resonator's susceptance slope and whose mutual inductance couples
// neighbouring tips (TappedNetwork with the bars). Their array, every
// resonator tuned alone to f0 and no port, rings at the modes of the bare
// TEM network the prototype asks for (TappedNetwork without a housing,
// each resonator loaded by Y_a cot(theta0) / omega0): the modes of three
// resonators 5 % wide stand at f0 and about 3 % either side, their spread
// the couplings'. The paths' mutual inductance alone narrows it by 1.5 to
// 15 % (taken out of the tuned array, the spread widens by 1.5, 4.6 and
// 17.7 % at 60, 45 and 30 degrees). The compensation is exact at f0; at
// the outer modes the paths' and tips' couplings have moved as omega^3
// and omega against the lines' cot theta, which leaves the spread within
// 0.11 % and moves both outer modes down by up to 0.104 % (at 30 degrees,
// in proportion to the paths' share): 0.5 % bounds the spread's miss,
// 0.15 % each mode's.
TEST(TappedDesign, BarsInTheirBoxRingAtTheBareNetworksModes)
{
    for (const auto& [degrees, b] : {std::pair{30.0, 20.0L}, std::pair{45.0, 10.0L}, std::pair{60.0, 6.0L}}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees, b " << static_cast<double>(b) << " mm");
        DesignInputs in = EqualRipple(3, 0.1L);
        in.bandwidth = 50;
        in.degrees = static_cast<long double>(degrees);
        in.b = b;
        const TComblineData design = in.Run();
        const double theta0 = static_cast<double>(design.LineLength);
        const double omega0 = 2 * PiD * static_cast<double>(design.CentreFreq) * 1e6;

        const TTappedNetwork bare = TappedNetwork(design);
        std::vector<double> maxwell(9, 0.0);
        for (int k = 0; k < 3; ++k) {
            maxwell[k * 4] = bare.SelfCap[k] + (k > 0 ? bare.MutualCap[k - 1] : 0) + (k < 2 ? bare.MutualCap[k] : 0);
            if (k < 2) maxwell[k * 3 + k + 1] = maxwell[(k + 1) * 3 + k] = -bare.MutualCap[k];
        }
        TLineArray asked;
        asked.CentreFreq = static_cast<double>(design.CentreFreq);
        asked.LineLength = theta0;
        asked.Admittance = AdmittanceOfCapacitance(maxwell, 1.0);
        for (int k = 0; k < 3; ++k) asked.EndCap.push_back(asked.Admittance[k * 4] / std::tan(theta0) / omega0);

        TTappedDesign tuned = MatchedTapDesign(design);
        const TLineArray fitted = TappedArray(design, tuned);
        ASSERT_EQ(fitted.CapacitorPath.size(), 9u);
        for (int k = 0; k < 3; ++k)
            tuned.EndCapPf[k] = fitted.Admittance[k * 4] / std::tan(theta0) / omega0 * 1e12;
        const std::vector<double> expected = ModesOf(asked);
        const std::vector<double> rung = ModesOf(TappedArray(design, tuned));
        ASSERT_EQ(rung.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rung[k] / expected[k], 1.0, 1.5e-3) << "mode " << k;
        EXPECT_NEAR((rung[2] - rung[0]) / (expected[2] - expected[0]), 1.0, 5e-3);
    }
}

// A feed pin is refused where its side would stand nearer the short-circuit
// wall than its diameter, the feed's model no longer the pin (measured in
// openEMS), with the thinner pin that may build it: two thirds of the tap's
// height, for a pin that thin, at that tap or above, clears the wall by its
// diameter (the tap rises as the pin thins: the thinner pin's inductance
// asks for more of the line's voltage). Three resonators at 6 GHz in a 4 mm
// housing: 0.5 % wide, tapped about 0.4 mm up, within the default pin's
// 0.635 mm radius; 2 % wide, tapped 0.81 mm up, 0.18 mm clear. Each builds
// with the pin it is told of, clear by its diameter.
TEST(TappedDesign, FeedPinsStandClearOfTheShortCircuitWallByTheirDiameter)
{
    struct TCase {
        double bandwidth;
        const char* where;  // what the default pin would do there
    };
    for (const TCase& c : {TCase{30, "would cut into the wall"}, TCase{120, "leaves 0.18 mm between its side"}}) {
        DesignInputs in;
        in.f0 = 6000;
        in.bandwidth = c.bandwidth;
        in.b = 4;
        const TComblineData design = in.Run();
        THousing thin = DefaultHousing(4);
        try {
            TapDesign(design, DefaultHousing(4));
            ADD_FAILURE() << c.bandwidth << " MHz: built, its pins against the wall";
            continue;
        } catch (const TappedDesignError& refused) {
            const std::string text = refused.what();
            EXPECT_NE(text.find(c.where), std::string::npos) << text;
            EXPECT_NE(text.find("a pin 1.27 mm across"), std::string::npos) << text;
            const std::size_t at = text.find("tap's height, ");
            ASSERT_NE(at, std::string::npos) << text;
            thin.PinDiameterMm = std::stod(text.substr(at + 14));
        }
        const TTappedDesign tapped = TapDesign(design, thin);
        EXPECT_GE(std::min(tapped.TapInMm, tapped.TapOutMm), 1.5 * thin.PinDiameterMm) << c.bandwidth << " MHz";
    }
}
