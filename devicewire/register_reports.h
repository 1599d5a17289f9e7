// The chip's register commands in HID reports. The interface has no report
// IDs, so byte 0 of every report is 0; bytes not named are 0. Output reports
// of the command group carry 0x60 in byte 1 and the command in byte 4:
//   address     bytes 2–3 the register address, little endian       0x10
//   write data  byte 2 the value for the selected register, byte 3 1 0x20
//   GPIO write  byte 2 pins 0–7 (pin n in bit n), byte 3 0xFF       0x3C, plus
//                                             pin 8 in bit 0 and pin 9 in bit 1
//   GPIO read                                                       0x30
// The clear report, bytes 0–4 all 0, ends an exchange. The input report that
// answers an address carries the register's value in byte 2; the one that
// answers a GPIO read pins 0–7 in byte 2 and pins 8–9 in bits 0–1 of byte 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace devicewire {

using Report = std::vector<uint8_t>;

// Byte 1 of every command report names its group.
inline constexpr size_t kGroupByte = 1;
inline constexpr uint8_t kRegisterGroup = 0x60;
inline constexpr int kGpioPins = 10;
// Bytes 0–4 carry every command; a report shorter than that carries what fits.
inline constexpr size_t kRegisterCommandBytes = 5;
// Where an answer carries a register's value (and pins 0–7 of a GPIO read).
inline constexpr size_t kAnswerValueByte = 2;

enum class RegisterCommand : uint8_t {
  Address = 0x10,
  WriteData = 0x20,
  GpioRead = 0x30,
  GpioWrite = 0x3C,  // the low two bits carry pins 8–9
};

// Output reports of `length` bytes.
Report AddressReport(size_t length, uint16_t address);
Report WriteDataReport(size_t length, uint8_t value);
Report GpioWriteReport(size_t length, uint16_t levels);  // pin n in bit n
Report GpioReadReport(size_t length);
Report ClearReport(size_t length);

// What an output report of the command group asks of the chip.
struct RegisterRequest {
  RegisterCommand command = RegisterCommand::Address;
  uint16_t address = 0;  // Address
  uint8_t value = 0;     // WriteData
  uint16_t levels = 0;   // GpioWrite
};

// Bytes 0–4, as far as the report reaches, are all 0.
bool IsClearReport(std::span<const uint8_t> report);
// nullopt for a report of another group, one too short to carry byte 4, or
// a command the chip does not know.
std::optional<RegisterRequest> ReadRegisterRequest(std::span<const uint8_t> report);

// The chip's answers, as long as the fields they carry; the transport pads
// them to the input report length.
Report RegisterAnswer(uint8_t value);
Report GpioAnswer(uint16_t levels);
// The pins of a GPIO read's answer (at least four bytes long), pin n in bit n.
uint16_t GpioLevelsOf(std::span<const uint8_t> answer);

}  // namespace devicewire
