// The "Frequency Response" window: the simulated response of the last
// design that ran to its end, opened from the results window.
#pragma once

#include "ComblineData.h"

// Opens the window (created on first use) showing the design.
void ShowResponseWindow(const TComblineData& design);

// Refreshes the window with a new design if it is open; does nothing otherwise.
void RefreshResponseWindow(const TComblineData& design);
