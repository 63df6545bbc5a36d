// The application object's error boundary: whatever escapes start-up is reported, and the program
// still ends normally.
#include "platform/win32/application.h"

#include <gtest/gtest.h>

#include <future>
#include <new>
#include <stdexcept>

#include "support.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The next message box this process shows, read and then dismissed, from another thread.
std::future<MessageBoxSeen> DismissNextMessageBox() {
  return std::async(std::launch::async, [] {
    HWND box = nullptr;
    WaitUntil(
        [&] {
          for (HWND window : TopWindows(::GetCurrentProcessId(), "#32770")) {
            if (::IsWindowVisible(window)) box = window;
          }
          return box != nullptr;
        },
        20s);
    if (!box) return MessageBoxSeen{};
    ::Sleep(200);  // painted, so that its icon can be read
    const MessageBoxSeen seen = ReadMessageBox(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return seen;
  });
}

TEST(Application, ReportsWhateverEscapesStartUpAndEndsNormally) {
  const struct {
    const char* what;
    void (*startUp)();
    std::wstring message;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, L"Out of memory."},
      {"the program's own", [] { throw EFCreateError(L"C:\\d\\temp1.csv", 5); },
       CannotCreateMessage(L"C:\\d\\temp1.csv") + L"."},
      {"another standard one", [] { throw std::runtime_error("broken"); }, L"broken."},
      {"one ending with a full stop", [] { throw std::runtime_error("broken."); }, L"broken.."},
      {"not even a standard one", [] { throw 42; }, L"Unknown exception."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto box = DismissNextMessageBox();
    EXPECT_EQ(Application->RunReportingErrors(c.startUp), 0);
    const MessageBoxSeen seen = box.get();
    EXPECT_EQ(seen.text, c.message);
    EXPECT_EQ(seen.caption, Application->Title());
    EXPECT_EQ(seen.icon, IDI_HAND);
  }
}

}  // namespace
