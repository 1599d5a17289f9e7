/*
 * Builds fixed-size packets for the SDK's audio command and sends them through one helper. The
 * setters fill the payload, while the reader sends it empty and takes the answer from the same
 * buffer.
 */
#include "panel/core/device_audio_command.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "panel/core/device_sdk.h"

namespace panel {
namespace {

using AudioPacket = std::array<BYTE, DLLKV_AUDIO_COMMAND_LENGTH>;

constexpr size_t kPayloadOffset = 2;
constexpr size_t kSecondAnswerOffset = 134;

AudioPacket Packet(BYTE group, BYTE operation) {
  // Zero-initialised, so payload bytes a caller does not fill go out as 0.
  AudioPacket packet{};
  packet[0] = group;
  packet[1] = operation;
  return packet;
}

int Send(AudioPacket& packet) {
  DWORD length = DLLKV_AUDIO_COMMAND_LENGTH;
  return DeviceSdk().fnDLLKV_AudioCommand(packet.data(), &length);
}

}  // namespace

int KVN_AudioSetOnOff(BYTE group, BYTE operation, DWORD value) {
  AudioPacket packet = Packet(group, operation);
  // Little-endian on Windows: the value 1 becomes 01 00 00 00 in bytes 2 to 5.
  std::memcpy(&packet[kPayloadOffset], &value, sizeof(value));
  return Send(packet);
}

int KVN_AudioSetCommand(BYTE group, BYTE operation, const BYTE* bytes, size_t count) {
  AudioPacket packet = Packet(group, operation);
  // At most 232 bytes fit (234 - 2); any beyond that are dropped silently.
  std::copy_n(bytes, std::min(count, packet.size() - kPayloadOffset), &packet[kPayloadOffset]);
  return Send(packet);
}

int KVN_AudioGetAll(BYTE group, BYTE operation, BYTE* out1, size_t count1, BYTE* out2, size_t count2) {
  AudioPacket packet = Packet(group, operation);
  const int result = Send(packet);
  // On failure neither output buffer is touched.
  if (result != 0) return result;
  // The first block holds at most 132 bytes (134 - 2) and the second 100 (234 - 134). A larger
  // count leaves the rest of the caller's buffer unwritten.
  std::copy_n(&packet[kPayloadOffset], std::min(count1, kSecondAnswerOffset - kPayloadOffset), out1);
  std::copy_n(&packet[kSecondAnswerOffset], std::min(count2, packet.size() - kSecondAnswerOffset), out2);
  return result;
}

int KVN_AudioSetOnOff_ENC(bool on) {
  const int result = KVN_AudioSetOnOff(kAudioGroupEnc, kAudioOperationOnOff, on ? 1 : 0);
  return result == 0 ? 0 : KVN_AudioSetOnOff(kAudioGroupEnc, kAudioOperationOnOff, on ? 1 : 0);
}

}  // namespace panel
