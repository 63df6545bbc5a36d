// The application object's error boundary: whatever escapes start-up is reported, and the program
// still ends normally.
#include "platform/win32/application.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "support.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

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

// A held Enter's repeat posted to this thread, as the next loop takes it: WM_NULL when dropped.
UINT NextEnterRepeat() {
  constexpr LPARAM kRepeat = 1 | LPARAM{1} << 30;
  ::PostThreadMessageA(::GetCurrentThreadId(), WM_KEYDOWN, VK_RETURN, kRepeat);
  MSG message{};
  ::PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
  return message.message;
}

// A held Enter's repeats are dropped in every loop of the thread while the program runs, and no
// longer once its message loop has ended.
TEST(Application, DropsHeldEnterRepeatsUntilItsLoopEnds) {
  const auto nextKeyDown = &NextEnterRepeat;
  Application->Initialize();
  EXPECT_EQ(nextKeyDown(), static_cast<UINT>(WM_NULL)) << "dropped while the program runs";
  ::PostQuitMessage(0);
  Application->Run();
  EXPECT_EQ(nextKeyDown(), static_cast<UINT>(WM_KEYDOWN)) << "the filter is gone with the loop";
}

// A start-up that fails never reaches the loop: the filter goes once its report is read.
TEST(Application, DropsHeldEnterRepeatsNoLongerAfterAFailedStartUp) {
  static UINT duringStartUp = 0;
  auto box = DismissNextMessageBox();
  Application->RunReportingErrors([] {
    Application->Initialize();
    duringStartUp = NextEnterRepeat();
    throw std::runtime_error("no start");
  });
  EXPECT_EQ(box.get().text, L"no start.");
  EXPECT_EQ(duringStartUp, static_cast<UINT>(WM_NULL)) << "dropped while it starts";
  EXPECT_EQ(NextEnterRepeat(), static_cast<UINT>(WM_KEYDOWN)) << "the filter is gone";
}

}  // namespace
