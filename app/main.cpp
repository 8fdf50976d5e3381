// Start-up of the program: the application object, the design
// input window created first (the main window), the results window created
// hidden, the message loop until the main window closes; then both windows
// are destroyed (in reverse order of creation) and the program ends with
// exit code 0. The command line is not read.
//
// The main window is shown before the results window is built: showing it
// only asks the window system to map it, and it is painted once the
// message loop runs, by which time the results window exists, hidden. So
// nothing the user can see or do changes, and the window system shows the
// main window the few milliseconds earlier that building ~150 hidden
// labels takes.
#include "Combline.h"
#include "ComblineResults.h"
#include "ErrorReport.h"
#include "Regional.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);

    TInputForm inputForm;
    InputForm = &inputForm;
    inputForm.show();

    TComblineResultsForm resultsForm;
    ComblineResultsForm = &resultsForm;

    const int exitCode = application.exec();
    InputForm = nullptr;
    ComblineResultsForm = nullptr;
    return exitCode;
}
