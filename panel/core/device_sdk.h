// The vendor SDK library, loaded at run time: one application-wide table of
// its 249 functions, bound by name in the library's list order.
#pragma once

#include <string>

#include "payloads/sdk/dllkv_sdk.h"

namespace panel {

struct DeviceSdkTable {
#define DLLKV_TABLE_ENTRY(name, parameters) int(*fn##name) parameters = nullptr;
  DLLKV_EXPORTS(DLLKV_TABLE_ENTRY, DLLKV_TABLE_ENTRY)
#undef DLLKV_TABLE_ENTRY
};

// The table every feature calls through; entries are empty until bound.
DeviceSdkTable& DeviceSdk();

constexpr int kDeviceSdkExportCount = 249;

// The device index the library's "_ById" calls take: the active device.
inline constexpr int kSdkDeviceIndex = 0;

// Releases a library loaded before, loads `fileName` with the system's
// library search order and binds every export. 0 all bound; 1 the library
// could not be loaded (after ShowLastErrorBox); 1 + position (from 1) of the
// first missing export, which leaves the entries behind it empty and the
// library loaded. From the third name on the miss is also traced by name.
int LoadDeviceSdk(const std::wstring& fileName);

// "error %d: %s" with the calling thread's last error and the system's text
// for it, in a modal box captioned "Error".
void ShowLastErrorBox();

}  // namespace panel
