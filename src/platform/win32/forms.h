#pragma once
// Forms loaded from their description, and push buttons.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/exceptions.h"
#include "platform/win32/handles.h"

class TForm;

using TNotifyEvent = std::function<void(TObject* sender)>;

// A method a form description may name as a handler.
struct PublishedMethod {
  const char* name;
  void (*invoke)(TForm& form, TObject* sender);
};

template <class Form, void (Form::*Method)(TObject*)>
void InvokePublished(TForm& form, TObject* sender) {
  (static_cast<Form&>(form).*Method)(sender);
}

// What a form class tells its base: the name its description and window class go by, and the
// handlers that description may name.
struct FormClass {
  const char* name;
  std::vector<PublishedMethod> publishedMethods;
};

struct TFont {
  BYTE Charset = DEFAULT_CHARSET;
  int Height = -11;
  AnsiString Name = "MS Sans Serif";  // Shift-JIS bytes when Charset is SHIFTJIS_CHARSET
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// A control with a window of its own, made when it is first needed.
class TWinControl : public TComponent {
 public:
  using TComponent::TComponent;

  int Left = 0, Top = 0, Width = 0, Height = 0;
  AnsiString Caption;
  int TabOrder = -1;

  bool HandleAllocated() const { return handle_ != nullptr; }

 protected:
  HWND handle_ = nullptr;
};

class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  ~TButton() override;

  TNotifyEvent OnClick;

  // What a press does: the click event, with this button as its sender.
  void Click();
  HWND Handle() const { return handle_; }
  void CreateHandle(HWND parent, int controlId, HFONT font);
  // The parent's destruction took the window along.
  void ForgetHandle() { handle_ = nullptr; }
};

class TForm : public TWinControl {
 public:
  // Loads the description stored under formClass.name, creating the components it lists.
  TForm(TComponent* owner, const FormClass& formClass);
  ~TForm() override;

  // The window, created on demand; it stays hidden until Show.
  HWND Handle();
  void Show();

  int ClientWidth = 0, ClientHeight = 0;
  DWORD BorderIconsStyle = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  bool Sizeable = true;
  TFont Font;
  int PixelsPerInch = 0;
  int TextHeight = 0;

 protected:
  // A component the description created, of the class it must be; throws EReadError otherwise.
  template <class C>
  C* DescribedComponent(const char* name) {
    if (auto* component = dynamic_cast<C*>(FindComponent(name))) return component;
    throw EReadError(std::string("Form description: no component ") + name +
                     " of the class the form declares");
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  const TButton* DefaultButton() const;
  // The font height and the sizes, as described or as laid out for a dpi.
  struct Sizes {
    int fontHeight = 0, clientWidth = 0, clientHeight = 0;
    std::vector<RECT> buttons;  // in tab order
  };
  // The font and sizes for a dpi: the described font height scaled from PixelsPerInch to it, then
  // the described sizes scaled by how high "0" measures in that font against TextHeight. Always
  // from the described values, so that any number of dpi changes ends where one would.
  struct Layout {
    int dpi = 0;
    UniqueFont font;
    Sizes sizes;
  };
  Layout LayoutFor(int dpi) const;
  // Takes the layout into the properties, and into the windows where they exist.
  void ApplyLayout(Layout layout);
  DWORD WindowStyle() const;

  Sizes described_;
  int dpi_ = 0;  // the one laid out for
  UniqueFont font_;
  const char* className_;
  // In tab order; the button at index i has the control id kFirstControlId + i.
  std::vector<TButton*> buttons_;
  HWND focused_ = nullptr;
};
