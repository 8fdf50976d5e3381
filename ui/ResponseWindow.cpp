// Placeholder until the response window lands.
#include "ResponseWindow.h"

void ShowResponseWindow(const TComblineData&) {}
void RefreshResponseWindow(const TComblineData&) {}
