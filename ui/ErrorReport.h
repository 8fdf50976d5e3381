// The one error boundary of the program. Qt does not let exceptions cross
// its event loop, so every event handler runs inside Guarded(), which
// catches what leaves the handler and hands its message to ReportError.
// The handlers themselves catch nothing. A window that can say more about
// a failure (which input, what it must be) hands Guarded an explanation,
// shown beneath the message; RunReported runs a step inside the same
// boundary for a caller that goes on only when the step succeeded. TApplication's notify() catches
// whatever still reaches the event loop (a handler someone forgot to
// guard) and reports it the same way; it is a backstop, not the boundary.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The application's title, from the executable's path: the file name
// without its folder, cut at its first full stop, every character after
// the first in lower case ("/usr/bin/COMBLINE.BIN" -> "Combline"). Pure.
QString ApplicationTitle(const QString& executablePath);

// The running program's title: ApplicationTitle of the executable file
// (QCoreApplication::applicationFilePath(), which follows symbolic links
// to the file itself). Captions every error box.
QString ProgramTitle();

// The text an error box shows for a message: a full stop is appended when
// the message is not empty and its last character's code is greater than
// the full stop's. Pure.
QString BoxText(const QString& message);

// Shows the message in an application-modal box with the stop icon and a
// single OK button, captioned with the program's title. While it is up
// every window of the program is blocked; afterwards the window that was
// active before is active again. A detail (which input, what it must be)
// stands beneath the message as the box's informative text, so the text
// is the message alone.
void ReportError(const QString& message, const QString& detail = QString());

// What a window adds to the box of a failure it can explain: the detail
// beneath the message (none when empty), and what it does once the box
// has closed (puts the focus on the input at fault).
struct TFailureHelp {
    QString Detail;
    std::function<void()> AfterBox;
};

// The message an exception carries: what() of a std::exception, read as
// UTF-8 (the control texts that go into the conversion messages are
// UTF-8, so they come back unchanged).
QString MessageOf(std::exception_ptr failure);

// Runs a handler and reports what leaves it, with the help `explain` gives
// for the failure (called inside the boundary; it must not throw). Returns
// whether the handler ran to its end.
template <class Handler, class Explain>
bool RunReported(Handler& handler, Explain& explain)
{
    try {
        handler();
        return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const TFailureHelp help = explain(failure);
        ReportError(MessageOf(failure), help.Detail);
        if (help.AfterBox)
            help.AfterBox();
        return false;
    }
}

// No help: the message alone.
inline TFailureHelp NoHelp(std::exception_ptr) { return {}; }

template <class Handler>
bool RunReported(Handler&& handler)
{
    return RunReported(handler, NoHelp);
}

// Wraps an event handler for connect(): runs it, and reports what leaves it.
template <class Handler, class Explain = TFailureHelp (*)(std::exception_ptr)>
auto Guarded(Handler handler, Explain explain = NoHelp)
{
    return [handler = std::move(handler), explain = std::move(explain)](auto&&...) mutable {
        RunReported(handler, explain);
    };
}

// The application object. Its notify() is the backstop of the boundary.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
