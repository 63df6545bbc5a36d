#include "platform/win32/application.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>

namespace {

TApplication theApplication;

// A key message's previous-key-state bit: set on auto-repeat.
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;

// A held Enter repeats its key-down; one press is one click. Message boxes run loops of their own,
// where a repeat would dismiss the box unread, so the repeats go for every loop of the thread.
LRESULT CALLBACK DropRepeatedEnter(int code, WPARAM removal, LPARAM lParam) {
  if (code == HC_ACTION && removal == PM_REMOVE) {
    MSG& message = *reinterpret_cast<MSG*>(lParam);
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
        (message.lParam & kKeyWasDown) != 0) {
      message.message = WM_NULL;
    }
  }
  return ::CallNextHookEx(nullptr, code, removal, lParam);
}

}  // namespace

TApplication* Application = &theApplication;
ModuleFileNameFunction ModuleFileNameCall = &::GetModuleFileNameW;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  DestroyComponents();
  if (comInitialized_) ::CoUninitialize();
}

void TApplication::Initialize() {
  // The shell may use COM for "open"; it asks for an apartment without OLE1 DDE.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  comInitialized_ = SUCCEEDED(com);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // Without it a held Enter may capture more than once: worth no refusal to start.
  repeatedEnterFilter_.Reset(
      ::SetWindowsHookExW(WH_GETMESSAGE, &DropRepeatedEnter, nullptr, ::GetCurrentThreadId()));
}

void TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    // The dialog manager gives the form keyboard handling: Tab, and Enter on the focused button.
    if (mainForm_ && mainForm_->HandleAllocated() &&
        ::IsDialogMessageA(mainForm_->Handle(), &message)) {
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  // With the loop over no key is waited for; unhooked now, not while the process is going down.
  repeatedEnterFilter_.Reset();
}

int TApplication::RunReportingErrors(void (*program)()) noexcept {
  try {
    program();
  } catch (...) {
    HandleException();
  }
  // A start-up that failed never reached the loop's end; its report was the last box shown.
  repeatedEnterFilter_.Reset();
  return 0;
}

HWND TApplication::DialogOwner() const {
  return mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr;
}

void TApplication::ShowException(const Exception* exception) {
  const std::wstring text = exception->Message() + L".";
  ::MessageBoxW(DialogOwner(), text.c_str(), Title().c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& exception) {
      ShowException(&exception);
    } catch (const std::bad_alloc&) {
      const EOutOfMemory outOfMemory;
      ShowException(&outOfMemory);
    } catch (const std::exception& other) {
      const Exception wrapped(AnsiToWide(other.what()));
      ShowException(&wrapped);
    } catch (...) {
      const Exception unknown(L"Unknown exception");
      ShowException(&unknown);
    }
  } catch (...) {
    // Nothing is left to report with; the window stays usable.
  }
}

int TApplication::MessageBox(const char* text, const char* caption, UINT flags) {
  return ::MessageBoxA(DialogOwner(), text, caption, flags);
}

std::wstring TApplication::ExeName() const {
  // The wide call: the ANSI one gives "?" for what the code page lacks, naming no real folder.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ModuleFileNameCall(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      throw Exception(L"Cannot find the program's own path", "GetModuleFileNameW",
                      ::GetLastError());
    // A full buffer may mean a cut path: the capture directory must never come from one.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring TApplication::Title() const {
  std::wstring title = ExtractFileName(ExeName());
  title.resize(std::min(title.size(), title.find(L'.')));
  if (title.size() > 1) ::CharLowerBuffW(&title[1], static_cast<DWORD>(title.size() - 1));
  return title;
}
