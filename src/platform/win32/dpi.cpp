/*
 * Finds a monitor's dpi and a window size for a client area at a dpi, through calls looked up at
 * run time; where they are missing or fail, the screen's single dpi and the frame without dpi are
 * used instead.
 */
#include "platform/win32/dpi.h"

#include "platform/win32/handles.h"
#include "platform/win32/system_function.h"

namespace {

int SystemDpi() {
  WindowDC screen(nullptr);
  return ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

}  // namespace

int MonitorDpiAt(POINT point) {
  // Windows 8.1 and later; MDT_EFFECTIVE_DPI is 0.
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Static, so the lookup runs only once per process.
  static const auto getDpiForMonitor =
      SystemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  UINT dpiX = 0, dpiY = 0;
  // A success that still reports zero dpi falls back to the screen's.
  if (getDpiForMonitor &&
      SUCCEEDED(
          getDpiForMonitor(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), 0, &dpiX, &dpiY)) &&
      dpiY > 0) {
    return static_cast<int>(dpiY);
  }
  return SystemDpi();
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, int dpi) {
  // Windows 10 1607 and later: the frame as it is drawn at that dpi.
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi =
      SystemFunction<AdjustForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi))) {
    // Reset so the fallback never works from a rectangle the failed call may have changed.
    frame = {0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
  }
  return {frame.right - frame.left, frame.bottom - frame.top};
}
