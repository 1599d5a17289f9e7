// The exports the control panel calls for its sound features, carried out
// on the active device.
#include <array>
#include <cstdint>
#include <span>

#include "devicewire/register_reports.h"
#include "payloads/sdk/device_call.h"

using dllkv::ActiveDevice;
using dllkv::BytesOf;
using dllkv::DeviceLink;
using dllkv::OnActiveDevice;
using dllkv::VendorCommand;

namespace {

// A switch the chip keeps as one byte, 0 or 1.
int SendSwitch(VendorCommand command, int on, int id) {
  if (on != 0 && on != 1) return DLLKV_ERROR_INVALID_PARAMETER;
  const std::array<uint8_t, 1> payload{static_cast<uint8_t>(on)};
  return OnActiveDevice(id, [&](DeviceLink& link) { return link.Exchange(command, payload); });
}

int QuerySwitch(VendorCommand command, int* on, int id) {
  if (!on) return DLLKV_ERROR_INVALID_PARAMETER;
  std::array<uint8_t, 1> answer{};
  const int result = OnActiveDevice(id, [&](DeviceLink& link) { return link.Exchange(command, {}, answer); });
  if (result == DLLKV_OK) *on = answer[0];
  return result;
}

int SendCommand(VendorCommand command, std::span<const uint8_t> payload) {
  return OnActiveDevice(0, [&](DeviceLink& link) { return link.Exchange(command, payload); });
}

}  // namespace

extern "C" int DLLKV_SetActive_Device(WORD vendorId, WORD productId) {
  std::lock_guard lock(dllkv::LinkMutex());
  DeviceLink& link = ActiveDevice();
  const int opened = link.Open(vendorId, productId);
  // A device that opens but does not answer the library's commands is not ours.
  return opened != DLLKV_OK ? opened : link.Exchange(VendorCommand::Ping, {});
}

extern "C" int DLLKV_AudioCommand(BYTE* packet, DWORD* length) {
  if (!packet || !length || *length != DLLKV_AUDIO_COMMAND_LENGTH) return DLLKV_ERROR_INVALID_PARAMETER;
  // The chip answers with the packet from offset 2 on; it replaces the
  // caller's bytes only when the whole answer arrived.
  std::array<uint8_t, DLLKV_AUDIO_COMMAND_LENGTH - 2> answer{};
  const int result = OnActiveDevice(0, [&](DeviceLink& link) {
    return link.Exchange(VendorCommand::AudioCommand, std::span<const uint8_t>(packet, *length), answer);
  });
  if (result == DLLKV_OK) std::copy(answer.begin(), answer.end(), packet + 2);
  return result;
}

extern "C" int DLLKV_SetEnc_Parameters(const BYTE* parameters) {
  if (!parameters) return DLLKV_ERROR_INVALID_PARAMETER;
  return SendCommand(VendorCommand::EncParameters,
                     std::span<const uint8_t>(parameters, DLLKV_ENC_PARAMETERS_LENGTH));
}

extern "C" int DLLKV_SetVirtual7ch1_OnOff(int on) {
  if (on != 0 && on != 1) return DLLKV_ERROR_INVALID_PARAMETER;
  return SendCommand(VendorCommand::Virtual7ch1OnOff, BytesOf<int32_t>(on));
}

extern "C" int DLLKV_SetVirtual7ch1(const DllkvVirtual7ch1Block* block) {
  if (!block) return DLLKV_ERROR_INVALID_PARAMETER;
  return SendCommand(VendorCommand::Virtual7ch1Block,
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block), sizeof(*block)));
}

extern "C" int DLLKV_SetVirtual7ch1_Scalar(float scalar) {
  return SendCommand(VendorCommand::Virtual7ch1Scalar, BytesOf(scalar));
}

extern "C" int DLLKV_ConfigEQ_ById(int id) {
  return OnActiveDevice(id, [](DeviceLink& link) { return link.Exchange(VendorCommand::EqConfig, {}); });
}

extern "C" int DLLKV_IsEQ_Enable_ById(int* on, int id) { return QuerySwitch(VendorCommand::EqQuery, on, id); }

extern "C" int DLLKV_SetEQ_OnOff_ById(int on, int id) { return SendSwitch(VendorCommand::EqOnOff, on, id); }

extern "C" int DLLKV_Config3D_ById(int id) {
  return OnActiveDevice(id, [](DeviceLink& link) { return link.Exchange(VendorCommand::D3Config, {}); });
}

extern "C" int DLLKV_Is3D_Enable_ById(int* on, int id) { return QuerySwitch(VendorCommand::D3Query, on, id); }

extern "C" int DLLKV_Set3D_OnOff_ById(int on, int id) { return SendSwitch(VendorCommand::D3OnOff, on, id); }

extern "C" int DLLKV_Read_I2C_ById(BYTE address, BYTE reg, BYTE* data, int length, int, int id) {
  if (!data || length < 1 || length > 256) return DLLKV_ERROR_INVALID_PARAMETER;
  const std::array<uint8_t, 4> payload{address, reg, static_cast<uint8_t>(length & 0xFF),
                                       static_cast<uint8_t>(length >> 8)};
  return OnActiveDevice(id, [&](DeviceLink& link) {
    return link.Exchange(VendorCommand::I2cRead, payload,
                         std::span<uint8_t>(data, static_cast<size_t>(length)));
  });
}

extern "C" int DLLKV_Write_Register_ById(WORD address, BYTE value, int id) {
  return OnActiveDevice(id, [&](DeviceLink& link) { return link.WriteRegister(address, value); });
}

extern "C" int DLLKV_Read_Register_ById(WORD address, BYTE* value, int id) {
  if (!value) return DLLKV_ERROR_INVALID_PARAMETER;
  return OnActiveDevice(id, [&](DeviceLink& link) { return link.ReadRegister(address, value); });
}

extern "C" int DLLKV_SetGpioModeEx_ById(int pin, int mode, int id) {
  if (pin < 0 || pin >= devicewire::kGpioPins || (mode != 0 && mode != 1))
    return DLLKV_ERROR_INVALID_PARAMETER;
  const std::array<uint8_t, 2> payload{static_cast<uint8_t>(pin), static_cast<uint8_t>(mode)};
  return OnActiveDevice(id,
                        [&](DeviceLink& link) { return link.Exchange(VendorCommand::GpioMode, payload); });
}
