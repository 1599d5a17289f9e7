// The SDK library's own commands to the 72xx chip, carried in HID output
// reports beside the register commands (register_reports.h).
//
// A command is a message: a 16-bit little-endian payload length, then the
// payload. It travels in output reports of the interface's full length:
//   byte 0  0 (no report IDs)
//   byte 1  kVendorGroup
//   byte 2  the command
//   byte 3  chunk number, 0 for the first (which starts a new message)
//   byte 4  0
//   5 …     the next bytes of the message
// When the chip holds the whole message it carries the command out and
// answers with a status and the answer bytes, in input reports of the same
// shape: byte 2 the command, byte 3 the chunk number, byte 4 the status, 5 …
// the answer. The input report shows answer chunk 0; FetchChunk with chunk
// number n in byte 3 shows chunk n of the last answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devicewire/register_reports.h"

namespace devicewire {

inline constexpr uint8_t kVendorGroup = 0x7A;

// The channels of the virtual 7.1 speaker block (Virtual7ch1Block), in the
// order the block carries their distances and then their angles.
inline constexpr std::array<const char*, 8> kVirtual71Channels = {"L", "R", "C", "SUB", "LS", "RS", "LB", "RB"};
inline constexpr size_t kVendorHeaderBytes = 5;
// Room for the header and, in the first report, the message length and a byte.
inline constexpr size_t kMinimumVendorReportBytes = 8;

enum class VendorCommand : uint8_t {
  Ping = 0x01,
  AudioCommand = 0x10,       // the 234-byte packet; answers the packet as the chip leaves it
  EncParameters = 0x11,      // 16 bytes
  Virtual7ch1OnOff = 0x20,   // 32-bit on/off
  Virtual7ch1Block = 0x21,   // the 68-byte speaker block
  Virtual7ch1Scalar = 0x22,  // 32-bit float
  EqConfig = 0x30,
  EqQuery = 0x31,  // answers 1 byte on/off
  EqOnOff = 0x32,  // 1 byte
  D3Config = 0x38,
  D3Query = 0x39,
  D3OnOff = 0x3A,
  I2cRead = 0x40,         // bus address, register, count; answers the bytes
  GpioMode = 0x48,        // pin, mode (0 input, 1 output)
  ButtonReport = 0x49,    // answers the next button report, or status NoData
  LedMode = 0x50,         // controller, LED, mode, speed
  LedColor = 0x51,        // controller, LED, palette slot, red, green, blue
  LedSingleColor = 0x52,  // controller, LED, mode, red, green, blue
  LedBrightness = 0x53,   // controller, LED, level
  LedStep = 0x54,         // controller, palette size
  FetchChunk = 0x7F,
};

enum class VendorStatus : uint8_t {
  Done = 0,
  UnknownCommand = 1,
  BadParameter = 2,
  BadSequence = 3,
  NoData = 4,
  Busy = 5,  // the device is still starting and cannot answer yet
};

// Lighting controllers: the one behind the HID interface, and the master
// addressed by its bus number.
inline constexpr uint8_t kHidSlaveController = 0;
inline constexpr uint8_t kMasterController = 58;
inline constexpr int kLedCount = 2;
inline constexpr int kPaletteSlots = 7;
inline constexpr int kLedModes = 8;
// The ENC strength within the 16-byte parameter block.
inline constexpr size_t kEncStrengthOffset = 8;

// A button report, the answer of ButtonReport: 0, 0x01, GPIO pins 0–7, pins
// 8–9, then 1 while the ENC button is held down.
inline constexpr size_t kButtonReportBytes = 5;
using ButtonReport = std::array<uint8_t, kButtonReportBytes>;
ButtonReport MakeButtonReport(uint16_t levels, bool pressed);

// How many message or answer bytes one report of `length` bytes carries.
constexpr size_t VendorChunkBytes(size_t length) { return length - kVendorHeaderBytes; }

// The output reports of `length` bytes (at least kMinimumVendorReportBytes)
// that carry `command` with `payload` (at most 0xFFFF bytes), chunk 0 first.
std::vector<Report> VendorCommandReports(size_t length, uint8_t command, std::span<const uint8_t> payload);
// Asks for chunk `chunk` of the last answer.
Report FetchChunkReport(size_t length, uint8_t chunk);
// Answer chunk `chunk` of `answer` (empty past its end), `length` bytes long.
Report VendorAnswerReport(size_t length, uint8_t command, uint8_t chunk, VendorStatus status,
                          std::span<const uint8_t> answer);

// A report of the vendor group read back: the header fields and the bytes
// after them.
struct VendorReport {
  uint8_t command = 0;
  uint8_t chunk = 0;
  uint8_t status = 0;  // answers only; 0 in output reports
  std::span<const uint8_t> bytes;
};
// nullopt for another group or a report shorter than kMinimumVendorReportBytes.
std::optional<VendorReport> ReadVendorReport(std::span<const uint8_t> report);

// The payload of a message once all of it has arrived (bytes after the
// payload are padding); nullopt while some is still to come.
std::optional<std::span<const uint8_t>> MessagePayload(std::span<const uint8_t> message);

}  // namespace devicewire
