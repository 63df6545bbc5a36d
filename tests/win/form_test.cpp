// Forms read from descriptions stored as resources of this test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/forms.h"
#include "platform/win32/system_function.h"
#include "support.h"

namespace {

class TTwoButtons : public TForm {
 public:
  TButton* const First = DescribedComponent<TButton>("First");
  TButton* const Second = DescribedComponent<TButton>("Second");
  void FirstClick(TObject* sender) { clicks += sender == First ? "first " : "? "; }
  void SecondClick(TObject* sender) { clicks += sender == Second ? "second " : "? "; }

  TTwoButtons() : TForm(nullptr, kClass) {}
  std::string clicks;

 private:
  static const FormClass kClass;
};

const FormClass TTwoButtons::kClass{
    "TTwoButtons",
    {{"FirstClick", &InvokePublished<TTwoButtons, &TTwoButtons::FirstClick>},
     {"SecondClick", &InvokePublished<TTwoButtons, &TTwoButtons::SecondClick>}},
};

TEST(Form, BindsHandlersByNameAndOrdersControlsByTab) {
  TTwoButtons form;
  const HWND window = form.Handle();
  EXPECT_FALSE(::IsWindowVisible(window)) << "hidden until shown";
  char className[64] = {};
  ::GetClassNameA(window, className, sizeof className);
  EXPECT_STREQ(className, "TTwoButtons");

  // A press reaches the form as BN_CLICKED from the button's window.
  for (TButton* button : {form.Second, form.First}) {
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button->Handle()), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button->Handle()));
  }
  EXPECT_EQ(form.clicks, "second first ");
  EXPECT_EQ(::GetWindow(form.First->Handle(), GW_HWNDNEXT), form.Second->Handle())
      << "the first in tab order comes first";
}

// The keys the dialog manager turns into presses, as the program's message loop hands them over.
TEST(Form, EnterPressesTheFocusedButtonAndEscNone) {
  TTwoButtons form;
  form.Show();
  const struct {
    TButton* focus;
    WPARAM key;
    const char* clicks;
  } cases[] = {
      {form.Second, VK_RETURN, "second "},
      {form.First, VK_RETURN, "first "},
      {form.Second, VK_ESCAPE, ""},
      {form.First, VK_ESCAPE, ""},
  };
  for (const auto& c : cases) {
    form.clicks.clear();
    ::SetFocus(c.focus->Handle());
    ASSERT_EQ(::GetFocus(), c.focus->Handle());
    MSG key{c.focus->Handle(), WM_KEYDOWN, c.key, 1, 0, {}};
    EXPECT_TRUE(::IsDialogMessageA(form.Handle(), &key));
    EXPECT_EQ(form.clicks, c.clicks) << "key " << c.key;
  }
}

TEST(Form, FocusGoesToTheFirstButtonUnlessMinimized) {
  TTwoButtons form;
  form.Show();
  const HWND window = form.Handle();
  ::SetFocus(nullptr);
  ::SetFocus(window);
  EXPECT_EQ(::GetFocus(), form.First->Handle()) << "focus on the form goes to its first button";

  const struct {
    WPARAM activation;
    bool toButton;
  } cases[] = {
      {MAKEWPARAM(WA_ACTIVE, FALSE), true},
      {MAKEWPARAM(WA_CLICKACTIVE, FALSE), true},
      {MAKEWPARAM(WA_ACTIVE, TRUE), false},
  };
  for (const auto& c : cases) {
    ::SetFocus(nullptr);
    ::SendMessageA(window, WM_ACTIVATE, c.activation, 0);
    EXPECT_EQ(::GetFocus(), c.toButton ? form.First->Handle() : nullptr)
        << "activation " << std::hex << c.activation;
  }
}

// Window creation refused for buttons, through the system's own hook for it.
class RefusedButtons {
 public:
  RefusedButtons()
      : hook_(::SetWindowsHookExA(WH_CBT, &RefusedButtons::Hook, nullptr, ::GetCurrentThreadId())) {
    destroyed.clear();
    refuse = true;
  }
  ~RefusedButtons() { ::UnhookWindowsHookEx(hook_); }

  static inline bool refuse = false;
  static inline std::vector<std::string> destroyed;  // window classes, in order

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    char className[64] = {};
    if (code == HCBT_CREATEWND) {
      const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
      const bool button = !IS_INTRESOURCE(create->lpcs->lpszClass) &&
                          ::lstrcmpiA(create->lpcs->lpszClass, "BUTTON") == 0;
      // Refuses the second button, so that the form's window and its first button exist.
      if (button && refuse && ::FindWindowExA(create->lpcs->hwndParent, nullptr, "Button", nullptr))
        return 1;
    } else if (code == HCBT_DESTROYWND) {
      ::GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
      destroyed.push_back(className);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK hook_;
};

TEST(Form, AFailedButtonTakesTheFormsWindowDownFirst) {
  RefusedButtons refused;
  {
    TTwoButtons form;
    EXPECT_THROW(form.Handle(), Exception);
  }
  // Destroying the buttons first would leave the window's last messages to freed buttons.
  ASSERT_FALSE(RefusedButtons::destroyed.empty());
  EXPECT_EQ(RefusedButtons::destroyed.front(), "TTwoButtons");
}

// The program's own description, without the program: its handler does nothing here.
class TDescribedAsMorvel : public TForm {
 public:
  TDescribedAsMorvel() : TForm(nullptr, kClass) {}
  TButton* const OK = DescribedComponent<TButton>("OK");

 private:
  static void Ignore(TForm&, TObject*) {}
  static inline const FormClass kClass{"TFrmVelsa", {{"OKClick", &Ignore}}};
};

struct DpiLayout {
  int fontHeight;
  SIZE client;
  RECT ok;
};

// By the rule the window follows: the font's height from 96 dpi to this one, then the layout by
// how high "0" measures in that font against the 12 it was made for.
DpiLayout ExpectedLayout(int dpi) {
  const int fontHeight = ::MulDiv(-12, dpi, 96);
  const auto scale = [h = test_support::ZeroHeightInFormFont(fontHeight)](int value) {
    return ::MulDiv(value, h, 12);
  };
  return {fontHeight, {scale(125), scale(28)}, {scale(40), 0, scale(40 + 81), scale(25)}};
}

std::vector<HWND> frameScalingAskedFor;
BOOL WINAPI RecordFrameScaling(HWND window) {
  frameScalingAskedFor.push_back(window);
  return TRUE;
}
FARPROC WINAPI GetProcAddressSeeingFrameScaling(HMODULE module, LPCSTR name) {
  if (module == ::GetModuleHandleW(L"user32.dll") && HIWORD(reinterpret_cast<ULONG_PTR>(name)) &&
      std::string(name) == "EnableNonClientDpiScaling") {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordFrameScaling));
  }
  return ::GetProcAddress(module, name);
}

// Per-monitor v1 windows (Windows 10 1607) ask for frames drawn at their monitor's dpi while they
// are made; Wine's function shows nothing, so it is seen through the lookup.
TEST(Form, AsksForFrameScalingOnceWhileItsWindowIsMade) {
  test_support::ScopedSeam lookup(GetProcAddressCall, &GetProcAddressSeeingFrameScaling);
  frameScalingAskedFor.clear();
  TDescribedAsMorvel form;
  EXPECT_EQ(frameScalingAskedFor, std::vector<HWND>{form.Handle()}) << "the form's, not a button's";
}

TEST(Form, FollowsDpiChangesWithoutDrift) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  ASSERT_NE(adjustForDpi, nullptr);
  TDescribedAsMorvel form;
  const HWND window = form.Handle();
  for (const UINT dpi : {144u, 120u, 96u, 192u, 96u}) {
    SCOPED_TRACE(dpi);
    const DpiLayout expected = ExpectedLayout(dpi);
    // Windows asks the size first, then suggests a rectangle of it.
    SIZE size{};
    EXPECT_TRUE(::SendMessageW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, dpi,
                               reinterpret_cast<LPARAM>(&size)));
    // The client area the layout needs, in the frame the system draws at that dpi. (Wine draws the
    // frame at the process's dpi whatever the window's, so the client area after the move is not
    // that of Windows.)
    RECT frame{0, 0, expected.client.cx, expected.client.cy};
    ASSERT_TRUE(adjustForDpi(&frame, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                             0, dpi));
    EXPECT_EQ(size.cx, frame.right - frame.left);
    EXPECT_EQ(size.cy, frame.bottom - frame.top);

    // A suggestion of the size asked, as per-monitor v2 makes it, and one of another size, as
    // Windows 10 1607 (per-monitor v1) makes it by scaling the old window: the window takes the
    // suggested place, at the layout's size.
    const LONG left = 200 + static_cast<LONG>(dpi);
    for (const SIZE suggestedSize : {size, SIZE{size.cx * 3 / 2 + 7, size.cy * 3 / 2 + 5}}) {
      const RECT suggested{left, 300, left + suggestedSize.cx, 300 + suggestedSize.cy};
      ::SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      RECT placed;
      ::GetWindowRect(window, &placed);
      EXPECT_EQ(placed.left, suggested.left);
      EXPECT_EQ(placed.top, suggested.top);
      EXPECT_EQ(placed.right - placed.left, size.cx);
      EXPECT_EQ(placed.bottom - placed.top, size.cy);
    }
    RECT ok;
    ::GetWindowRect(form.OK->Handle(), &ok);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_EQ(ok.left, expected.ok.left);
    EXPECT_EQ(ok.top, expected.ok.top);
    EXPECT_EQ(ok.right, expected.ok.right);
    EXPECT_EQ(ok.bottom, expected.ok.bottom);
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(form.OK->Handle(), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    EXPECT_EQ(font.lfHeight, expected.fontHeight);
  }
}

TEST(Form, ADescriptionItCannotReadFailsNamingWhy) {
  const struct {
    const char* className;
    const wchar_t* message;
  } cases[] = {
      {"TUnknownProperty",
       L"Form description, line 2: Form1.Colour is not a property of TUnknownProperty"},
      {"TUnknownHandler",
       L"Form description, line 3: OK.OnClick names OKClik, which is no published method of "
       L"TUnknownHandler"},
      {"TBadValue", L"Form description, line 2: Form1.BorderStyle has an unknown value"},
      {"TBadSyntax", L"Form description, line 2: expected a value"},
      {"TUnknownClass", L"Form description, line 2: unknown class TEdit"},
  };
  for (const auto& c : cases) {
    const FormClass formClass{c.className, {}};
    try {
      TForm form(nullptr, formClass);
      ADD_FAILURE() << "read " << c.className;
    } catch (const EReadError& error) {
      EXPECT_EQ(error.Message(), c.message) << c.className;
    }
  }
}

TEST(Form, AMissingDescriptionKeepsTheFailedCall) {
  const FormClass formClass{"TNotStored", {}};
  try {
    TForm form(nullptr, formClass);
    FAIL() << "constructed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.FailedCall(), "FindResourceA");
    EXPECT_EQ(error.LastError(), static_cast<std::uint32_t>(ERROR_RESOURCE_NAME_NOT_FOUND))
        << error.what();
  }
}

}  // namespace
