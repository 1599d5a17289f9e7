// HID class functions on a handle that CreateFileW (platform/deviceio.h)
// opened on a HID interface path. The headset's HID interface has no report
// IDs: byte 0 of every report is 0.
//  - HidD_SetOutputReport takes exactly OutputReportByteLength bytes
//    (otherwise ERROR_INVALID_PARAMETER). A device that went away gives
//    ERROR_DEVICE_NOT_CONNECTED; a report the device refuses ERROR_GEN_FAILURE.
//  - HidD_GetInputReport wants InputReportByteLength bytes and gives the
//    device's current answer; ERROR_GEN_FAILURE when it has none.
//  - Every function fails with ERROR_INVALID_HANDLE for a handle that is not a
//    HID device's.
#pragma once

#include "platform/guid.h"
#include "platform/win_types.h"

using USHORT = uint16_t;
using BOOLEAN = uint8_t;
using USAGE = USHORT;

struct HIDD_ATTRIBUTES {
  ULONG Size;
  USHORT VendorID;
  USHORT ProductID;
  USHORT VersionNumber;
};
using PHIDD_ATTRIBUTES = HIDD_ATTRIBUTES*;

struct HIDP_CAPS {
  USAGE Usage;
  USAGE UsagePage;
  USHORT InputReportByteLength;
  USHORT OutputReportByteLength;
  USHORT FeatureReportByteLength;
  USHORT Reserved[17];
  USHORT NumberLinkCollectionNodes;
  USHORT NumberInputButtonCaps;
  USHORT NumberInputValueCaps;
  USHORT NumberInputDataIndices;
  USHORT NumberOutputButtonCaps;
  USHORT NumberOutputValueCaps;
  USHORT NumberOutputDataIndices;
  USHORT NumberFeatureButtonCaps;
  USHORT NumberFeatureValueCaps;
  USHORT NumberFeatureDataIndices;
};
using PHIDP_CAPS = HIDP_CAPS*;

struct HIDP_PREPARSED_DATA;
using PHIDP_PREPARSED_DATA = HIDP_PREPARSED_DATA*;

constexpr NTSTATUS HIDP_STATUS_SUCCESS = 0x00110000;
constexpr NTSTATUS HIDP_STATUS_INVALID_PREPARSED_DATA = static_cast<NTSTATUS>(0xC0110001);

// {4D1E55B2-F16F-11CF-88CB-001111000030}
void HidD_GetHidGuid(LPGUID hidGuid);
BOOLEAN HidD_GetAttributes(HANDLE device, PHIDD_ATTRIBUTES attributes);
BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsedData);
BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsedData);
NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsedData, PHIDP_CAPS capabilities);
BOOLEAN HidD_SetOutputReport(HANDLE device, PVOID report, ULONG reportLength);
BOOLEAN HidD_GetInputReport(HANDLE device, PVOID report, ULONG reportLength);
