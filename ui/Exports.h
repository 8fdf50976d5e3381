// The exports of a design, chosen by the file's extension: the Touchstone
// file of its simulated two-port (.s2p), its cut list (.csv) and its
// workshop drawing (.svg, .pdf; Drawing.h). The table
// ExportFormats() is the one list both the results window's Export and the
// command line (CommandLine.h) offer; adding a format is one row.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ComblineData.h"
#include "Realisation.h"

// The frequencies of the Touchstone file, count points evenly from First
// to Last in MHz, and the network it simulates (Realisation.h).
struct TSweep {
    double First;
    double Last;
    int Count;
    TSimulationChoice Network{};
};

// The response window's sweep: 1001 points over f0 +- 1.5 x the bandwidth
// (ResponseWindowRange, Response.h), of the network as designed with the
// conductor loss of its unloaded Q, as the window opens.
TSweep DefaultSweep(const TComblineData& design);
inline constexpr int DefaultSweepPoints = 1001;

struct TExportFormat {
    const char* extension;    // without the full stop, lower case
    const char* description;  // for the save dialog's filter
    // Writes the export of a record whose run has ended to path, whole or
    // not at all; throws with the message the user is shown.
    void (*write)(const TComblineData& design, const TSweep& sweep, const QString& path);
};

const std::vector<TExportFormat>& ExportFormats();

// The format for a path's extension (case-insensitive), or nullptr.
const TExportFormat* ExportFormatFor(const QString& path);

// The save dialog's filters, one per format: "Touchstone (*.s2p)".
QStringList ExportFilters();

// The program's version, PROJECT_VERSION of the build.
QString ProgramVersion();

// The Touchstone file and the cut list of a record whose run has ended,
// as the exports write them. The Touchstone file's comments name the
// program, the inputs, the network simulated, and then, one "! Warning: "
// line each, the results window's warnings (DesignWarnings of BarTable.h).
std::string TouchstoneOf(const TComblineData& design, const TSweep& sweep);
