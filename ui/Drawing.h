// The workshop drawing of a design's bars: one sheet with the top view and
// the cross-section to scale, every bar and gap dimensioned, and a title
// block with the inputs, the date and the program's name, written as SVG
// (Qt SVG) or PDF (QPdfWriter). The exports (Exports.h) write it for the
// .svg and .pdf types, from the results window and from the command line.
#pragma once

#include <QString>
#include <stdexcept>

#include "ComblineData.h"

// A drawing that cannot be written; what() is the plain message.
class EDrawingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the sheet of a design after its run (CalcFilter) to `path`, as
// SVG or PDF by its suffix (.svg, .pdf, either case). Throws a DesignError
// for a design no bars can give, and EDrawingError for any other suffix or
// a file that cannot be written.
void ExportDrawing(const TComblineData& design, const QString& path);
