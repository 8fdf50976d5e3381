// The one outside setting the program honours: the decimal separator of
// the user's regional settings, used both to read the inputs (Combline)
// and to show the results (ComblineResults). Only its first character
// counts; a full stop stands in when the settings give none.
//
// On Linux the regional settings are the locale variables LC_ALL, then
// LC_NUMERIC, then LANG, which Qt reads into QLocale::system() with its own
// locale data (no glibc locale needs to exist). The separator is read at
// start-up and again whenever the application object receives
// QEvent::LocaleChange (Qt delivers it where the platform announces a
// change; Linux announces none, since a running process's locale variables
// cannot change from outside).
#pragma once

#include <QString>

class QCoreApplication;
class QLocale;

// The separator as last read (a full stop before the first read).
char DecimalSeparator();

// The separator a decimal-point text stands for: its first character, a
// full stop where the text is empty. The number texts work on 8-bit
// characters, so a separator outside ASCII (the Arabic decimal separator
// U+066B of ar_* and fa_IR) is also replaced by a full stop.
char SeparatorOf(const QString& decimalPoint);

// Reads it again from the regional settings, or from the given locale.
void ReadDecimalSeparator();
void ReadDecimalSeparator(const QLocale& regional);

// A number as the windows show it, written by the one formatter of the
// number texts (FormatReal) with the regional separator; Fine to exactly
// three decimals (capacitances to 0.001 pF).
QString Format(long double value);
QString Fine(long double value);

// Reads the separator now and again on every QEvent::LocaleChange that
// the application object receives.
void WatchRegionalSettings(QCoreApplication& application);
