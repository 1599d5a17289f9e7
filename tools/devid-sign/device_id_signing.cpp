/*
 * Builds the signed text for a hardware ID and proves it before handing it out. SignHardwareId
 * first runs HardwareIdProblem, then encrypts and Base64-encodes the ID, then feeds the finished
 * entry to a new CDeviceIdMgr. A failure at one of these steps gives nullopt and a message in
 * `error`.
 */
#include "tools/devid-sign/device_id_signing.h"

#include <vector>

#include "base/text.h"
#include "common/device_id_key.h"
#include "common/device_id_mgr.h"
#include "platform/crypto.h"

namespace {

// Verification decodes a code into 1,024 bytes: 1,016 encrypted bytes at most.
constexpr size_t kLongestHardwareId = 1015;

}  // namespace

std::string HardwareIdProblem(std::string_view hardwareId) {
  if (hardwareId.empty()) return "a hardware ID cannot be empty";
  if (hardwareId.size() > kLongestHardwareId) {
    return "a hardware ID can hold at most " + std::to_string(kLongestHardwareId) + " characters";
  }
  for (const char c : hardwareId) {
    // Bytes above 0x7F are refused whether char is signed or not: they are negative and fail the
    // first test, or large and fail the second.
    if (c < 0x20 || c > 0x7E) return "a hardware ID holds printable ASCII characters only";
    if (c == ',') return "a hardware ID cannot hold a comma";
  }
  if (hardwareId.front() == ' ' || hardwareId.back() == ' ') {
    return "a hardware ID cannot begin or end with a space";
  }
  return {};
}

std::optional<std::string> SignHardwareId(std::string_view hardwareId, std::string* error) {
  *error = HardwareIdProblem(hardwareId);
  if (!error->empty()) return std::nullopt;

  platform::DesCbc des;
  std::vector<BYTE> cipher;
  if (!des.Acquire() || !des.SetKey(kDeviceIdKey, platform::DesCbc::Direction::Encrypt) ||
      !des.Update(reinterpret_cast<const BYTE*>(hardwareId.data()), hardwareId.size(), true, &cipher)) {
    *error = des.Error();
    return std::nullopt;
  }
  const std::string entry =
      std::string(hardwareId) + ',' + platform::Base64Encode(cipher.data(), cipher.size());

  // A fresh manager holds just this entry, so one verified entry can only be this one.
  CDeviceIdMgr check;
  check.AddRawEntry(base::Utf8ToWide(entry));
  if (check.VerifyEntries() != 0 || check.VerifiedEntries().size() != 1) {
    *error = "the entry for \"" + std::string(hardwareId) + "\" does not verify";
    return std::nullopt;
  }
  return entry;
}
