#pragma once
// Where DLLs loaded by name at run time (by the shell, COM, themes) may come from.

// Lets such DLLs load from the system folder only, never from the executable's folder, which may
// be a shared or downloads folder that others can write to. Call first thing in the entry. False
// where the system lacks the call (Windows 7 without its update), changing nothing.
bool AllowDllsFromSystemFolderOnly();
