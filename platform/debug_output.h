// OutputDebugStringW: the programs' only diagnostic channel. Each call becomes
// one line of the machine's debug.log:
//   <ISO time> <pid> <program> <text>
// with a trailing line feed of the text dropped and inner line feeds shown as
// "\n", so one call is always one line. Without a machine the text is dropped.
#pragma once

#include "platform/win_types.h"

void OutputDebugStringW(LPCWSTR text);
