// Forms read from descriptions stored as resources of this test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/forms.h"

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
