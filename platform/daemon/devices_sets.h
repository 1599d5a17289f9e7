// The in-process side of a device information set: the devices kvmachined
// listed when the set was made, their interfaces, and the class-install
// parameters and install flags the calls on them keep.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace platform::devices {

struct SetInterface {
  GUID classGuid;
  std::wstring path;
};

struct SetDevice {
  std::string instanceId;
  GUID setupClass;
  DWORD devInst = 0;
  std::vector<SetInterface> interfaces;
  std::optional<SP_PROPCHANGE_PARAMS> propertyChange;
  DWORD installFlags = 0;
};

struct DeviceInfoSet {
  std::vector<SetDevice> devices;
  std::optional<SP_PROPCHANGE_PARAMS> propertyChange;  // set for the whole set
};

// The set behind a handle this process holds; nullptr (ERROR_INVALID_HANDLE set) otherwise.
DeviceInfoSet* FindSet(HDEVINFO set);
// The set's device that `data` names; nullptr with last-error set otherwise.
SetDevice* FindDevice(HDEVINFO set, PSP_DEVINFO_DATA data);

}  // namespace platform::devices
