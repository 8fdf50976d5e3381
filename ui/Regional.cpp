#include "Regional.h"

#include <QLocale>

namespace {
char separator = '.';
}

char DecimalSeparator() { return separator; }

void ReadDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    const QChar first = point.isEmpty() ? QLatin1Char('.') : point.front();
    separator = first.unicode() < 0x80 && first.unicode() != 0 ? static_cast<char>(first.unicode()) : '.';
}
