#include <windows.h>

#include "morvel1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return Application->RunReportingErrors([] {
    Application->Initialize();
    Application->CreateForm(FrmVelsa);
    Application->Run();
  });
}
