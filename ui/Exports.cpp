#include "Exports.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "BarTable.h"
#include "CutList.h"
#include "DesignFile.h"
#include "Drawing.h"
#include "NumberText.h"
#include "Response.h"
#include "Touchstone.h"

namespace {

// The network the response window simulates for the sweep's choice; each
// of the four parameters from its own excitation.
TTwoPortAt NetworkOf(const TComblineData& design, const TSimulationChoice& choice)
{
    const TResponseNetwork network(SimulatedArray(TDesignBuild(design), choice));
    return [network](double f) { return network.At(f); };
}

std::string LossComment(const TComblineData& design, const TSimulationChoice& choice)
{
    if (choice.Lossless)
        return "Lossless";
    if (!HasUnloadedQ(design))
        return "Lossless (the unloaded Q is not a positive number)";
    // As the results window shows it, with a full stop whatever the locale.
    return "Conductor loss of the unloaded Q " + FormatReal(design.UnloadedQ, '.');
}

std::vector<std::string> TouchstoneComments(const TComblineData& design, const TSimulationChoice& choice)
{
    std::vector<std::string> comments = {"Comb-line band-pass filter designed by combline " +
                                         ProgramVersion().toStdString()};
    for (const TQuantity& input : InputQuantities(design))
        comments.push_back(input.name + " = " + input.value + (input.unit.empty() ? "" : " " + input.unit));
    comments.push_back(std::string(Realisations().at(choice.Realisation).Name) + "; " +
                       LossComment(design, choice) + "; ports of 50 ohms");
    // The results window's warnings, in its words.
    for (const std::string& warning : DesignWarnings(design))
        comments.push_back("Warning: " + warning);
    return comments;
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

void WriteTouchstone(const TComblineData& design, const TSweep& sweep, const QString& path)
{
    SaveFileContents(path, Bytes(TouchstoneOf(design, sweep)));
}

void WriteCutList(const TComblineData& design, const TSweep&, const QString& path)
{
    SaveFileContents(path, Bytes(CutListText(design)));
}

// SVG or PDF by the path's suffix.
void WriteDrawing(const TComblineData& design, const TSweep&, const QString& path) { ExportDrawing(design, path); }

}  // namespace

QString ProgramVersion() { return QStringLiteral(COMBLINE_VERSION); }

TSweep DefaultSweep(const TComblineData& design)
{
    const TFrequencyWindow window = ResponseWindowRange(design);
    return {window.First, window.Last, DefaultSweepPoints};
}

std::string TouchstoneOf(const TComblineData& design, const TSweep& sweep)
{
    return TouchstoneText(TouchstoneComments(design, sweep.Network),
                          EvenFrequencies(sweep.First, sweep.Last, sweep.Count), NetworkOf(design, sweep.Network));
}

const std::vector<TExportFormat>& ExportFormats()
{
    static const std::vector<TExportFormat> formats = {
        {"s2p", "Touchstone", WriteTouchstone},
        {"csv", "Cut list", WriteCutList},
        {"svg", "SVG drawing", WriteDrawing},
        {"pdf", "PDF drawing", WriteDrawing},
    };
    return formats;
}

const TExportFormat* ExportFormatFor(const QString& path)
{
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
    for (const TExportFormat& format : ExportFormats())
        filters << QStringLiteral("%1 (*.%2)").arg(QLatin1String(format.description), QLatin1String(format.extension));
    return filters;
}
