// Where presets come from besides the sliders: the texts of a profile, the
// default profile on RESET, and the equalizer kept in the device's EEPROM.
#include <array>
#include <cwchar>
#include <optional>

#include "common/config_reads.h"
#include "panel/core/device_sdk.h"
#include "panel/look/skin_folders.h"
#include "panel/look/split_items.h"
#include "panel/sound/equalizer.h"
#include "panel/sound/hid_session.h"
#include "panel/sound/profile_fields.h"
#include "platform/sync.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

constexpr size_t kPresetTextChars = 255;

// The EEPROM: control bytes at one I2C address, the equalizer banks (16
// bytes each) at the next.
constexpr BYTE kEepromControl = 0x50;
constexpr BYTE kEepromBanks = 0x51;
constexpr BYTE kValidRegister = 0x8D;
constexpr BYTE kBankRegister = 0x8E;
// Selectors 0x10 to 0x13 name banks 0 to 3.
constexpr BYTE kFirstBankSelector = 0x10;
constexpr int kBanks = 4;
constexpr BYTE kFlagByte = 7;
constexpr DWORD kBankReadPauseMs = 10;

bool ReadEeprom(BYTE address, BYTE reg, BYTE* value) {
  return DeviceSdk().fnDLLKV_Read_I2C_ById(address, reg, value, 1, 100, kSdkDeviceIndex) == 0;
}

// A control byte, read once more when the first read fails.
bool ReadControlByte(BYTE reg, BYTE* value) {
  return ReadEeprom(kEepromControl, reg, value) || ReadEeprom(kEepromControl, reg, value);
}

}  // namespace

// Only the five codes and enable_ come from the text; the flags and spare byte packed with them
// are the working record's.
void Equalizer::ApplyEqPresetText(const std::vector<std::wstring>& fields, int slot, int currentSlot) {
  const auto numbers = EqPresetNumbers(fields);
  if (!numbers) return;
  for (int band = 0; band < kEqBands; ++band) {
    record_.band[band] = static_cast<uint16_t>((*numbers)[band]);
    StoreEqPreset(slot);
  }
  enable_ = (*numbers)[kEqBands] != 0;
  // LoadEqPreset and ShowEqPreset both refill the record from the image, so taking currentSlot
  // last leaves the record and the page on the preset being shown.
  for (const int shown : {slot, currentSlot}) {
    LoadEqPreset(shown + 1);
    ShowEqPreset(shown);
    SetEQOnOff(enable_);
  }
}

// With defaultIni at 1 the preset comes from its key in the default profile, S2 for preset 2, else
// from EqRecord's defaults. The image and the page are updated even when the device then cannot be
// opened and the result is false.
bool Equalizer::ResetEq() {
  if (settings_.defaultIni == 1) {
    const std::wstring profile = PerUserFilePath(settings_.installFolderName, L"DefaultProfile.ini");
    if (!window_.DeviceActive()) window_.StopDeviceSync();
    const std::wstring key = L"S" + std::to_wstring(preset_);
    const std::wstring value = ReadConfigText(profile, L"EQ", key.c_str(), kPresetTextChars);
    ApplyEqPresetText(SplitItems(value), preset_ - 1, preset_ - 1);
  } else {
    record_ = EqRecord{};
  }
  PackEqBlock(EqPresetOffset(preset_), record_, image_);
  ShowEqPreset(preset_ - 1);
  const HidSession device(window_.VendorId(), window_.ProductId());
  if (!device.Opened()) return false;
  // The bands go out slider by slider, then the preset's own codes: a
  // slider's row gives back its code only to a third of a step.
  if (window_.DeviceSync()) {
    // WriteEqBand replaces the record's code with the one read off the slider, so the exact codes
    // are kept here and put back before the final write.
    const EqRecord preset = record_;
    for (int band = 0; band < kEqBands; ++band) WriteEqBand(kEqFirstSliderTag + band, true);
    record_ = preset;
    if (WriteEqRegisters(device.Handle(), record_) != 0) return false;
  }
  return true;
}

// Reads the bank choice and the flag byte first, and the bands only if the valid bit is set;
// otherwise the default flat bands go into S1. The result passes through ApplyEqPresetText, so it
// reaches image, chip and page the way a profile's text does.
int Equalizer::ReadEqFromEeprom() {
  flat_ = false;
  bool valid = false;
  BYTE byte = 0;
  if (ReadEeprom(kEepromControl, kValidRegister, &byte))
    valid = byte & 0x01;
  else
    ReadEeprom(kEepromControl, kValidRegister, &byte);
  BYTE selector = 0;
  int bank = 0;
  // An unreadable or out-of-range selector falls back to bank 0. Selector 0x12 gives bank 2, which
  // starts at byte 32 and has its flag byte at 39.
  if (ReadControlByte(kBankRegister, &selector) && selector >= kFirstBankSelector &&
      selector < kFirstBankSelector + kBanks)
    bank = selector - kFirstBankSelector;
  const BYTE first = static_cast<BYTE>(16 * bank);

  BYTE flags = 0;
  if (!ReadEeprom(kEepromBanks, first + kFlagByte, &flags)) return 1;
  // Either value counts as nothing stored: enable_ and preset S1 stay as they were, and flat_
  // makes SetEQOnOff switch off.
  if (flags == 0x00 || flags == 0xFF) {
    flat_ = true;
    return 2;
  }
  // The bit is inverted: set means the equalizer is off.
  enable_ = !(flags & 0x80);
  eeprom3D_ = flags & 0x10;

  EqRecord stored;
  if (valid) {
    uint8_t block[16] = {};
    // Bytes 0 to 7 hold all five codes; the rest of the block stays zero, and only the codes are
    // used from it.
    for (BYTE i = 0; i <= kFlagByte; ++i) {
      if (i > 0) Sleep(kBankReadPauseMs);
      if (!ReadEeprom(kEepromBanks, first + i, &block[i])) return 2;
    }
    stored = UnpackEqBlock(block);
    // Maps the 12-bit range 0 to 4095 onto the sliders' 512 to 2559; 1024 stays 1024 and 2048
    // becomes 1536.
    for (uint16_t& code : stored.band) code = static_cast<uint16_t>((code + 1024) >> 1);
  }
  std::vector<std::wstring> fields;
  for (const uint16_t code : stored.band) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"0x%X", code);
    fields.emplace_back(text);
  }
  fields.push_back(std::to_wstring(enable_ ? 1 : 0));
  ApplyEqPresetText(fields, 0, preset_ - 1);
  if (IsFlat(stored)) flat_ = true;
  return 0;
}

// ReadEqFromEeprom sets flat_ and enable_, so it must come before SetEQOnOff. If the flag byte
// cannot be read, enable_ keeps its earlier value.
void Equalizer::SyncEqFromDevice() {
  int state = 0;
  const DeviceSdkTable& sdk = DeviceSdk();
  if (sdk.fnDLLKV_IsEQ_Enable_ById(&state, kSdkDeviceIndex) != 0) sdk.fnDLLKV_IsEQ_Enable_ById(&state, kSdkDeviceIndex);
  ReadEqFromEeprom();
  SetEQOnOff(enable_);
}

}  // namespace panel
