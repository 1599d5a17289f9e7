// The device nodes' registry properties, where Windows keeps them:
// HKLM\SYSTEM\CurrentControlSet\Enum\<instance id> for the global ones and
// the current hardware profile's Enum key for the config-specific flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/daemon/devices.h"
#include "platform/registry.h"

namespace kvdaemon {

// CONFIGFLAG_DISABLED / CSCONFIGFLAG_DISABLED.
constexpr uint32_t kConfigFlagDisabled = 0x1;

// Writes the node's key with its first properties unless it exists already
// (a device plugged again keeps what was changed).
void CreateNodeKey(const DeviceNode& node);

// The value behind an SPDRP_* property; nullopt when the property is not
// set, not one we keep, or the node has no key.
std::optional<platform::RegistryValue> ReadNodeProperty(const std::string& instanceId, uint32_t property);
// Sets the property, or deletes it when `value` is nullopt; a Windows error code.
uint32_t WriteNodeProperty(const std::string& instanceId, uint32_t property,
                           const std::optional<platform::RegistryValue>& value);

uint32_t ConfigFlags(const std::string& instanceId, bool configSpecific);
void SetConfigFlags(const std::string& instanceId, bool configSpecific, uint32_t flags);

}  // namespace kvdaemon
