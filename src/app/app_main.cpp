/*
 * Sets up DLL search first, then initializes, creates the main form and runs it inside
 * RunReportingErrors.
 */
#include <windows.h>

#include "morvel1.h"
#include "platform/win32/dll_search.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  AllowDllsFromSystemFolderOnly();
  return Application->RunReportingErrors([] {
    Application->Initialize();
    Application->CreateForm(FrmVelsa);
    Application->Run();
  });
}
