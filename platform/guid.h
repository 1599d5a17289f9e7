// GUID as Windows lays it out, for the COM-shaped and device interfaces.
// Guarded by GUID_DEFINED as in guiddef.h, so any header may carry it.
#pragma once

#include <cstring>

#include "platform/win_types.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
#endif

using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;
using LPGUID = GUID*;
using LPCGUID = const GUID*;
using IID = GUID;
using CLSID = GUID;
