#include "panel/core/device_audio_command.h"

#include <array>
#include <cstring>

#include "panel/core/device_sdk.h"

namespace panel {

int KVN_AudioSetOnOff(BYTE group, BYTE operation, DWORD value) {
  std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH> packet{};
  packet[0] = group;
  packet[1] = operation;
  std::memcpy(&packet[2], &value, sizeof(value));
  DWORD length = DLLKV_AUDIO_COMMAND_LENGTH;
  return DeviceSdk().fnDLLKV_AudioCommand(packet.data(), &length);
}

}  // namespace panel
