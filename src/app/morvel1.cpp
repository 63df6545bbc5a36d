#include "morvel1.h"

#include "capture_files.h"
#include "platform/clipbrd.h"
#include "platform/win32/shell.h"

TFrmVelsa* FrmVelsa = nullptr;

const FormClass TFrmVelsa::kClass{
    "TFrmVelsa",
    {{"OKClick", &InvokePublished<TFrmVelsa, &TFrmVelsa::OKClick>}},
};

TFrmVelsa::TFrmVelsa(TComponent* owner) : TForm(owner, kClass) {
  if (Clipboard()->HasFormat(CF_TEXT)) {
    CaptureClipboard();
  } else {
    Application->MessageBox("text not exist in clipboard", "morvel", MB_ICONSTOP);
  }
}

void TFrmVelsa::OKClick(TObject* /*sender*/) {
  CaptureClipboard();
}

void TFrmVelsa::CaptureClipboard() {
  TStringList lines;
  const std::wstring directory = CaptureDirectory();
  // The name is chosen before the clipboard is read.
  const long long number = FirstFreeCaptureNumber(directory);
  ReadClipboardText(lines);
  const std::wstring fileName = SaveAsNewCaptureFile(lines, directory, number);
  // Before the window is shown, at start-up, a dialog it owned would have no taskbar button and
  // could be lost behind other windows: unowned then, as the message boxes are.
  const HWND owner = ::IsWindowVisible(Handle()) ? Handle() : nullptr;
  try {
    OpenInAssociatedProgram(owner, fileName);
  } catch (const EOpenError& error) {
    // The capture is saved: the user is told where, and why it did not open. The window goes on
    // as after any capture, at start-up too.
    Application->ShowException(&error);
  }
}
