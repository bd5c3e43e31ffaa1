// The graphics adapter that GL renders on: DXGI's adapter 0. vrInit compares it with
// the adapter the runtime reports for the headset.
#pragma once

#include <windows.h>

// The LUID of DXGI adapter 0, or zero when DXGI gives none.
LUID defaultAdapterLuid();
