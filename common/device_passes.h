// Device-node passes over the Setup API: finding the package's audio device
// by hardware ID, stripping the KvFilt filter from devices' lower filters,
// and restarting devices so a changed driver stack takes effect. Shared by
// the setup program, the uninstall program, Tunehost and the control panel.
//
// A pass visits every device (the all-classes flag; restarts and searches
// only present ones), reads its hardware-ID list, skips devices without one
// or whose first string is not exactly `patternLength` characters long, and
// asks the group whether it accepts that first string. A single device's
// failure never stops a pass.
#pragma once

#include <memory>
#include <string>

#include "common/device_id_mgr.h"
#include "platform/devices.h"

// The package's hardware-ID pattern; the passes use only its length.
inline constexpr wchar_t kDeviceHardwareIdPattern[] = L"USB\\VID_7A3C&PID_72XX&REV_0100&MI_00";
// The audio device interface class the callers pass.
inline constexpr GUID kAudioDeviceClass = {
    0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr wchar_t kFilterDriverName[] = L"KvFilt";

// The setup program and the uninstall program treat the lower-filter list
// and the restart differently.
enum class DevicePassVariant {
  Setup,      // every string of the list counts; restart: disable, 1 s, enable globally and per profile
  Uninstall,  // only the first string counts; restart: disable and enable per profile
};

// The property in a buffer of twice its reported size plus 4 bytes (zeroed),
// with its registry type in `type`; nullptr unless the size query answers
// ERROR_INSUFFICIENT_BUFFER with a non-zero size and the read then succeeds.
std::unique_ptr<BYTE[]> GetDeviceRegistryPropertyAlloc(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                                       DWORD* type);

// 1 when the device's lower filters (a REG_MULTI_SZ) name `filterName`,
// ignoring case; 0 otherwise.
int HasLowerFilter(HDEVINFO set, PSP_DEVINFO_DATA device, LPCWSTR filterName,
                   DevicePassVariant variant = DevicePassVariant::Setup);

// Takes the filter off every matching device that has it: Uninstall deletes
// the whole lower-filter property, Setup writes the list back without the
// filter (deleting it when nothing remains). 0 visited, 1 no device list.
int RemoveDeviceFilter(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                       LPCWSTR filterName, DevicePassVariant variant = DevicePassVariant::Setup);

// Disables and enables the device so its driver stack is rebuilt; 1 when
// every step succeeded and Windows needs no reboot, 0 otherwise.
int RestartDevice(HDEVINFO set, PSP_DEVINFO_DATA device,
                  DevicePassVariant variant = DevicePassVariant::Setup);

// The setup variant's own result: 0 success, 1/3 setting the parameters of
// the disable/an enable failed, 2/4 the class installer failed on it, 5 the
// install parameters cannot be read, 6 Windows asks for a reboot.
int RestartDeviceSteps(HDEVINFO set, PSP_DEVINFO_DATA device);

// Restarts every present matching device. 0, or 1 when there is no device list.
int RestartMatchingDevices(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                           DevicePassVariant variant = DevicePassVariant::Setup);

// RemoveDeviceFilter, then, if it visited the devices, RestartMatchingDevices.
void FilterCleanupAndRestart(const GUID& deviceClass, size_t patternLength, const CDeviceIdMgr& group,
                             LPCWSTR filterName, DevicePassVariant variant = DevicePassVariant::Setup);

// 1 with the device's first hardware ID in `hardwareId` when a present
// device of the pattern's length is accepted by the group; 0 when none is;
// 1 (and no ID) when there is no device list.
int FindMatchingDevice(const GUID& deviceClass, LPCWSTR pattern, const CDeviceIdMgr& group,
                       std::wstring* hardwareId);

// Calls `visit` with each device of a pass (see above) and its first hardware
// ID; `presentOnly` adds DIGCF_PRESENT. False when there is no device list.
template <typename Visit>
bool ForEachMatchingDevice(const GUID& deviceClass, bool presentOnly, size_t patternLength,
                           const CDeviceIdMgr& group, Visit visit);

#include "common/device_passes_visit.h"
