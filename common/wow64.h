// WOW64: the package's programs are 32-bit, so running under WOW64 means a
// 64-bit Windows. The kernel32 functions are looked up by name at run time,
// since older Windows versions lack them.
#pragma once

#include "platform/win_types.h"

// 1 when this 32-bit process runs on 64-bit Windows; 0 otherwise, also when
// kernel32 has no IsWow64Process.
int IsRunningOnWow64();

// Switch the calling thread's file-system redirection off and back on. They
// do nothing and return 0 when kernel32 lacks the functions. Callers pair
// them on one thread and only on a 64-bit OS.
BOOL DisableWow64Redirection(PVOID* oldValue);
BOOL RevertWow64Redirection(PVOID oldValue);
