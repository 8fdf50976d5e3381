/*
 * Turns a design's build into the contents of a file and writes it. WriteExport() looks the path's
 * extension up in the ExportFormats() table, calls that row's function and hands the bytes to
 * ReplaceFile(). The rows are thin adapters with one signature over text makers such as
 * TouchstoneOf() and OpenEmsScriptOf(), which can also be called directly. The builds export
 * stands apart from the table: RunBuilds() plans and runs the Monte Carlo once, and
 * BuildsContents() and CutListWithTuningContents() both read that one run.
 */
#include "Exports.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "BarTable.h"
#include "CutList.h"
#include "DesignFile.h"
#include "Drawing.h"
#include "FileReplace.h"
#include "NumberText.h"
#include "OpenEmsScript.h"
#include "Response.h"
#include "Touchstone.h"

namespace {

// The network the response window simulates for the sweep's choice; each
// of the four parameters from its own excitation.
TTwoPortAt NetworkOf(const TDesignBuild& build, const TSimulationChoice& choice)
{
    // Made once and copied into the function returned, so a sweep of many frequencies costs one
    // At() call a point and not a new array each time.
    const TResponseNetwork network(SimulatedArray(build, choice));
    return [network](double f) { return network.At(f); };
}

std::string LossComment(const TComblineData& design, const TSimulationChoice& choice)
{
    // The user's choice comes first: a lossless simulation says so without a word about the Q,
    // even when the design's Q is unusable.
    if (choice.Lossless)
        return "Lossless";
    if (!HasUnloadedQ(design))
        return "Lossless (the unloaded Q is not a positive number)";
    // As the results window shows it, with a full stop whatever the locale.
    return "Conductor loss of the unloaded Q " + FormatReal(design.UnloadedQ, '.');
}

// The program and the design's inputs, the first comments of an export.
std::vector<std::string> DesignComments(const TComblineData& design)
{
    std::vector<std::string> comments = {"Comb-line band-pass filter designed by combline " +
                                         ProgramVersion().toStdString()};
    // An input without a unit ends at its value, with no trailing space.
    for (const TQuantity& input : InputQuantities(design))
        comments.push_back(input.name + " = " + input.value + (input.unit.empty() ? "" : " " + input.unit));
    return comments;
}

std::vector<std::string> TouchstoneComments(const TComblineData& design, const TSimulationChoice& choice)
{
    std::vector<std::string> comments = DesignComments(design);
    comments.push_back(std::string(Realisations().at(choice.Realisation).Name) + "; " +
                       LossComment(design, choice) + "; ports of 50 ohms");
    // The results window's warnings, in its words.
    for (const std::string& warning : DesignWarnings(design))
        comments.push_back("Warning: " + warning);
    return comments;
}

// The length is passed along, so the copy does not stop at a null character.
QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The path goes unnamed here and in the other adapters that do not need it; it is a parameter only
// because TExportFormat::contents has one signature for all rows.
QByteArray Touchstone(const TDesignBuild& build, const TSweep& sweep, const QString&)
{
    return Bytes(TouchstoneOf(build, sweep));
}

// Of the sweep only the realisation and the tuning matter here; its frequencies play no part.
QByteArray CutList(const TDesignBuild& build, const TSweep& sweep, const QString&)
{
    return Bytes(CutListText(build, sweep.Network.Realisation, sweep.Tuning));
}

// SVG or PDF by the path's suffix: the tapped sheet of the tapped bars,
// the coupled lines' sheet of any other realisation.
QByteArray Drawing(const TDesignBuild& build, const TSweep& sweep, const QString& path)
{
    return DrawingContents(build, path,
                           sweep.Network.Realisation == TappedRealisation ? TFeed::Tapped : TFeed::CoupledLines,
                           sweep.Tuning);
}

// The 3-D model of the realisation the sweep simulates: the tapped bars,
// or the field-solved coupled lines for every other choice.
QByteArray OpenEmsModel(const TDesignBuild& build, const TSweep& sweep, const QString&)
{
    return Bytes(OpenEmsScriptOf(build, BoxRealisationOf(sweep.Network)));
}

}  // namespace

QString ProgramVersion() { return QStringLiteral(COMBLINE_VERSION); }

TSweep DefaultSweep(const TComblineData& design)
{
    // The three values fill First, Last and Count; Network and Tuning keep the defaults of their
    // member initialisers.
    const TFrequencyWindow window = ResponseWindowRange(design);
    return {window.First, window.Last, DefaultSweepPoints};
}

std::string TouchstoneOf(const TDesignBuild& build, const TSweep& sweep)
{
    return TouchstoneText(TouchstoneComments(build.Design(), sweep.Network),
                          EvenFrequencies(sweep.First, sweep.Last, sweep.Count), NetworkOf(build, sweep.Network));
}

// Array() is called only for what it throws; its result is dropped.
void RequireBuildable(const TDesignBuild& build, std::size_t realisation) { build.Array(realisation); }

std::string OpenEmsScriptOf(const TDesignBuild& build, TBoxRealisation realisation)
{
    // Finds the box and its prediction from the build, then leaves the text to the overload below,
    // so both ways in give the same header comments.
    return OpenEmsScriptOf(build.Design(), realisation, BoxModelOf(build, realisation), PredictBox(build, realisation));
}

std::string OpenEmsScriptOf(const TComblineData& design, TBoxRealisation realisation, const TBoxModel& box,
                            const TBoxPrediction& predicted)
{
    std::vector<std::string> comments = DesignComments(design);
    comments.push_back(realisation == TBoxRealisation::Tapped
                           ? "Tapped bars, fed at the taps of the first and last resonator"
                           : "Field-solved bars, fed at the open ends of the input and output lines");
    return OpenEmsScriptText(box, predicted, comments);
}

const std::vector<TExportFormat>& ExportFormats()
{
    // Built on the first call and never changed afterwards, so pointers and references to its rows
    // stay valid while the program runs. The order of the rows is the order of the dialog's
    // filters and of the extensions in a refusal.
    static const std::vector<TExportFormat> formats = {
        {"s2p", "Touchstone", Touchstone},
        {"csv", "Cut list", CutList},
        {"svg", "SVG drawing", Drawing},
        {"pdf", "PDF drawing", Drawing},
        {"py", "openEMS model", OpenEmsModel},
    };
    return formats;
}

const TExportFormat* ExportFormatFor(const QString& path)
{
    // The suffix is what follows the last full stop: "a.b.S2P" gives "s2p". Only the path is
    // lowered, so a row's extension must be in lower case to be found. A name without a full stop
    // gives an empty suffix, which matches no row.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto& formats = ExportFormats();
    const auto found = std::find_if(formats.begin(), formats.end(), [&suffix](const TExportFormat& format) {
        return suffix == QLatin1String(format.extension);
    });
    return found == formats.end() ? nullptr : &*found;
}

QStringList ExportFilters()
{
    QStringList filters;
    // FilterSuffix() of FileDialogs.cpp reads the extension back out of this form, so the "*."
    // must stay and an extension may hold only ASCII letters and digits.
    for (const TExportFormat& format : ExportFormats())
        filters << QStringLiteral("%1 (*.%2)").arg(QLatin1String(format.description), QLatin1String(format.extension));
    return filters;
}

namespace {

// A number as the builds export writes it: the shortest text that reads
// back as the same double, with a full stop whatever the locale.
std::string Exact(double value)
{
    // The shortest form of a double takes at most 24 characters, so it fits. to_chars writes no
    // terminating null, hence the end taken from written.ptr.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string CsvRow(const std::vector<std::string>& cells)
{
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i > 0 ? "," : "") + CsvField(cells[i]);
    return row + "\r\n";
}

}  // namespace

bool IsBuildsExport(const QString& path)
{
    // Such a name also ends in ".csv", so ExportFormatFor() would take it for a cut list: a caller
    // that offers both must ask here first.
    return QFileInfo(path).fileName().endsWith(QLatin1String(BuildsSuffix), Qt::CaseInsensitive);
}

TTolerancePlan BuildsPlan(const TDesignBuild& build, const TSimulationChoice& choice)
{
    // Only the realisation of the copy may change; the rest of the choice, such as Lossless,
    // reaches the plan as given.
    TSimulationChoice bars = choice;
    if (!HasBuilds(bars))
        bars.Realisation = FieldSolvedRealisation;
    return PlanTolerances(build, bars);
}

std::string BuildsText(const TTolerancePlan& plan, const TMonteCarloResult& result)
{
    // The columns must keep the order in which the rows below are filled: the number, one value
    // per dimension of the plan, four figures, the verdict and the reason.
    std::vector<std::string> header = {"Build"};
    for (const TDimension& dimension : plan.Dimensions)
        header.push_back(dimension.Name + (dimension.InPicofarads() ? " (pF)" : " (mm)") + " nominal " +
                         Exact(dimension.Nominal));
    for (const char* figure : {"Centre (MHz)", "Lower edge (MHz)", "Upper edge (MHz)", "Worst in-band return loss (dB)",
                               "Pass", "Reason"})
        header.emplace_back(figure);
    std::string text = CsvRow(header);
    for (std::size_t i = 0; i < result.Builds.size(); ++i) {
        const TBuildResult& build = result.Builds[i];
        std::vector<std::string> row = {std::to_string(i + 1)};
        for (double value : build.Values) row.push_back(Exact(value));
        const TBuildFigures& f = build.Figures;
        // A build that was not solved leaves its four figures blank and gives its refusal in the
        // last column. One that was solved has its figures and a blank reason, even when it fails.
        for (double figure : {f.Centre, f.LowerEdge, f.UpperEdge, f.WorstReturnLoss})
            row.push_back(f.Solved ? Exact(figure) : std::string());
        row.emplace_back(build.Pass ? "pass" : "fail");
        row.push_back(f.Solved ? std::string() : f.Refusal);
        text += CsvRow(row);
    }
    // The closing row has three cells whatever the width of the table; with 45 passed of 50
    // completed the third reads "45 of 50 builds pass".
    text += CsvRow({"Yield", Exact(result.Yield),
                    std::to_string(result.Passed) + " of " + std::to_string(result.Completed) + " builds pass"});
    return text;
}

TBuildsRun RunBuilds(const TDesignBuild& build, const TSimulationChoice& choice, const TMonteCarloSettings& settings)
{
    TBuildsRun builds{BuildsPlan(build, choice), settings, {}};
    builds.Settings.EnvelopePoints = 0;  // the exports have no plot
    // Runs on the stored plan and settings, so the run keeps exactly what its result came from;
    // TuningBasis() later describes the range from those same settings.
    builds.Result = RunMonteCarlo(builds.Plan, builds.Settings);
    return builds;
}

QByteArray BuildsContents(const TBuildsRun& builds)
{
    return Bytes(BuildsText(builds.Plan, builds.Result));
}

// The realisation is not compared with that of the plan, which BuildsPlan() may have replaced by
// the field-solved bars. The caller must pass the one that was run, or the tuning range would
// stand beside other bars.
QByteArray CutListWithTuningContents(const TDesignBuild& build, std::size_t realisation, const TBuildsRun& builds)
{
    const std::string basis =
        TuningBasis(builds.Settings, builds.Result.Completed, builds.Plan.Nominal.Tapped);
    return Bytes(CutListText(build, realisation, {builds.Result.TuningRangePf, basis}));
}

QString ExportExtensions()
{
    // With the present table this gives ".s2p, .csv, .svg, .pdf, .py".
    QStringList extensions;
    for (const TExportFormat& format : ExportFormats())
        extensions << QStringLiteral(".") + QLatin1String(format.extension);
    return extensions.join(QStringLiteral(", "));
}

const TExportFormat& RequireExportFormat(const QString& path)
{
    // In the refusal below, arg() applies to the literal alone and not to the quoted name, so a
    // "%1" in a file's name is left as it is.
    const TExportFormat* format = ExportFormatFor(path);
    if (!format)
        throw EFileError((QuotedFileName(path) + QStringLiteral(" is not of a type that can be exported: %1")
                                                     .arg(ExportExtensions()))
                             .toStdString());
    return *format;
}

void WriteExport(const TDesignBuild& build, const TSweep& sweep, const QString& path)
{
    // The contents are complete before ReplaceFile() is entered, so an unknown extension or an
    // export that throws leaves the file at the path untouched.
    ReplaceFile(path, RequireExportFormat(path).contents(build, sweep, path));
}
