#pragma once
// Dots per inch where a window is or will be, for per-monitor scaling. The calls that older
// Windows lacks are found at run time; there the system's one dpi stands for every monitor.

#include <windows.h>

// The dpi of the monitor that holds the point (the nearest one if none does).
int MonitorDpiAt(POINT point);

// The window rectangle for a client area of the given size at that dpi.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, int dpi);
