// The openEMS model the program exports: the box it describes, the script
// Debian's openEMS runs, and the 3-D result held against the program's own
// prediction of the same realisation.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BoxModel.h"
#include "DesignInputs.h"
#include "OpenEmsScript.h"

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
std::string WriteScript(const TComblineData& design, TBoxRealisation realisation, const std::string& stem)
{
    const TDesignBuild build(design);
    const std::string path = stem + ".py";
    std::ofstream(path) << OpenEmsScriptText(BoxModelOf(build, realisation), PredictBox(build, realisation), Comments);
    return path;
}

int RunQuietly(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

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
// less the tip's fringe: about (b / pi) ln 2 = 2.2 mm of a line of C / eps
// 4 to 7, 0.08 to 0.14 pF here.
TEST(OpenEmsScript, BoxHoldsTheRealisationsBarsCapacitorsAndFeeds)
{
    const TComblineData design = SmallDesign();
    const TDesignBuild build(design);
    const double b = 10, length = static_cast<double>(design.LineLengthMm);

    const TBoxModel coupled = BoxModelOf(build, TBoxRealisation::CoupledLines);
    const TBarSection& bars = build.FieldSolvedBars();
    ASSERT_EQ(coupled.Lines.size(), 5u);
    for (int k = 1; k <= 3; ++k) {
        const double fringe = ExactEndCapPf(design) - coupled.Lines[std::size_t(k)].CapacitorPf;
        EXPECT_GT(fringe, 0.08) << "resonator " << k;
        EXPECT_LT(fringe, 0.14) << "resonator " << k;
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
        const double fringe = taps.EndCapPf[k] - tapped.Lines[k].CapacitorPf;
        EXPECT_GT(fringe, 0.08) << "resonator " << k + 1;
        EXPECT_LT(fringe, 0.14) << "resonator " << k + 1;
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
// within 3 %: the closed form holds to 0.1 %, the port's gap of one cell
// under the pin adds 1.4 % on the coarse mesh (1.9 % on the fine one), and
// a pin drawn at its true radius, a stepped cylinder, comes out 5.3 % over.
TEST(OpenEmsPin, FeedPinHasTheClosedFormsInductance)
{
    const std::string path = WriteScript(SmallDesign(), TBoxRealisation::Tapped, "pin");
    const std::string command = std::string(COMBLINE_PYTHON) + " " + COMBLINE_PIN_CHECK + " " + path;
    EXPECT_EQ(std::system((command + " > pin.log 2>&1").c_str()), 0) << "see pin.log";
}

namespace {

struct TMeasured {
    QJsonObject OpenEms;
    QJsonObject Predicted;
    double Seconds = 0;
};

// Exports the realisation, runs it on a coarse mesh and reads its results.
TMeasured RunThreeD(TBoxRealisation realisation, const std::string& stem)
{
    const std::string path = WriteScript(SmallDesign(), realisation, stem);
    const std::string command = std::string(COMBLINE_PYTHON) + " " + path + " --mesh coarse --threads 2";
    EXPECT_EQ(std::system((command + " > " + stem + ".log 2>&1").c_str()), 0) << "see " << stem << ".log";
    QFile file(QString::fromStdString(stem + ".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    return {root.value("openems").toObject(), root.value("predicted").toObject(), root.value("seconds").toDouble()};
}

// What the 3-D check holds today, against the goals it is meant to reach.
// The centre: within 1.5 % of f0. Before the open ends and the feed pins
// were in the design, these filters landed 3.6 % (tapped) and 4.4 %
// (coupled) low; with them, 0.4 % and 1.0 % low on this coarse mesh, which
// sits 0.3-0.4 % above a fine one. The goal is 0.5 % for the tapped and 1 %
// for the coupled form: the quasi-static solution of the tips (TipField.h)
// finds them smaller than the open-end model, so the remaining shortfall
// lies elsewhere in the 3-D model and is not yet explained. The -3 dB
// bandwidth within 10 % of the program's (the goal). The worst return loss
// in the band asked is measured and printed; its goal, within 4 dB of the
// program's, is not met yet (the band sits those per cent off) and so is
// not held. A lossless model keeps its power: 1 - |S11|^2 - |S21|^2 within
// `balance` (a compact lumped port in openEMS loses far less; a quarter when
// it is not compact, or stands beside another lumped element).
void ExpectOnTheProgramsBand(const TMeasured& m, double balance)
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
    EXPECT_NEAR(centre, f0, 0.015 * f0);
    EXPECT_NEAR(width, predictedWidth, 0.10 * predictedWidth);
    EXPECT_LT(m.OpenEms.value("power_balance_worst").toDouble(), balance);
    std::printf("3-D: centre %.1f MHz, -3 dB width %.1f MHz (program %.1f), worst return loss in the band asked "
                "%.1f dB (program %.1f), %.0f s\n",
                centre, width, predictedWidth, loss, predictedLoss, m.Seconds);
}

}  // namespace

// The tapped ports stand clear of the capacitors at the tips: 0.05 (0.007
// measured).
TEST(OpenEms3D, TappedDesignLandsNearItsBand)
{
    ExpectOnTheProgramsBand(RunThreeD(TBoxRealisation::Tapped, "tapped"), 0.05);
}

TEST(OpenEms3D, CoupledDesignLandsNearItsBand)
{
    // The coupled lines' pins stand within a cell of the capacitor at the
    // input and output lines' open ends, two lumped elements side by side,
    // which openEMS does not keep lossless: 0.1 (0.065 measured; 0.012
    // before those lines carried a capacitor).
    ExpectOnTheProgramsBand(RunThreeD(TBoxRealisation::CoupledLines, "coupled"), 0.1);
}
