// The one outside setting the program honours: the decimal separator of
// the user's regional settings, used both to read the inputs and to show
// the results. Only its first character counts; a full stop stands in
// when the settings give none.
#pragma once

// The separator as last read (a full stop before the first read).
char DecimalSeparator();

// Reads it again from the regional settings (at start-up and whenever the
// application is told the settings changed).
void ReadDecimalSeparator();
