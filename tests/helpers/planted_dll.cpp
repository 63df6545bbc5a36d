// A DLL that stands where an attacker would plant one: beside the program, under a name the
// program (or a system DLL on its behalf) loads without a path.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
