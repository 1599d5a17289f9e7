// The service key of a kernel driver, which the setup program writes for the
// filter driver so that Windows loads it from System32\DRIVERS.
#pragma once

#include "platform/win_types.h"

// Creates or opens HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<name>
// (class string = name, non-volatile) and writes, in this order:
//   ErrorControl REG_DWORD 1 (normal), Start REG_DWORD 3 (demand start),
//   Type REG_DWORD 1 (kernel driver),
//   ImagePath REG_EXPAND_SZ "System32\DRIVERS\<name>.sys"
// then flushes and closes the key. The SYSTEM hive has a single view, so a
// 32-bit program on 64-bit Windows writes the key the system reads.
//   0  done
//   1  the key cannot be created or opened, or `serviceName` is no service
//      name (null, empty, or holding a backslash)
//   2  a value cannot be written
int CreateDriverServiceKey(LPCWSTR serviceName);
