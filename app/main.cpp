// Start-up of the program. With options (CommandLine.h) it runs a design
// file without any window or display and ends with the run's exit code.
// Otherwise: the application object, the design input window created first
// (the main window), the results window created hidden and handed to it
// (no window finds another through a global), the message loop
// until the main window closes; then both windows are destroyed (in
// reverse order of creation) and the program ends with exit code 0. A
// single file on the command line (a design file opened from a file
// manager) is opened once the message loop runs, so that an error box
// about it comes up over the window.
//
// With no display to open a window on, the program says so in one line
// and ends with the usage error's exit code, 2, where Qt would abort.
//
// The main window is shown before the results window is built: showing it
// only asks the window system to map it, and it is painted once the
// message loop runs, by which time the results window exists, hidden. So
// nothing the user can see or do changes, and the window system shows the
// main window the few milliseconds earlier that building ~150 hidden
// labels takes.
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "Combline.h"
#include "CommandLine.h"
#include "ComblineResults.h"
#include "ErrorReport.h"
#include "Regional.h"

namespace {

QStringList Arguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Qt's own notices (such as a missing XDG_RUNTIME_DIR) are no concern of
// a script, whose standard error carries the run's message alone; what
// Qt reports as critical still goes there.
void QtCriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toLocal8Bit().constData() << '\n';
}

// A script's run needs no display: Qt's offscreen platform serves the
// drawings' fonts and painting.
int RunWithoutWindow(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtCriticalOnly);
    QGuiApplication application(argc, argv);
    return RunCommandLine(application.arguments(), std::cout, std::cerr);
}

constexpr int ExitNoDisplay = 2;

[[noreturn]] void NoDisplay()
{
    std::cerr << "combline: no display; to export without a window use --export, see --help" << std::endl;
    std::_Exit(ExitNoDisplay);
}

// Qt opens its windows on the platform QT_QPA_PLATFORM names (the window
// tests' offscreen one), and otherwise on the display of DISPLAY (X) or
// WAYLAND_DISPLAY; with none of them set it has nothing to connect to.
// (A "-platform" argument is an option, and runs without a window.)
bool DisplayNamed()
{
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

// Qt's messages while the application object connects to the display:
// held, and shown once it has connected; a display that cannot be opened
// (DISPLAY naming no server) ends in Qt's fatal message, which becomes
// the one line instead.
QStringList& HeldMessages()
{
    static QStringList held;
    return held;
}

void HoldWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg)
        NoDisplay();
    HeldMessages() << qFormatLogMessage(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    const QStringList arguments = Arguments(argc, argv);
    if (IsCommandLineRun(arguments))
        return RunWithoutWindow(argc, argv);

    if (!DisplayNamed())
        NoDisplay();
    qInstallMessageHandler(HoldWhileConnecting);
    TApplication application(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString& message : HeldMessages())
        std::cerr << message.toLocal8Bit().constData() << '\n';
    WatchRegionalSettings(application);

    TInputForm inputForm;
    inputForm.show();

    TComblineResultsForm resultsForm;
    inputForm.ShowResultsIn(&resultsForm);

    if (arguments.size() == 2) {
        const QString file = application.arguments().at(1);
        QTimer::singleShot(0, &inputForm, Guarded([&inputForm, file] { inputForm.OpenDesign(file); }));
    }

    return application.exec();
}
