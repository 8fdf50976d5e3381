// The one error boundary of the program. Qt does not let exceptions cross
// its event loop, so every event handler runs inside Guarded(), which
// catches what leaves the handler and hands its message to ReportError.
// The handlers themselves catch nothing.
#pragma once

#include <QString>
#include <exception>
#include <utility>

// The application's title, from the executable's path: the file name
// without its folder, cut at its first full stop, every character after
// the first in lower case ("/usr/bin/COMBLINE.BIN" -> "Combline").
QString ApplicationTitle(const QString& executablePath);

// Shows the message in an application-modal box with the stop icon and a
// single OK button, captioned with the application's title; a full stop is
// appended when the message is not empty and its last character's code is
// greater than the full stop's.
void ReportError(const QString& message);

QString MessageOf(std::exception_ptr failure);

template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&...) {
        try {
            handler();
        } catch (...) {
            ReportError(MessageOf(std::current_exception()));
        }
    };
}
