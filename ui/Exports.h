// The exports of a design, chosen by the file's extension: the Touchstone
// file of its simulated two-port (.s2p), its cut list (.csv), its
// workshop drawing (.svg, .pdf; Drawing.h) and the openEMS model of the
// filter in its box (.py; OpenEmsScript.h), each of the realisation chosen
// (the sweep's Network.Realisation). The table
// ExportFormats() is the one list both the results window's Export and the
// command line (CommandLine.h) offer; adding a format is one row.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "BoxModel.h"
#include "ComblineData.h"
#include "CutList.h"
#include "OpenEmsScript.h"
#include "Realisation.h"
#include "Tolerance.h"

// The frequencies of the Touchstone file, count points evenly from First
// to Last in MHz, and the network it simulates (Realisation.h).
struct TSweep {
    double First;
    double Last;
    int Count;
    TSimulationChoice Network{};
    // A tuning range held for the realisation exported (a Monte Carlo of
    // its builds): the cut list adds its "tuning" section, the drawing its
    // note. Empty: neither says anything of tuning.
    TCutListTuning Tuning{};
};

// The response window's sweep: 1001 points over f0 +- 1.5 x the bandwidth
// (ResponseWindowRange, Response.h), of the network as designed with the
// conductor loss of its unloaded Q, as the window opens.
TSweep DefaultSweep(const TComblineData& design);
inline constexpr int DefaultSweepPoints = 1001;

struct TExportFormat {
    const char* extension;    // without the full stop, lower case
    const char* description;  // for the save dialog's filter
    // The export of a design's build, as the file `path` names; throws
    // with the message the user is shown. The file is written by
    // ReplaceFile(s) (FileReplace.h).
    QByteArray (*contents)(const TDesignBuild& build, const TSweep& sweep, const QString& path);
};

const std::vector<TExportFormat>& ExportFormats();

// The format for a path's extension (case-insensitive), or nullptr.
const TExportFormat* ExportFormatFor(const QString& path);

// The save dialog's filters, one per format: "Touchstone (*.s2p)".
QStringList ExportFilters();

// The extensions a refusal lists: ".s2p, .csv, .svg, .pdf".
QString ExportExtensions();

// The format of `path`'s extension; throws EFileError for a path of no
// known extension:
// "'x.txt' is not of a type that can be exported: .s2p, .csv, .svg, .pdf".
const TExportFormat& RequireExportFormat(const QString& path);
// Writes one export to `path` by its extension, whole or not at all.
// Throws EFileError for a path of no known extension:
// "'x.txt' is not of a type that can be exported: .s2p, .csv, .svg, .pdf".
void WriteExport(const TDesignBuild& build, const TSweep& sweep, const QString& path);

// The program's version, PROJECT_VERSION of the build.
QString ProgramVersion();

// The Touchstone file of a design's build, as the export writes it. Its
// comments name the program, the inputs, the network simulated, and then,
// one "! Warning: " line each, the results window's warnings (DesignWarnings
// of BarTable.h).
std::string TouchstoneOf(const TDesignBuild& build, const TSweep& sweep);

// Every export is of a realisation that can be built: throws the
// DesignError that says why this one cannot (TDesignBuild::Array),
// before anything is written.
void RequireBuildable(const TDesignBuild& build, std::size_t realisation);

// The builds export of the command line: a Monte Carlo of the builds
// (Tolerance.h) written as CSV, one row per build and a last row with the
// yield. Told from the cut list by its name, which ends in "-builds.csv"
// (any case); the results window does not offer it, since its run takes
// seconds. It builds the sweep's realisation where that has bars
// (field-solved or tapped) and the field-solved bars otherwise, lossless
// when the sweep is.
inline constexpr const char* BuildsSuffix = "-builds.csv";
bool IsBuildsExport(const QString& path);
TTolerancePlan BuildsPlan(const TDesignBuild& build, const TSimulationChoice& choice);

// A Monte Carlo of the builds, run once for the builds export and the cut
// list written beside it, which then carries each resonator's tuning range.
struct TBuildsRun {
    TTolerancePlan Plan;
    TMonteCarloSettings Settings;
    TMonteCarloResult Result;
};
TBuildsRun RunBuilds(const TDesignBuild& build, const TSimulationChoice& choice, const TMonteCarloSettings& settings);
std::string BuildsText(const TTolerancePlan& plan, const TMonteCarloResult& result);
QByteArray BuildsContents(const TBuildsRun& builds);
// The cut list (CutList.h) with the tuning range the builds found.
QByteArray CutListWithTuningContents(const TDesignBuild& build, std::size_t realisation, const TBuildsRun& builds);

// The openEMS script of a design's realisation, as the export writes it
// (its header names the program and the design's inputs); or of a box
// already found, with the prediction of its realisation.
std::string OpenEmsScriptOf(const TDesignBuild& build, TBoxRealisation realisation);
std::string OpenEmsScriptOf(const TComblineData& design, TBoxRealisation realisation, const TBoxModel& box,
                            const TBoxPrediction& predicted);
