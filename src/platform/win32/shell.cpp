#include "platform/win32/shell.h"

#include <shellapi.h>

ShellExecuteFunction ShellExecuteCall = &::ShellExecuteW;
