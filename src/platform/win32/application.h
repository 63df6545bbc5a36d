#pragma once
// The application object: start-up, the message loop, the main form, and reporting errors.

#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "platform/classes.h"
#include "platform/exceptions.h"
#include "platform/win32/forms.h"
#include "platform/win32/handles.h"

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Sets up COM for the shell, the common controls, and the thread's filter of key repeats; call
  // once, first.
  void Initialize();

  // Makes a form owned by this application. `reference` holds the form from before its constructor
  // runs, and is null again if that throws. The first form made becomes the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    void* memory = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(memory);
    Form* form = nullptr;
    try {
      form = new (memory) Form(this);
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    InsertComponent(std::unique_ptr<TComponent>(form));
    if (!mainForm_) {
      form->Handle();
      mainForm_ = form;
    }
  }

  // Shows the main form and handles messages until it is closed.
  void Run();

  // The error boundary of the program's entry: runs `program`, reports any exception that escapes
  // it as HandleException does, and returns the exit code, 0 either way.
  int RunReportingErrors(void (*program)()) noexcept;

  // The standard report: the message with "." appended, the stop icon, the title as caption.
  void ShowException(const Exception* exception);
  // Reports the exception being handled, of whatever type (out of memory as EOutOfMemory); for use
  // inside a catch block.
  void HandleException() noexcept;
  int MessageBox(const char* text, const char* caption, UINT flags);

  // The running executable's full path, of any length.
  std::wstring ExeName() const;
  // The executable's name without its directory, cut before its first ".", all but its first
  // character in lower case.
  std::wstring Title() const;
  TForm* MainForm() const { return mainForm_; }

 private:
  HWND DialogOwner() const;

  TForm* mainForm_ = nullptr;
  bool comInitialized_ = false;
  UniqueHook repeatedEnterFilter_;
};

extern TApplication* Application;

// GetModuleFileNameW, unless a test has put its own here to run the program from another folder.
using ModuleFileNameFunction = DWORD(WINAPI*)(HMODULE module, LPWSTR path, DWORD size);
extern ModuleFileNameFunction ModuleFileNameCall;
