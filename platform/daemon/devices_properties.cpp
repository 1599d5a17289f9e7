// Registry properties, property change and install parameters of the devices of a set.
#include <cstring>

#include "base/text.h"
#include "platform/daemon/client.h"
#include "platform/daemon/devices_sets.h"
#include "platform/last_error.h"
#include "platform/registry.h"

using platform::daemon::Reader;
using platform::daemon::Request;
using platform::daemon::Writer;
using namespace platform::devices;

namespace {

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The type a settable property is stored as; REG_NONE for one Windows does not let callers set.
DWORD SettableType(DWORD property) {
  switch (property) {
    case SPDRP_HARDWAREID:
    case SPDRP_COMPATIBLEIDS:
    case SPDRP_UPPERFILTERS:
    case SPDRP_LOWERFILTERS:
      return REG_MULTI_SZ;
    case SPDRP_FRIENDLYNAME:
      return REG_SZ;
    case SPDRP_CONFIGFLAGS:
      return REG_DWORD;
    default:
      return REG_NONE;
  }
}

}  // namespace

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD bufferSize, PDWORD requiredSize) {
  const SetDevice* device = FindDevice(set, data);
  if (!device) return FALSE;
  if (!buffer && bufferSize != 0) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  Writer request;
  request.String(device->instanceId).U32(property);
  const auto reply = platform::daemon::Call(Request::DeviceGetProperty, request);
  if (reply.status != ERROR_SUCCESS) {
    SetLastError(reply.status);
    return FALSE;
  }
  Reader reader(reply.payload);
  const DWORD valueType = reader.U32();
  std::string bytes = reader.Bytes();
  if (IsText(valueType)) {
    const std::wstring text = base::Utf8ToWide(bytes);
    bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(WCHAR));
  }
  if (type) *type = valueType;
  if (requiredSize) *requiredSize = static_cast<DWORD>(bytes.size());
  if (bufferSize < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL SetupDiSetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property,
                                       const BYTE* buffer, DWORD bufferSize) {
  const SetDevice* device = FindDevice(set, data);
  if (!device) return FALSE;
  const DWORD type = SettableType(property);
  if (type == REG_NONE) {
    SetLastError(ERROR_INVALID_REG_PROPERTY);
    return FALSE;
  }
  const bool present = buffer && bufferSize > 0;
  if ((IsText(type) && bufferSize % sizeof(WCHAR)) || (type == REG_DWORD && present && bufferSize != 4)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string bytes;
  if (present && IsText(type)) {
    bytes = base::WideToUtf8(
        std::wstring_view(reinterpret_cast<const WCHAR*>(buffer), bufferSize / sizeof(WCHAR)));
  } else if (present) {
    bytes.assign(reinterpret_cast<const char*>(buffer), bufferSize);
  }
  Writer request;
  request.String(device->instanceId).U32(property).U32(present ? 1 : 0).U32(type).Bytes(bytes);
  const auto reply = platform::daemon::Call(Request::DeviceSetProperty, request);
  SetLastError(reply.status);
  return reply.status == ERROR_SUCCESS;
}

BOOL SetupDiSetClassInstallParamsW(HDEVINFO handle, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                                   DWORD paramsSize) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  SetDevice* device = data ? FindDevice(handle, data) : nullptr;
  if (data && !device) return FALSE;
  auto& slot = device ? device->propertyChange : set->propertyChange;
  if (!params) {
    slot.reset();
    return TRUE;
  }
  if (params->cbSize != sizeof(SP_CLASSINSTALL_HEADER)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (params->InstallFunction != DIF_PROPERTYCHANGE || paramsSize != sizeof(SP_PROPCHANGE_PARAMS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SP_PROPCHANGE_PARAMS change;
  std::memcpy(&change, params, sizeof(change));
  slot = change;
  return TRUE;
}

BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO handle, PSP_DEVINFO_DATA data) {
  DeviceInfoSet* set = FindSet(handle);
  if (!set) return FALSE;
  SetDevice* device = FindDevice(handle, data);
  if (!device) return FALSE;
  if (function != DIF_PROPERTYCHANGE) {
    SetLastError(ERROR_DI_DO_DEFAULT);
    return FALSE;
  }
  const auto& change = device->propertyChange ? device->propertyChange : set->propertyChange;
  if (!change) {
    SetLastError(ERROR_NO_CLASSINSTALL_PARAMS);
    return FALSE;
  }
  Writer request;
  request.String(device->instanceId).U32(change->StateChange).U32(change->Scope).U32(change->HwProfile);
  const auto reply = platform::daemon::Call(Request::DevicePropertyChange, request);
  SetLastError(reply.status);
  if (reply.status != ERROR_SUCCESS) return FALSE;
  if (Reader(reply.payload).U32() != 0) device->installFlags |= DI_NEEDREBOOT;
  return TRUE;
}

BOOL SetupDiGetDeviceInstallParamsW(HDEVINFO handle, PSP_DEVINFO_DATA data, PSP_DEVINSTALL_PARAMS_W params) {
  if (!FindSet(handle)) return FALSE;
  const SetDevice* device = data ? FindDevice(handle, data) : nullptr;
  if (data && !device) return FALSE;
  if (!params || params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_W)) {
    SetLastError(params ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(reinterpret_cast<BYTE*>(params) + sizeof(DWORD), 0, sizeof(*params) - sizeof(DWORD));
  params->Flags = device ? device->installFlags : 0;
  return TRUE;
}
