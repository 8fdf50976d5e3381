// The program run from a script, without a window:
//
//   combline --export PATH [--export PATH ...] [--from MHZ --to MHZ --points N] [--lossless]
//            [--realisation designed|printed|field|tapped]
//            [--builds N --tolerance-mm T --tolerance-pf-percent P --seed S --distribution uniform|normal] FILE
//
// runs the design of the design file FILE and writes one export per
// --export, chosen by its extension (Exports.h). The sweep options set the
// Touchstone file's frequencies (default: the response window's), and
// --lossless makes it of the lossless network (default: with the
// conductor loss of the unloaded Q, as the response window opens).
// --realisation chooses what every export is of (Realisation.h: the
// network as designed, the default, or the printed, field-solved or tapped
// bars); one that cannot be built is refused with its reason. An
// export whose name ends in "-builds.csv" is the Monte Carlo of the builds
// (BuildsContents), set by the builds options; it alone takes them, and a cut
// list written in the same run carries the tuning range the builds found
// (CutListWithTuningContents). Exit
// codes: 0 done; 1 the design file cannot be used or the run or an export
// faults (the message the error box would show, on standard error, and
// every target left as it was: the exports are written together, all or
// none, by ReplaceFiles in FileReplace.h); 2 a usage error, a sweep whose
// points would repeat a frequency among them (a usage line on standard
// error).
#pragma once

#include <QStringList>
#include <ostream>

// Whether the arguments ask for a run without a window: any option at all
// ("--export", "--help", an unknown "-x"), or more than one file. A single
// file alone opens the window with that design.
bool IsCommandLineRun(const QStringList& arguments);

// Runs the command line (arguments[0] is the program); needs a
// QCoreApplication, and a QGuiApplication for the drawings.
int RunCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err);
