// Devices: the Setup API's device information sets, registry properties,
// property change (disable/enable) and install parameters, device interfaces,
// and device-interface notifications — all served by kvmachined's device tree.
//
// Windows behaviour the programs rely on:
//  - SetupDiGetClassDevsW: without DIGCF_DEVICEINTERFACE the GUID is a setup
//    class, with it an interface class; DIGCF_ALLCLASSES ignores the GUID;
//    DIGCF_PRESENT leaves out unplugged (phantom) devices. A null GUID without
//    DIGCF_ALLCLASSES is ERROR_INVALID_PARAMETER. Failure: INVALID_HANDLE_VALUE.
//  - Enumeration past the end: FALSE with ERROR_NO_MORE_ITEMS. Structures whose
//    cbSize is wrong: ERROR_INVALID_USER_BUFFER.
//  - SetupDiGetDeviceRegistryPropertyW: a too small (or null) buffer gives FALSE,
//    ERROR_INSUFFICIENT_BUFFER and the byte size in *requiredSize; a property
//    that is not set gives ERROR_INVALID_DATA, a code past
//    SPDRP_MAXIMUM_PROPERTY ERROR_INVALID_REG_PROPERTY; a device that is gone
//    ERROR_NO_SUCH_DEVINST. Strings are WCHAR, sizes characters × sizeof(WCHAR).
//  - SetupDiSetDeviceRegistryPropertyW with no data deletes the property.
//  - SetupDiCallClassInstaller(DIF_PROPERTYCHANGE) applies the parameters set by
//    SetupDiSetClassInstallParamsW; when Windows cannot restart the device now,
//    DI_NEEDREBOOT appears in the device's install parameters.
#pragma once

#include <cstdint>
#include <string>

#include "platform/guid.h"
#include "platform/session.h"
#include "platform/win_types.h"

using ULONG_PTR = uintptr_t;
using PCWSTR = const wchar_t*;
using PBYTE = BYTE*;
using PDWORD = DWORD*;
using HDEVINFO = void*;
using DI_FUNCTION = UINT;
using DEVINST = DWORD;
using HDEVNOTIFY = void*;

constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

constexpr DWORD SPDRP_DEVICEDESC = 0x00;
constexpr DWORD SPDRP_HARDWAREID = 0x01;
constexpr DWORD SPDRP_COMPATIBLEIDS = 0x02;
constexpr DWORD SPDRP_SERVICE = 0x04;
constexpr DWORD SPDRP_CLASS = 0x07;
constexpr DWORD SPDRP_CLASSGUID = 0x08;
constexpr DWORD SPDRP_DRIVER = 0x09;
constexpr DWORD SPDRP_CONFIGFLAGS = 0x0A;
constexpr DWORD SPDRP_MFG = 0x0B;
constexpr DWORD SPDRP_FRIENDLYNAME = 0x0C;
constexpr DWORD SPDRP_UPPERFILTERS = 0x11;
constexpr DWORD SPDRP_LOWERFILTERS = 0x12;
constexpr DWORD SPDRP_MAXIMUM_PROPERTY = 0x25;

constexpr DI_FUNCTION DIF_PROPERTYCHANGE = 0x12;
constexpr DWORD DICS_ENABLE = 1;
constexpr DWORD DICS_DISABLE = 2;
constexpr DWORD DICS_PROPCHANGE = 3;
constexpr DWORD DICS_FLAG_GLOBAL = 1;
constexpr DWORD DICS_FLAG_CONFIGSPECIFIC = 2;
constexpr DWORD DI_NEEDRESTART = 0x80;
constexpr DWORD DI_NEEDREBOOT = 0x100;

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;

constexpr DWORD SPINT_ACTIVE = 0x1;

struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;  // sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W), whatever the path's length
  WCHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;

struct SP_CLASSINSTALL_HEADER {
  DWORD cbSize;
  DI_FUNCTION InstallFunction;
};
using PSP_CLASSINSTALL_HEADER = SP_CLASSINSTALL_HEADER*;

struct SP_PROPCHANGE_PARAMS {
  SP_CLASSINSTALL_HEADER ClassInstallHeader;
  DWORD StateChange;
  DWORD Scope;
  DWORD HwProfile;
};

struct SP_DEVINSTALL_PARAMS_W {
  DWORD cbSize;
  DWORD Flags;
  DWORD FlagsEx;
  HWND hwndParent;
  void* InstallMsgHandler;
  PVOID InstallMsgHandlerContext;
  void* FileQueue;
  ULONG_PTR ClassInstallReserved;
  DWORD Reserved;
  WCHAR DriverPath[MAX_PATH];
};
using PSP_DEVINSTALL_PARAMS_W = SP_DEVINSTALL_PARAMS_W*;

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA device);
// With `device` null, the interfaces of every device of the set in turn.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interfaceClass,
                                 DWORD index, PSP_DEVICE_INTERFACE_DATA interfaceData);
BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                      PDWORD requiredSize, PSP_DEVINFO_DATA device);
BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO set, PSP_DEVINFO_DATA device, LPWSTR id, DWORD idSize,
                                 PDWORD requiredSize);
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD bufferSize, PDWORD requiredSize);
BOOL SetupDiSetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                       const BYTE* buffer, DWORD bufferSize);
BOOL SetupDiSetClassInstallParamsW(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_CLASSINSTALL_HEADER params,
                                   DWORD paramsSize);
BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO set, PSP_DEVINFO_DATA device);
BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_DEVINSTALL_PARAMS_W params);

// Device notifications (winuser.h / dbt.h).
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x0;
constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x4;

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE_W {
  DWORD dbcc_size;
  DWORD dbcc_devicetype;
  DWORD dbcc_reserved;
  GUID dbcc_classguid;
  WCHAR dbcc_name[1];
};

// The window's thread receives WM_DEVICECHANGE with DBT_DEVICEARRIVAL or
// DBT_DEVICEREMOVECOMPLETE for each interface of the filter's class (or of
// every class with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES); lParam points to a
// DEV_BROADCAST_DEVICEINTERFACE_W that stays valid until the thread's next
// message (0 when the machine no longer keeps the record: a thread that
// fell hundreds of changes behind). Only window handles and device-interface
// filters are supported.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY notification);

namespace platform {

// "{6994AD04-93EF-11D0-A3CC-00A0C9223196}" and back; false for text of another shape.
bool ParseGuid(const wchar_t* text, GUID* guid);
std::wstring GuidText(const GUID& guid);

// Called by the message pump on every message it takes: gives a
// WM_DEVICECHANGE from the daemon its record in this process.
void TranslateDeviceChange(MSG* message);

}  // namespace platform
