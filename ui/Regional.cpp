/*
 * Caches the regional decimal separator in one file-wide variable, which each read replaces and
 * both formatters consult on every call.
 */
#include "Regional.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include "NumberText.h"

namespace {

char separator = '.';

// Listens on the application object for the announcement that the
// regional settings changed.
class TRegionalWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees other objects' events too, so a widget's own locale
        // change is ignored.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
            ReadDecimalSeparator();
        return false;
    }
};

}  // namespace

char DecimalSeparator() { return separator; }

char SeparatorOf(const QString& decimalPoint)
{
    if (decimalPoint.isEmpty())
        return '.';
    const char16_t first = decimalPoint.front().unicode();
    // Tested before narrowing: U+066B cut to 8 bits would be 0x6B, the letter k.
    return first > 0 && first < 0x80 ? static_cast<char>(first) : '.';
}

void ReadDecimalSeparator() { ReadDecimalSeparator(QLocale::system()); }

void ReadDecimalSeparator(const QLocale& regional) { separator = SeparatorOf(regional.decimalPoint()); }

void WatchRegionalSettings(QCoreApplication& application)
{
    ReadDecimalSeparator();
    // The application is the watcher's parent and deletes it, so no pointer is kept.
    application.installEventFilter(new TRegionalWatcher(&application));
}

QString Format(long double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

QString Fine(long double value) { return QString::fromStdString(FormatRealDecimals(value, 3, DecimalSeparator())); }
