// CDeviceIdMgr: one device-ID group, the hardware IDs the package accepts as
// its own devices. Each entry is "name,code": a hardware-ID pattern (the
// letter X, either case, matches any character) and a code proving it was
// issued by us — the name's 8-bit characters DES-encrypted with the built-in
// key (common/device_id_key.h) and written in Base64. Entries whose code does
// not decrypt to their own name are dropped.
//
// The groups live in the [USB_VID_PID] / [HID_VID_PID] sections of
// AudioConfig.cfg (any key names) and, once installed, under
// HKLM\SOFTWARE\<group name> as REG_SZ values "1", "2", … in name order
// (the 32-bit view on 64-bit Windows, as for all our programs).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "common/ini_mgr.h"
#include "platform/win_types.h"

inline constexpr const wchar_t* kUsbDeviceIdSection = L"USB_VID_PID";
inline constexpr const wchar_t* kHidDeviceIdSection = L"HID_VID_PID";
inline constexpr const wchar_t* kUsbDeviceIdGroup = L"KVN USB DeviceId Group";
inline constexpr const wchar_t* kHidDeviceIdGroup = L"KVN HID DeviceId Group";

class CDeviceIdMgr {
 public:
  // Name → code. Verified names hold only U+0000-U+007F and U+FF80-U+FFFF
  // (widened bytes), so the plain wide-string order is the order of their
  // 16-bit code units, the order the registry numbering follows.
  using EntryMap = std::map<std::wstring, std::wstring>;

  CDeviceIdMgr() = default;
  ~CDeviceIdMgr() { Clear(); }
  CDeviceIdMgr(const CDeviceIdMgr&) = delete;
  CDeviceIdMgr& operator=(const CDeviceIdMgr&) = delete;

  // Reads the entries of `section` (every value of the section, in file
  // order) and verifies them.
  //   0 success; 1 the file cannot be read (the group is left as it was);
  //   2 no such section; 3 the section has no entries; 4 an entry is
  //   malformed (entries verified before it stay usable).
  int ReadFromConfig(const std::wstring& configPath, const std::wstring& section);

  // Writes the verified entries to HKLM\SOFTWARE\<groupName> as "1", "2", …
  // in map order and removes higher-numbered values an earlier, longer group
  // left behind. 0 success; 1 the key or a value could not be written.
  int WriteToRegistry(const std::wstring& groupName);

  // Reads values "1", "2", … up to the first missing one and verifies them.
  // 0 success; 1 the key did not exist (it is created, empty, and the group
  // left as it was), cannot be opened, a value cannot be read, or an entry
  // is malformed.
  int ReadFromRegistry(const std::wstring& groupName);

  // True when a verified entry matches `hardwareId`: same length, equal
  // ignoring ASCII case, with the entry's X characters matching anything.
  bool IsSupportedId(const std::wstring& hardwareId) const;

  // Empties the raw and the verified entries.
  void Clear();

  // Verifies the raw entries into the map; the first verified entry of a name
  // wins. Entries without a comma, with a code that is not Base64, does not
  // decrypt or decrypts to another text are skipped. 1 (at once) when a name
  // or code is empty after trimming spaces; else 0.
  int VerifyEntries();

  // Base64 of `length` characters into `out`. The length must be a non-zero
  // multiple of 4 (else 1) and length / 4 × 3 less than `capacity` (else 2);
  // every character must be in the alphabet or '=' (else 3). Only in the last
  // group does '=' shorten the result (third place: one byte, fourth: two);
  // elsewhere it counts as the value 64.
  static int DecodeBase64(const char* text, size_t length, BYTE* out, size_t capacity, size_t* decodedLength);

  // DES-CBC decryption with the built-in key, zero vector and PKCS #5
  // padding, block by block with only the last block final.
  //   0 success (*plainLength set); -1 the length is not a multiple of 8;
  //   1 DES is not available; 2 the key is refused; 3 a block fails (bad
  //   padding, or no block at all); 4 `capacity` is below the encrypted length.
  static int DecryptDes(const BYTE* data, size_t length, BYTE* out, size_t capacity, size_t* plainLength);

  void AddRawEntry(const std::wstring& entry) { m_rawEntries.push_back(entry); }
  const std::vector<std::wstring>& RawEntries() const { return m_rawEntries; }
  const EntryMap& VerifiedEntries() const { return m_verifiedEntries; }

 private:
  CIniMgr m_reader;
  std::vector<std::wstring> m_rawEntries;
  EntryMap m_verifiedEntries;
};
