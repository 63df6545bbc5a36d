#pragma once
// Turning a form description stored with the program into a form's properties and components.

#include "platform/win32/forms.h"

// Reads the description stored as the RCDATA resource formClass.name into `form`: its properties,
// and a button for each TButton it lists, with the handlers it names bound to the form. Throws
// EReadError naming the line and what was wrong, or Exception when no such resource is stored.
void LoadFormDescription(TForm& form, const FormClass& formClass);
