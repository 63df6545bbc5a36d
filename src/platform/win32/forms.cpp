#include "platform/win32/forms.h"

#include <algorithm>

#include "platform/win32/application.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_reader.h"
#include "platform/win32/system_function.h"

namespace {

// Buttons get ids from here on, in tab order: clear of IDOK and IDCANCEL, which the dialog manager
// sends for Enter and Esc when a window names no default button of its own.
constexpr int kFirstControlId = 100;

// Messages of Windows 10 and 8.1, which older headers may lack.
constexpr UINT kWmDpiChanged = 0x02E0;
constexpr UINT kWmGetDpiScaledSize = 0x02E4;

std::wstring DecodeFaceName(const TFont& font) {
  return AnsiToWide(font.Name, font.Charset == SHIFTJIS_CHARSET ? 932 : CP_ACP);
}

// Per-monitor (v1) windows of Windows 10 1607 get a frame drawn for their monitor's dpi only when
// they ask for it while being created; v2 windows have it anyway, and older Windows lacks the call.
void EnableFrameScaling(HWND window) {
  using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
  // Looked up for each window, which is made once: no cache to outlive a test's seam.
  const auto enableNonClientDpiScaling =
      SystemFunction<EnableNonClientDpiScalingFunction>(L"user32.dll", "EnableNonClientDpiScaling");
  if (enableNonClientDpiScaling) enableNonClientDpiScaling(window);
}

void RegisterFormClass(const char* className, WNDPROC windowProc) {
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExA(instance, className, &existing)) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconA(instance, "MAINICON");
  windowClass.hIconSm = static_cast<HICON>(::LoadImageA(instance, "MAINICON", IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className;
  if (!::RegisterClassExA(&windowClass)) {
    throw Exception(L"Error creating window class", "RegisterClassExA", ::GetLastError());
  }
}

}  // namespace

TButton::~TButton() {
  if (handle_) ::DestroyWindow(handle_);
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::CreateHandle(HWND parent, int controlId, HFONT font) {
  handle_ = ::CreateWindowExA(
      0, "BUTTON", Caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Left, Top,
      Width, Height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
      ::GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw Exception(L"Error creating window", "CreateWindowExA", ::GetLastError());
  ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

TForm::TForm(TComponent* owner, const FormClass& formClass)
    : TWinControl(owner), className_(formClass.name) {
  LoadFormDescription(*this, formClass);
  for (std::size_t i = 0; i < ComponentCount(); ++i) {
    if (auto* button = dynamic_cast<TButton*>(Components(i))) buttons_.push_back(button);
  }
  std::stable_sort(buttons_.begin(), buttons_.end(),
                   [](const TButton* a, const TButton* b) { return a->TabOrder < b->TabOrder; });
  described_.fontHeight = Font.Height;
  described_.clientWidth = ClientWidth;
  described_.clientHeight = ClientHeight;
  for (const TButton* button : buttons_) {
    described_.buttons.push_back(
        {button->Left, button->Top, button->Left + button->Width, button->Top + button->Height});
  }
  // Laid out for the monitor the window will open on.
  ApplyLayout(LayoutFor(MonitorDpiAt({Left, Top})));
}

TForm::~TForm() {
  // The window first: its last messages still reach the buttons.
  if (handle_) ::DestroyWindow(handle_);
  DestroyComponents();
}

TForm::Layout TForm::LayoutFor(int dpi) const {
  Layout layout;
  layout.dpi = dpi;
  Sizes& sizes = layout.sizes;
  sizes = described_;
  if (PixelsPerInch > 0 && dpi != PixelsPerInch)
    sizes.fontHeight = ::MulDiv(described_.fontHeight, dpi, PixelsPerInch);
  layout.font.Reset(::CreateFontW(sizes.fontHeight, 0, 0, 0, Font.Bold ? FW_BOLD : FW_NORMAL,
                                  Font.Italic, Font.Underline, Font.StrikeOut, Font.Charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, DecodeFaceName(Font).c_str()));
  if (!layout.font) {
    throw Exception(L"Cannot create the form's font", "CreateFontW", ::GetLastError());
  }
  if (TextHeight <= 0) return layout;
  SIZE zero{};
  {
    WindowDC screen(nullptr);
    SelectedObject selected(screen.Get(), layout.font.Get());
    ::GetTextExtentPoint32W(screen.Get(), L"0", 1, &zero);
  }
  const int measured = zero.cy;
  if (measured == TextHeight || measured <= 0) return layout;
  const auto scale = [&](LONG value) { return ::MulDiv(value, measured, TextHeight); };
  // Edges scale, so that neighbouring controls stay neighbours.
  for (RECT& bounds : sizes.buttons)
    bounds = {scale(bounds.left), scale(bounds.top), scale(bounds.right), scale(bounds.bottom)};
  sizes.clientWidth = scale(sizes.clientWidth);
  sizes.clientHeight = scale(sizes.clientHeight);
  return layout;
}

void TForm::ApplyLayout(Layout layout) {
  dpi_ = layout.dpi;
  Font.Height = layout.sizes.fontHeight;
  ClientWidth = layout.sizes.clientWidth;
  ClientHeight = layout.sizes.clientHeight;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    TButton& button = *buttons_[i];
    const RECT& bounds = layout.sizes.buttons[i];
    button.Left = bounds.left;
    button.Top = bounds.top;
    button.Width = bounds.right - bounds.left;
    button.Height = bounds.bottom - bounds.top;
    if (const HWND window = button.Handle()) {
      ::SetWindowPos(window, nullptr, button.Left, button.Top, button.Width, button.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(layout.font.Get()), TRUE);
    }
  }
  // The old font goes only once no button uses it.
  font_ = std::move(layout.font);
}

DWORD TForm::WindowStyle() const {
  return WS_OVERLAPPED | WS_CAPTION | BorderIconsStyle | (Sizeable ? WS_THICKFRAME : 0);
}

HWND TForm::Handle() {
  if (handle_) return handle_;
  RegisterFormClass(className_, &TForm::WindowProc);
  const DWORD style = WindowStyle();
  const SIZE size = WindowSizeForClient(ClientWidth, ClientHeight, style, dpi_);
  // WM_NCCREATE binds the window to this form and sets handle_.
  const HWND window =
      ::CreateWindowExA(0, className_, Caption.c_str(), style, Left, Top, size.cx, size.cy, nullptr,
                        nullptr, ::GetModuleHandleA(nullptr), this);
  if (!window) throw Exception(L"Error creating window", "CreateWindowExA", ::GetLastError());
  int controlId = kFirstControlId;
  for (TButton* button : buttons_) button->CreateHandle(window, controlId++, font_.Get());
  return handle_;
}

void TForm::Show() {
  const HWND window = Handle();
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm* form = nullptr;
  if (message == WM_NCCREATE) {
    form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    form->handle_ = window;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    EnableFrameScaling(window);
  } else {
    form = reinterpret_cast<TForm*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  if (!form) return ::DefWindowProcA(window, message, wParam, lParam);

  LRESULT result = 0;
  try {
    result = form->HandleMessage(message, wParam, lParam);
  } catch (...) {
    Application->HandleException();
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    form->handle_ = nullptr;
    // The buttons' windows went with this one.
    for (TButton* button : form->buttons_) button->ForgetHandle();
  }
  return result;
}

const TButton* TForm::DefaultButton() const {
  const HWND focus = ::GetFocus();
  for (const TButton* button : buttons_) {
    if (button->Handle() && button->Handle() == focus) return button;
  }
  return buttons_.empty() || !buttons_.front()->Handle() ? nullptr : buttons_.front();
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        const std::size_t index = static_cast<std::size_t>(LOWORD(wParam) - kFirstControlId);
        if (index < buttons_.size()) {
          buttons_[index]->Click();
          return 0;
        }
      }
      break;
    case kWmGetDpiScaledSize: {
      // Windows asks the size for a new dpi before it suggests a rectangle: the layout's own, so
      // that the rectangle it then suggests fits the layout exactly.
      const Layout layout = LayoutFor(static_cast<int>(wParam));
      *reinterpret_cast<SIZE*>(lParam) =
          WindowSizeForClient(layout.sizes.clientWidth, layout.sizes.clientHeight, WindowStyle(),
                              static_cast<int>(wParam));
      return TRUE;
    }
    case kWmDpiChanged: {
      const int dpi = HIWORD(wParam);
      ApplyLayout(LayoutFor(dpi));
      // The suggested place, at the layout's own size: Windows 10 1607 asks no size first, so its
      // suggestion merely scales the old window, whose frame it did not scale.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      const SIZE size = WindowSizeForClient(ClientWidth, ClientHeight, WindowStyle(), dpi);
      ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case DM_GETDEFID:
      // What Enter presses: the focused button, else the first.
      if (const TButton* button = DefaultButton())
        return MAKELRESULT(::GetDlgCtrlID(button->Handle()), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(handle_, focus)) focused_ = focus;
        break;
      }
      // A minimized window gives no focus to a button, or Enter would press it unseen.
      if (HIWORD(wParam) != 0) return 0;
      [[fallthrough]];
    case WM_SETFOCUS: {
      HWND target = focused_ && ::IsWindow(focused_) ? focused_ : nullptr;
      if (!target && !buttons_.empty()) target = buttons_.front()->Handle();
      if (target) {
        ::SetFocus(target);
        return 0;
      }
      break;
    }
    case WM_DESTROY:
      if (Application->MainForm() == this) ::PostQuitMessage(0);
      break;
    default:
      break;
  }
  return ::DefWindowProcA(handle_, message, wParam, lParam);
}
