// The workshop drawing of a design's bars, painted with QPainter on any
// paint device: the Bars window paints its cross-section on screen, the
// export writes the whole sheet as SVG (Qt SVG) or PDF (QPdfWriter).
//
// The sheet is one A4 page in landscape: the top view of the bars (the
// short-circuit wall, the open ends with their loading capacitors, the line
// length), the cross-section (both ground planes, every bar with its width
// and gap, the total width, b), each at a stated scale of the standard
// series, the table of field-solved dimensions with the printed
// closed-form ones in brackets, and a title block with the inputs, the
// date and the program's name and version. Lengths are in mm; every number
// is a FormatReal text (NumberText.h) with the regional separator.
//
// The tapped realisation (TappedTable.h) has its own sheet of the same
// views: n resonator bars, each with its own loading capacitor, the ports'
// leads from the housing's sides to the taps on resonators 1 and n, each
// tap's height from the wall's face dimensioned, the table of its bars with
// each resonator's capacitance and the taps.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <stdexcept>

#include "BarTable.h"
#include "ComblineData.h"
#include "CutList.h"
#include "TappedTable.h"

class QPainter;

// A drawing that cannot be written; what() is the plain message.
class EDrawingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a view painted: its scale in device units per mm of the part, and
// how many dimension texts found no room (they are in the table).
struct TViewPainted {
    double UnitsPerMm = 0;
    int TextsLeftOut = 0;
};

// The largest scale at which the cross-section with its dimensions fits
// `area`, text `textHeight` high (both in device units).
double CrossSectionFit(const QRectF& area, const TBarSection& bars, double textHeight);

// How the array is fed: through the coupled input and output lines, its
// outer bars, or at taps on resonators 1 and n, its outer bars then.
enum class TFeed { CoupledLines, Tapped };

// Paints the cross-section into `area` at `unitsPerMm` (at most the fit):
// both ground planes b apart, each bar a thin strip on the mid-plane, the
// chain of widths above and of gaps below, the total width and b; tapped,
// the outer bars named 1 and n and the ports' leads to them, as they run
// in the plane of the taps. A dimension text that would run into its
// neighbours is left out; the drawing itself stays to scale.
TViewPainted PaintCrossSection(QPainter& painter, const QRectF& area, const TBarSection& bars, double textHeight,
                               double unitsPerMm, TFeed feed = TFeed::CoupledLines);

// Paints the whole sheet on a page `page` device units in size, at
// `unitsPerMm` device units per mm of paper.
void PaintDrawingSheet(QPainter& painter, const QRectF& page, double unitsPerMm, const TComblineData& design,
                       const TBarTable& table);
void PaintDrawingSheet(QPainter& painter, const QRectF& page, double unitsPerMm, const TComblineData& design,
                       const TTappedTable& table);

// The sheet of a design's build as the file `path` names, SVG or PDF by
// its suffix (.svg, .pdf, either case). Throws a DesignError
// (BarSynthesisError) for a design no bars can give, its what() the Bars
// window's refusal (BarsRefusal), and EDrawingError for any other suffix.
// TFeed::Tapped draws the build's tapped design (TapDesign's, a tenth of a
// second for twenty resonators, found once), refusing a design with none by a
// TappedDesignError whose what() is the Bars window's words (TappedRefusal).
// A tuning range of every resonator (a Monte Carlo of the builds of that
// realisation) adds a note: each capacitor to fit with its tuning
// ("C1 1.023 pF, tuning \u00b10.06 pF", TuningText) and of which builds.
QByteArray DrawingContents(const TDesignBuild& build, const QString& path, TFeed feed = TFeed::CoupledLines,
                           const TCutListTuning& tuning = {});

// Writes that sheet to `path`, replaced whole or left as it was
// (ReplaceFile, FileReplace.h); throws as DrawingContents does, and
// EFileError for a file that cannot be written.
void ExportDrawing(const TDesignBuild& build, const QString& path, TFeed feed = TFeed::CoupledLines,
                   const TCutListTuning& tuning = {});

// The drawing's scale of the standard series (10:1, 5:1, 2:1, 1:1, 1:2,
// 1:5, ...) nearest below `fit` device units per part mm on a sheet of
// `unitsPerPaperMm`; its text ("2:1") in `text`.
double StandardScale(double fit, double unitsPerPaperMm, QString* text);
