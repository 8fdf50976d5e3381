/*
 * Predicts how a filter's line array responds, then writes a Python script that carries the box's
 * dimensions, that prediction and a fixed body of code. PredictBox turns the array into a response
 * network and measures it; its result goes, with the box, to OpenEmsScriptText. That function
 * joins the comment header, the data as Python assignments and the body into one string. Small
 * helpers turn each C++ value into Python source text, which the callers insert as it stands. No
 * state is kept between calls, and the script is returned, not written to disk.
 */
#include "OpenEmsScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CapacitorPath.h"
#include "Touchstone.h"

namespace {

// An odd count puts a sample on f0 itself (i = 500) as well as on both edges; the step is a
// thousandth of the bandwidth.
constexpr int AskedBandSamples = 1001;
constexpr double ThreeDb = 3.01;  // PassBandLevel's level of a maximally flat band

// The initialiser is positional, so its order must follow the members of TBandMeasure: the figures
// after Found are doubles there, and two of them swapped would still compile. A band not found
// leaves Found false and the figures 0.
TBandMeasure BandOf(const TResponseFigures& figures)
{
    if (!figures.Found)
        return {};
    return {true, figures.LowerEdge, figures.UpperEdge, figures.Centre, figures.Width, figures.WorstReturnLoss};
}

// The least return loss over f0 +- bandwidth / 2, sampled.
double WorstReturnLossAsked(const TComblineData& design, const TResponseNetwork& network)
{
    const double f0 = static_cast<double>(design.CentreFreq);
    const double half = static_cast<double>(design.Bandwidth) / 2;
    double worst = 0;
    for (int i = 0; i < AskedBandSamples; ++i) {
        // With f0 = 1000 and a bandwidth of 100, i = 0 gives 950, i = 500 gives 1000 and i = 1000
        // gives 1050. The product is a double before the division, so no integer division
        // truncates it.
        const double f = f0 - half + 2 * half * i / (AskedBandSamples - 1);
        worst = std::max(worst, std::abs(network.ForwardAt(f).S11));
    }
    // The largest reflection is the least return loss, hence the maximum in the loop and the
    // change of sign here: |S11| = 0.1 is a return loss of 20 dB.
    return -MagnitudeDb(worst);
}

// Seventeen significant digits are enough for Python to read back the very same double.
std::string Number(double value) { return SeventeenDigits(value); }

// A Python string literal in double quotes: a"b becomes "a\"b".
std::string PythonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // A bare quote would end the literal early, and a bare backslash would start an escape or
        // swallow the closing quote.
        if (c == '\\' || c == '"')
            quoted += '\\';
        // A control character such as a line feed becomes a blank, since this kind of literal must
        // stay on one line. Without the cast, bytes of UTF-8 text from 0x80 up would be negative
        // where char is signed and would be blanked too.
        quoted += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    return quoted + "\"";
}

// Python source, not JSON, hence True and False with capitals. A band not found has no other key,
// so a reader must test "found" before it takes a figure.
std::string Band(const TBandMeasure& band)
{
    if (!band.Found)
        return "{\"found\": False}";
    return "{\"found\": True, \"lower_mhz\": " + Number(band.LowerMHz) + ", \"upper_mhz\": " + Number(band.UpperMHz) +
           ", \"centre_mhz\": " + Number(band.CentreMHz) + ", \"width_mhz\": " + Number(band.WidthMHz) +
           ", \"worst_return_loss_db\": " + Number(band.WorstReturnLossDb) + "}";
}

std::string Port(const TBoxPort& port)
{
    return "{\"line\": " + std::to_string(port.Line) + ", \"height_mm\": " + Number(port.HeightMm) + "}";
}

// Writes two Python dictionaries, MODEL from the box and PREDICTED from the prediction. Every
// entry ends in a comma, which Python allows after the last one too, so no entry needs a special
// case.
std::string ModelText(const TBoxModel& box, const TBoxPrediction& predicted)
{
    std::string text = "MODEL = {\n";
    // The value must already be Python source (a number or a dictionary), since it is inserted
    // without quotes.
    const auto item = [&text](const char* name, const std::string& value) {
        text += "    \"" + std::string(name) + "\": " + value + ",\n";
    };
    item("f0_mhz", Number(box.CentreFreqMHz));
    item("bandwidth_mhz", Number(box.BandwidthMHz));
    item("pass_band_level_db", Number(predicted.PassBandLevelDb));
    item("b_mm", Number(box.GPSpacingMm));
    item("dielectric", Number(box.Dielectric));
    item("bar_length_mm", Number(box.BarLengthMm));
    item("end_clearance_mm", Number(box.EndClearanceMm));
    item("side_clearance_mm", Number(box.SideClearanceMm));
    item("pin_diameter_mm", Number(box.PinDiameterMm));
    // Derived here from b, not held in the box. The header's prose gives the depth as a literal
    // b/40, so a change of the constant has to be carried over there by hand.
    item("capacitor_depth_mm", Number(CapacitorDepthOfB * box.GPSpacingMm));
    text += "    \"lines\": [\n";
    for (const TBoxLine& line : box.Lines)
        text += "        {\"left_edge_mm\": " + Number(line.LeftEdgeMm) + ", \"width_mm\": " + Number(line.WidthMm) +
                ", \"capacitor_pf\": " + Number(line.CapacitorPf) +
                ", \"capacitor_inset_mm\": " + Number(line.CapacitorInsetMm) + "},\n";
    text += "    ],\n";
    item("port_in", Port(box.In));
    item("port_out", Port(box.Out));
    text += "}\n\n";
    text += "# The program's prediction of the same realisation (its TEM network), lossless.\n";
    text += "PREDICTED = {\n";
    text += "    \"at_3dB\": " + Band(predicted.At3dB) + ",\n";
    text += "    \"at_level\": " + Band(predicted.AtLevel) + ",\n";
    text += "    \"worst_return_loss_asked_db\": " + Number(predicted.WorstReturnLossAskedDb) + ",\n";
    text += "}\n";
    return text;
}

// A fixed-point figure for the header's prose.
std::string Fixed(double value, int decimals)
{
    // Rounded for reading, 12.5 with three decimals giving 12.500; the script's data take their
    // digits from Number instead. snprintf cuts a longer text to the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The text is Python comment throughout, so each line added to it needs its own "#". Only the
// figures passed through Fixed follow the box; the fractions of b and the mesh settings are
// literal prose.
std::string HeaderText(const TBoxModel& box, const std::vector<std::string>& comments)
{
    // The interpreter line works only as the very first bytes of the script, so nothing may be put
    // before it.
    std::string text = "#!/usr/bin/python3\n";
    for (const std::string& comment : comments)
        text += "# " + comment + "\n";
    text += "#\n"
            "# The filter in its box, built and simulated in 3-D by openEMS (FDTD), for\n"
            "# Debian's python3-openems (openEMS 0.0.35). Run it with Debian's own Python:\n"
            "#\n"
            "#   /usr/bin/python3 THIS.py [--mesh coarse|fine|finer] [--threads N] [--both-ports]\n"
            "#\n"
            "# It writes THIS.s2p (the 3-D S parameters, f0 +- 3 bandwidths) and THIS.json\n"
            "# (the pass band measured as the program's response window measures it: the\n"
            "# outermost crossings of the level by the mismatch loss -10 log10(1 - |S11|^2),\n"
            "# at 3.01 dB and at the design's pass-band level; the worst return loss between\n"
            "# the edges and in the band asked; 1 - |S11|^2 - |S21|^2, which a lossless\n"
            "# model keeps near 0), with the program's own prediction beside them.\n"
            "#\n"
            "# The model (mm; x across the bars, y from the short-circuit wall, z from the\n"
            "# lower ground plane): the housing is the simulated volume, its six walls PEC,\n"
            "# " + Fixed(box.InnerWidthMm(), 3) + " wide, " + Fixed(box.InnerLengthMm(), 3) + " long, " +
            Fixed(box.GPSpacingMm, 3) + " high (b), filled with er = " + Fixed(box.Dielectric, 3) + ";\n"
            "# the bars PEC sheets of zero thickness at z = b/2, " + Fixed(box.BarLengthMm, 3) +
            " long from the short-circuit wall;\n"
            "# each capacitor to fit fills the gap under and over the bar's last b/40, across\n"
            "# the bar's width less b/10 at each edge (at most a quarter of it), in two lumped\n"
            "# halves to the two ground planes (the TEM field's symmetry kept), the vacuum\n"
            "# capacitance of the mesh edges it replaces added back; its current, from the\n"
            "# bar to the planes, has the inductance of that path, for which the program\n"
            "# fits each capacitor at f0 (another construction has another path);\n"
            "# each feed a round PEC pin " + Fixed(box.PinDiameterMm, 3) +
            " mm across (drawn 6 % wider: a stepped cylinder\n"
            "# is that much more inductive), from a 50 ohm lumped port in a gap of b/10\n"
            "# at the lower ground plane (whose vacuum capacitance across the port is then a\n"
            "# tenth of one cell's) up to its bar, its axis at the port's height.\n"
            "#\n"
            "# The mesh: every strip edge a third of an edge cell inside the metal and two\n"
            "# thirds outside (the third rule for the singular field at a thin strip's edge;\n"
            "# edge cells shrink to half a narrow gap), fixed lines at the strips' centres,\n"
            "# across the pins (6 cells) and at z = 0, the port's gap, b/2 and b/2 +- one edge\n"
            "# cell, graded between them by CSXCAD's SmoothMeshLines. Coarse: edge cell b/40,\n"
            "# largest cell b/8, grading 1.4, run to -40 dB of the energy; fine: b/80, b/16,\n"
            "# 1.3, -50 dB; finer: b/160, b/32, 1.25, -50 dB (the converged figure, some\n"
            "# 50 times the coarse mesh's work).\n\n";
    return text;
}

// The included text has to be one or more string literals, which the compiler joins into this
// initialiser. The body is thus part of the program, and a change to it takes effect on
// rebuilding.
const char* const Body =
#include "OpenEmsBody.inc"
    ;

}  // namespace

// One network serves the three measurements, so their figures describe the same array. The worst
// return loss over the band asked is sampled whether or not a pass band was found.
TBoxPrediction PredictBox(const TComblineData& design, const TLineArray& array)
{
    const TResponseNetwork network(array);
    TBoxPrediction predicted;
    predicted.PassBandLevelDb = PassBandLevel(design);
    predicted.At3dB = BandOf(MeasureResponse(design, network, ThreeDb));
    // No level is passed here, so MeasureResponse applies its own default, unlike the explicit
    // 3.01 dB above.
    predicted.AtLevel = BandOf(MeasureResponse(design, network));
    predicted.WorstReturnLossAskedDb = WorstReturnLossAsked(design, network);
    return predicted;
}

TBoxPrediction PredictBox(const TDesignBuild& build, TBoxRealisation realisation)
{
    // Every realisation but Tapped takes the field-solved bars, so a new enumerator would silently
    // do so too.
    const TLineArray array =
        realisation == TBoxRealisation::Tapped ? TappedBars(build) : FieldSolvedBars(build);
    return PredictBox(build.Design(), array);
}

// The comments go in twice: as "#" lines for a reader, and as the list HEADER, quoted by
// PythonString, for the running script. Without comments the list is empty but still defined.
std::string OpenEmsScriptText(const TBoxModel& box, const TBoxPrediction& predicted,
                              const std::vector<std::string>& comments)
{
    std::string header = "HEADER = [\n";
    for (const std::string& comment : comments)
        header += "    " + PythonString(comment) + ",\n";
    header += "]\n\n";
    // Python runs from top to bottom, so HEADER, MODEL and PREDICTED are assigned before the body
    // starts.
    return HeaderText(box, comments) + header + ModelText(box, predicted) + Body;
}
