// The openEMS model the program exports: the box it describes, the script
// Debian's openEMS runs, and the 3-D result held against the program's own
// prediction of the same realisation.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "ArrayModes.h"
#include "Bars.h"
#include "BoxModel.h"
#include "CapacitorPath.h"
#include "Constants.h"
#include "DesignInputs.h"
#include "Feed.h"
#include "OpenEmsScript.h"
#include "OpenEnd.h"
#include "Resonator.h"
#include "Response.h"
#include "TipField.h"
#include "Touchstone.h"

namespace {

// The small designs of the 3-D check: n = 3, 0.1 dB ripple, f0 2 GHz, 45
// degree lines, b = 10 mm, air, 60 MHz wide.
TComblineData SmallDesign()
{
    DesignInputs in;
    in.f0 = 2000.0L;
    in.bandwidth = 60.0L;
    return in.Run();
}

const std::vector<std::string> Comments = {"openEMS check of a 3-resonator design"};

// The script of a realisation, written to `stem`.py in the test's folder.
std::string WriteScript(const TComblineData& design, TBoxRealisation realisation, const std::string& stem,
                        const std::optional<THousing>& housing = std::nullopt)
{
    const TDesignBuild build(design, housing ? *housing : DefaultHousing(static_cast<double>(design.GPSpacing)));
    const std::string path = stem + ".py";
    std::ofstream(path) << OpenEmsScriptText(BoxModelOf(build, realisation), PredictBox(build, realisation), Comments);
    return path;
}

int RunQuietly(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

// Runs a check, its output kept in `stem`.log, and reads what it wrote to
// `stem`.json; empty when it wrote nothing readable.
QJsonObject RunCheck(const std::string& command, const std::string& stem)
{
    EXPECT_EQ(std::system((command + " > " + stem + ".log 2>&1").c_str()), 0) << "see " << stem << ".log";
    QFile file(QString::fromStdString(stem + ".json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The right edge of the last line, from the widths and gaps in turn.
double SpanOf(const TBarSection& bars)
{
    double span = 0;
    for (double width : bars.Width)
        span += width;
    for (double gap : bars.Gap)
        span += gap;
    return span;
}

}  // namespace

// The box of each realisation carries its bars in order, their capacitors
// to fit and its feeds; the housing stands b beyond the open ends and 2b
// beside the outer lines. A capacitor to fit is the resonating capacitance
// less the tip's fringe, about (b / pi) ln 2 = 2.2 mm of a line of C / eps
// 4 to 7, 0.08 to 0.14 pF here, and less what its current path takes up at
// 2 GHz, omega0^2 L C^2 with L 0.1 to 0.15 nH (CapacitorPath.h, bars about
// 0.9 b wide in a 10 mm housing): 0.015 to 0.025 pF; 0.095 to 0.165 pF.
TEST(OpenEmsScript, BoxHoldsTheRealisationsBarsCapacitorsAndFeeds)
{
    const TComblineData design = SmallDesign();
    const TDesignBuild build(design);
    const double b = 10, length = static_cast<double>(design.LineLengthMm);

    const TBoxModel coupled = BoxModelOf(build, TBoxRealisation::CoupledLines);
    const TBarSection& bars = build.FieldSolvedBars();
    ASSERT_EQ(coupled.Lines.size(), 5u);
    for (int k = 1; k <= 3; ++k) {
        const double beyond = ExactEndCapPf(design) - coupled.Lines[std::size_t(k)].CapacitorPf;
        EXPECT_GT(beyond, 0.095) << "resonator " << k;
        EXPECT_LT(beyond, 0.165) << "resonator " << k;
    }
    // The input and output lines carry a capacitor below the resonators',
    // the same on both (their tips' fringe from a field solution that is
    // mirror-symmetric to about 1e-12 relative; 1e-9 pF is far below the
    // 0.001 pF the cut list gives).
    EXPECT_GT(coupled.Lines.front().CapacitorPf, 0);
    EXPECT_LT(coupled.Lines.front().CapacitorPf, ExactEndCapPf(design));
    EXPECT_NEAR(coupled.Lines.back().CapacitorPf, coupled.Lines.front().CapacitorPf, 1e-9);
    EXPECT_EQ(coupled.In.Line, 0);
    EXPECT_EQ(coupled.Out.Line, 4);
    // The pins' axes one radius inside the open ends.
    EXPECT_EQ(coupled.In.HeightMm, length - 1.27 / 2);
    EXPECT_EQ(coupled.Out.HeightMm, length - 1.27 / 2);
    // Summed in another order than the box's: a few units in the last place.
    EXPECT_NEAR(coupled.Lines.back().LeftEdgeMm + coupled.Lines.back().WidthMm, SpanOf(bars), 1e-12);
    EXPECT_NEAR(coupled.InnerWidthMm(), SpanOf(bars) + 4 * b, 1e-12);
    EXPECT_EQ(coupled.InnerLengthMm(), length + b);
    EXPECT_EQ(coupled.GPSpacingMm, b);
    EXPECT_EQ(coupled.PinDiameterMm, 1.27);

    const TBoxModel tapped = BoxModelOf(build, TBoxRealisation::Tapped);
    const TTappedDesign& taps = build.TappedDesign();
    ASSERT_EQ(tapped.Lines.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const double beyond = taps.EndCapPf[k] - tapped.Lines[k].CapacitorPf;
        EXPECT_GT(beyond, 0.095) << "resonator " << k + 1;
        EXPECT_LT(beyond, 0.165) << "resonator " << k + 1;
    }
    EXPECT_EQ(tapped.In.Line, 0);
    EXPECT_EQ(tapped.Out.Line, 2);
    EXPECT_EQ(tapped.In.HeightMm, taps.TapInMm);
    EXPECT_EQ(tapped.Out.HeightMm, taps.TapOutMm);
    EXPECT_NEAR(tapped.InnerWidthMm(), SpanOf(taps.Bars) + 4 * b, 1e-12);
}

// The script is Python that Debian's python3-openems imports: --help runs
// every import, the np.float alias before openEMS's, and exits.
TEST(OpenEmsScript, ScriptImportsDebiansOpenEms)
{
    const TComblineData design = SmallDesign();
    for (TBoxRealisation realisation : {TBoxRealisation::CoupledLines, TBoxRealisation::Tapped}) {
        const std::string path = WriteScript(design, realisation, "imports");
        EXPECT_EQ(RunQuietly(std::string(COMBLINE_PYTHON) + " " + path + " --help"), 0)
            << path << " does not run: is python3-openems installed (scripts/install-deps)?";
    }
}

// The script's feed pin, in a square box of side 4d shorted b/2 above the
// port, has the inductance of a round pin in a square coax (pin_check.py)
// within 3 %: the closed form holds to 0.1 %, the pin with the port's gap
// of b / 10 under it comes out 1.9 % over on the coarse mesh (with a gap of
// one cell, 1.4 %), and a pin drawn at its true radius, a stepped cylinder,
// 5.3 % over.
TEST(OpenEmsPin, FeedPinHasTheClosedFormsInductance)
{
    const std::string path = WriteScript(SmallDesign(), TBoxRealisation::Tapped, "pin");
    const std::string command = std::string(COMBLINE_PYTHON) + " " + COMBLINE_PIN_CHECK + " " + path;
    EXPECT_EQ(std::system((command + " > pin.log 2>&1").c_str()), 0) << "see pin.log";
}

namespace {

// One line of the small design's tapped box, as the box builds it, alone:
// its field-solved admittance in air and the design's open end at its tip.
struct TBarAlone {
    TBoxModel Box;
    TBoxLine Line;
    double Admittance;  // S
    double DesignTip;   // F
};

TBarAlone BarAlone(std::size_t line, const TComblineData& design = SmallDesign(),
                   const std::optional<THousing>& housing = std::nullopt)
{
    const TDesignBuild build(design, housing ? *housing : DefaultHousing(static_cast<double>(design.GPSpacing)));
    const TBoxModel box = BoxModelOf(build, TBoxRealisation::Tapped);
    const TBarSection bar{box.GPSpacingMm, {box.Lines[line].WidthMm}, {}};
    const std::vector<double> maxwell = BarCapacitance(bar);
    return {box, box.Lines[line], AdmittanceOfCapacitance(maxwell, 1.0)[0],
            OpenEndCapacitance(maxwell, 1.0, box.GPSpacingMm, box.EndClearanceMm)[0]};
}

}  // namespace

// The feed pin in place: the input resonator of the tapped box alone in its
// housing with its capacitor, fed at its tap by the script's pin and port
// (feed_check.py). The pin's inductance that brings the circuit of the bar
// (its field-solved line, its capacitor and the design's open end) nearest
// openEMS's S11 is the feed's closed form (Feed.h) within 5 %: the closed
// forms' own few per cent, and the pin as the mesh draws it, 1.9 % over
// (above); measured 1.2 % over in the small design (4.7 % when the port's
// gap was one cell, whose vacuum capacitance across the port the fit took
// as the pin's). The half pin alone would be a quarter short. The same holds for a pin as near the short-circuit wall as
// the tapped design takes one, clear of it by its diameter: three
// resonators 2 % wide at 6 GHz in a 4 mm housing, whose 1.27 mm pin would
// stand 0.18 mm from the wall and is refused, built with the 0.54 mm pin
// the refusal names, about 0.63 mm clear (measured 1.5 % under).
TEST(OpenEmsPin, FeedPinInPlaceHasTheFeedsInductance)
{
    DesignInputs high;
    high.f0 = 6000.0L;
    high.bandwidth = 120.0L;
    high.b = 4.0L;
    THousing thin = DefaultHousing(4.0);
    thin.PinDiameterMm = 0.54;
    struct TCase {
        const char* stem;
        TComblineData design;
        std::optional<THousing> housing;
    };
    for (const TCase& c : {TCase{"feed", SmallDesign(), std::nullopt}, TCase{"feed-6ghz", high.Run(), thin}}) {
        const TBarAlone alone = BarAlone(0, c.design, c.housing);
        const TBoxModel& box = alone.Box;
        const std::string script = WriteScript(c.design, TBoxRealisation::Tapped, c.stem, c.housing);
        const double y = alone.Admittance, tip = alone.DesignTip;
        const double pin = FeedPinInductance(box.GPSpacingMm, box.PinDiameterMm, box.In.HeightMm, box.InnerLengthMm());
        const std::string stem = c.stem;
        const std::string command = std::string(COMBLINE_PYTHON) + " " + COMBLINE_FEED_CHECK + " " + script +
                                    " --line 0 --admittance " + SeventeenDigits(y) + " --tip-pf " +
                                    SeventeenDigits(tip * 1e12) + " --pin-nh " + SeventeenDigits(pin * 1e9) +
                                    " --threads 2 --output " + stem + ".json";
        const QJsonObject fitted = RunCheck(command, stem);
        const double inPlace = fitted.value("pin_nh").toDouble(std::nan("")) * 1e-9;
        EXPECT_NEAR(inPlace / pin, 1, 0.05) << stem;
        // The circuit is the bar: S11 within 0.03 everywhere. The 6 GHz
        // bar's fit leaves 0.016 to 0.023 (0.006 for the small design's)
        // as its housing's walls move by a few hundredths of a millimetre
        // between designs and the mesh lines with them.
        EXPECT_LT(fitted.value("rms").toDouble(1), 0.03) << stem;
        std::printf("%s: pin %.2f mm, %.2f mm clear of the wall: in place %.3f nH, the feed's closed form %.3f nH, "
                    "the half pin alone %.3f nH\n",
                    c.stem, box.PinDiameterMm, box.In.HeightMm - box.PinDiameterMm / 2, inPlace * 1e9, pin * 1e9,
                    PinInductance(box.GPSpacingMm / 2, box.PinDiameterMm) * 1e9);
    }
}

namespace {

// One bar of the tapped box alone in its housing, by resonator_check.py: its
// resonance in MHz, or NaN when the run fails.
double ResonanceAlone(const std::string& script, int line, double centreMHz, bool capacitor, const char* mesh,
                      const std::string& stem)
{
    const std::string command = std::string(COMBLINE_PYTHON) + " " + COMBLINE_RESONATOR_CHECK + " " + script +
                                " --line " + std::to_string(line) + " --centre-mhz " + std::to_string(centreMHz) +
                                (capacitor ? " --capacitor" : "") + " --mesh " + mesh + " --threads 2 --output " +
                                stem + ".json";
    return RunCheck(command, stem).value("resonance_mhz").toDouble(std::nan(""));
}

// A shorted line of admittance y, `lengthMm` long in air, loaded at its open
// end by `load` farads and a capacitor of `capacitor` farads behind an
// inductance `path` (henries; its susceptance omega C / (1 - omega^2 L C),
// rising with frequency below the pair's own resonance), resonates where
// y cot(beta l) = omega load + that: by bisection below its quarter-wave
// frequency, MHz.
double LoadedLineResonanceMHz(double y, double lengthMm, double load, double capacitor = 0, double path = 0)
{
    const double quarterWave = SpeedOfLight / (4 * lengthMm * 1e-3);
    double lo = 0, hi = quarterWave;
    for (int i = 0; i < 200; ++i) {
        const double f = (lo + hi) / 2;
        const double omega = 2 * PiDouble * f;
        const double susceptance = omega * load + omega * capacitor / (1 - omega * omega * path * capacitor);
        (y / std::tan(omega * lengthMm * 1e-3 / SpeedOfLight) > susceptance ? lo : hi) = f;
    }
    return lo / 1e6;
}

}  // namespace

// The open ends against openEMS, one bar alone: the middle resonator of the
// tapped box in its housing, a closed lossless box struck and left to ring.
// Its line's admittance is the field solution's (BarCapacitance, which an
// independent finite-element solve holds to a fraction of a per cent).
//
// Bare, without its capacitor, it rings at 3.65 GHz, where its tip's fringe
// is a seventh of its load: there the tips' three-dimensional solution
// (TipField.h, 0.083 pF) holds within 0.5 % (its own accuracy 0.4 %; the
// fine mesh measured 0.27 % below it, a coarser one 0.42 %, a finer one
// 0.23 %), and the lines extended by dl (0.105 pF) ring 1.9 % low.
//
// With its capacitor, a lumped element that fills the gap under and over
// the bar's last b / 40 across its width less b / 10 at each edge, it rings
// where the design's open end and the capacitor's current path
// (CapacitorPath.h) say. The capacitor holds the lines' field up to the
// tip, where the bare tip's relaxes round its corners, and a tip whose
// field is held so has the fringe of the lines extended (the open-end
// model, OpenEnd.h, the design's own) or more: a wide strip with its end
// face held at the lines' potential has 32 / pi^3 sum coth((2m - 1) pi s /
// b) / (2m - 1)^3 = 1.086 eps per width, against the extension's (4 / pi)
// ln 2 = 0.883. Within 1 %: 0.43 % high on this coarse mesh, which puts the
// box's resonances 0.4 to 0.5 % above its converged ones (the fine mesh,
// edge cell b / 80, and the finer one, b / 160, within 0.1 % of each
// other); without the path the design's open end would be 0.3 % lower.
TEST(OpenEmsResonator, OneBarAloneRingsWhereItsOpenEndSays)
{
    const TBarAlone alone = BarAlone(1);
    const TBoxModel& box = alone.Box;
    const TBoxLine& line = alone.Line;
    const std::string script = WriteScript(SmallDesign(), TBoxRealisation::Tapped, "alone");
    const double y = alone.Admittance, designTip = alone.DesignTip;
    const double eps0b = box.GPSpacingMm * 1e-3 / (VacuumPermeability * SpeedOfLight * SpeedOfLight);
    const double bareTip = SolveTips(TBarSection{1.0, {line.WidthMm / box.GPSpacingMm}, {}},
                                     box.EndClearanceMm / box.GPSpacingMm).Capacitance[0] * eps0b;

    const double bare = LoadedLineResonanceMHz(y, box.BarLengthMm, bareTip);
    const double bareMeasured = ResonanceAlone(script, 1, bare, false, "fine", "alone-bare");
    EXPECT_NEAR(bareMeasured / bare, 1, 0.005);
    std::printf("bare bar: openEMS %.1f MHz; tips' solution %.1f MHz, lines extended %.1f MHz\n", bareMeasured, bare,
                LoadedLineResonanceMHz(y, box.BarLengthMm, designTip));

    const double path = CapacitorPathInductance(TBarSection{box.GPSpacingMm, {line.WidthMm}, {}}).front();
    const double loaded = LoadedLineResonanceMHz(y, box.BarLengthMm, designTip, line.CapacitorPf * 1e-12, path);
    const double loadedMeasured = ResonanceAlone(script, 1, loaded, true, "coarse", "alone-loaded");
    EXPECT_NEAR(loadedMeasured / loaded, 1, 0.01);
    std::printf("with its capacitor: openEMS %.1f MHz; the design's open end and path %.1f MHz, the bare tip's "
                "%.1f MHz, with no path %.1f MHz\n",
                loadedMeasured, loaded, LoadedLineResonanceMHz(y, box.BarLengthMm, bareTip, line.CapacitorPf * 1e-12, path),
                LoadedLineResonanceMHz(y, box.BarLengthMm, designTip + line.CapacitorPf * 1e-12));
}

namespace {

// The modes of the whole array without ports, by array_check.py, MHz; empty
// when the run fails.
std::vector<double> ModesWithoutPorts(const std::string& script, const std::string& stem)
{
    const std::string command = std::string(COMBLINE_PYTHON) + " " + COMBLINE_ARRAY_CHECK + " " + script +
                                " --mesh coarse --threads 2 --output " + stem + ".json";
    std::vector<double> modes;
    for (const QJsonValue& mode : RunCheck(command, stem).value("modes_mhz").toArray())
        modes.push_back(mode.toDouble());
    return modes;
}

}  // namespace

// The couplings against openEMS, apart from the feeds: the tapped box's
// whole array, its pins and ports taken out, a closed lossless box struck
// and left to ring. Its modes are the resonators' tuning and couplings
// alone, held against the modes of the design's own array (TappedBars: its
// lines, capacitors and tips) without its ports.
//
// Each mode within 1 % of the design's (its capacitors behind their
// paths, ModesOf): +0.34 to +0.49 % measured on the coarse mesh, -0.01 to
// +0.03 % on the fine one (edge cell b / 80; it reads resonances about
// 0.1 % high). The spread from the lowest mode to the highest, which the
// couplings set (three resonators at f0 coupled by a small k ring at f0
// and about f0 (1 -+ k / sqrt 2)), within 10 % of the design's, the
// bandwidth the filter is held to: 4.4 % above it on the coarse mesh,
// 0.65 % above on the fine one (3.1 % above and 0.6 % below with the
// paths' mutual inductance from the straight stop of the lines' crowded
// currents).
//
// The design keeps its couplings against the tips' mutual capacitance with
// the capacitors in place (CapacitorTips.h) and the paths' mutual
// inductance through the lines' currents turning into the capacitors
// (TurningCurrent.h); with the
// open ends' model's tip-to-tip capacitance and an even current instead,
// this spread was 8.3 % wide on the coarse mesh. On the fine mesh the
// spread of three resonators 5 % wide at 30 degrees in a 20 mm housing is
// now 0.9 % narrower than the design's (3.4 % with the straight stop, 4.3 %
// before the tips' and paths' couplings were solved), of four 8 % wide at
// 60 degrees in a 6 mm one 2.0 % wider (1.2 %, 14 %).
TEST(OpenEmsArray, ArrayWithoutPortsRingsAtTheDesignsModes)
{
    const TDesignBuild build(SmallDesign());
    const std::vector<double> expected = ModesOf(TappedBars(build));
    const std::string script = WriteScript(SmallDesign(), TBoxRealisation::Tapped, "array");
    const std::vector<double> measured = ModesWithoutPorts(script, "array");
    ASSERT_EQ(measured.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(measured[k] / expected[k], 1, 0.01) << "mode " << k;
        std::printf("mode %zu: openEMS %.2f MHz, the design's %.2f MHz\n", k, measured[k], expected[k]);
    }
    const double spread = measured.back() - measured.front(), expectedSpread = expected.back() - expected.front();
    EXPECT_NEAR(spread / expectedSpread, 1, 0.1);
}

namespace {

struct TMeasured {
    QJsonObject OpenEms;
    QJsonObject Predicted;
    double Seconds = 0;
};

// Exports the realisation, runs it on a coarse mesh and reads its results.
TMeasured RunThreeD(TBoxRealisation realisation, const std::string& stem, const std::string& mesh)
{
    const std::string path = WriteScript(SmallDesign(), realisation, stem);
    const std::string command = std::string(COMBLINE_PYTHON) + " " + path + " --mesh " + mesh + " --threads 2";
    const QJsonObject root = RunCheck(command, stem);
    return {root.value("openems").toObject(), root.value("predicted").toObject(), root.value("seconds").toDouble()};
}

// The 3-D check against the goals. The centre: within 0.5 % of f0 for the
// tapped form and 1 % for the coupled one. Before the open ends and the
// feed pins were in the design, these filters landed 3.6 % (tapped) and
// 4.4 % (coupled) low; with them, and before each capacitor was fitted for
// its current path, 0.8 % low (tapped, converged). The -3 dB bandwidth
// within 10 % of the program's. A lossless model keeps its power: 1 -
// |S11|^2 - |S21|^2 within `balance` (a compact lumped port in openEMS
// loses far less; a quarter when it is not compact, or stands beside
// another lumped element). The worst return loss in the band asked is
// printed, and held within 4 dB of the program's where `returnLoss` says
// so: in a band 3 % wide the edges' return loss falls by about 10 dB for
// each 0.4 % the band stands off (a 0.1 dB Chebyshev response of three
// resonators, 7 MHz beyond a 30 MHz half band, T3(1.25) = 4.06: 5.6 dB),
// which the coarse mesh's 0.4 % does.
void ExpectOnTheProgramsBand(const TMeasured& m, double centreOfF0, double balance, bool returnLoss)
{
    const double f0 = 2000;
    const QJsonObject band = m.OpenEms.value("at_3dB").toObject();
    const QJsonObject predicted = m.Predicted.value("at_3dB").toObject();
    ASSERT_TRUE(band.value("found").toBool()) << "no -3 dB band in the sweep";
    ASSERT_TRUE(predicted.value("found").toBool());
    const double centre = band.value("centre_mhz").toDouble();
    const double width = band.value("width_mhz").toDouble();
    const double predictedWidth = predicted.value("width_mhz").toDouble();
    const double loss = m.OpenEms.value("worst_return_loss_asked_db").toDouble();
    const double predictedLoss = m.Predicted.value("worst_return_loss_asked_db").toDouble();
    EXPECT_NEAR(centre, f0, centreOfF0 * f0);
    EXPECT_NEAR(width, predictedWidth, 0.10 * predictedWidth);
    EXPECT_LT(m.OpenEms.value("power_balance_worst").toDouble(), balance);
    if (returnLoss) {
        EXPECT_GT(loss, predictedLoss - 4);
    }
    std::printf("3-D: centre %.1f MHz, -3 dB width %.1f MHz (program %.1f), worst return loss in the band asked "
                "%.1f dB (program %.1f), %.0f s\n",
                centre, width, predictedWidth, loss, predictedLoss, m.Seconds);
}

}  // namespace

// The tapped filter on the fine mesh (edge cell b / 80, which reads the
// box's resonances about 0.1 % high; 163 to 330 s on two threads): it
// centres 0.03 % above f0, its band as wide as the program's, its worst
// return loss in the band asked 13.6 dB against the program's 16.3 (13.2
// with each tip's own from the array's Maxwell diagonal, 0.07 % high;
// with the paths' mutual inductance from the lines' crowded currents
// stopping straight at the tips, 1.4 % narrower and 12.3 dB; with the
// refinement stopped at its targets, 10.5 against 13.1, the
// port's gap then one cell; before the tips' and the paths' couplings were
// solved: 3.9 % wider, 14.5 dB against 13.0, the couplings' error widening
// the band about the band asked). The tapped ports
// stand clear of the capacitors at the tips: 0.05 (0.01 measured).
TEST(OpenEms3D, TappedDesignLandsNearItsBand)
{
    ExpectOnTheProgramsBand(RunThreeD(TBoxRealisation::Tapped, "tapped", "fine"), 0.005, 0.05, true);
}

TEST(OpenEms3D, CoupledDesignLandsNearItsBand)
{
    // On the coarse mesh (77 s on two threads) the coupled filter centres
    // 0.31 % high (0.30 % low on the finer mesh), its band 3.9 % wider than
    // the program's; its worst return loss in the band asked, 6.6 dB
    // against the program's 9.3, is printed, not held. The coupled lines'
    // pins stand in the capacitor at the input and output lines' open ends,
    // two lumped elements side by side, which openEMS does not keep
    // lossless: 0.1 (0.03 to 0.04 measured; 0.012 before those lines
    // carried a capacitor).
    ExpectOnTheProgramsBand(RunThreeD(TBoxRealisation::CoupledLines, "coupled", "coarse"), 0.01, 0.1, false);
}
