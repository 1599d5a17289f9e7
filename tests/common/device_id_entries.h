// Signed device-ID entries for tests, made as the signing tool makes them.
#pragma once

#include <stdexcept>
#include <string>

#include "base/text.h"
#include "tools/devid-sign/device_id_signing.h"

namespace test {

inline const std::string kUsbAudioId = "USB\\VID_7A3C&PID_72XX&REV_0100&MI_00";
inline const std::string kHidId = "USB\\VID_7A3C&PID_72XX&REV_0100&MI_03";

// "id,code" for `id`; aborts the test run if the ID cannot be signed.
inline std::string Entry(const std::string& id) {
  std::string error;
  const auto entry = SignHardwareId(id, &error);
  if (!entry) throw std::runtime_error("cannot sign " + id + ": " + error);
  return *entry;
}

inline std::wstring WideEntry(const std::string& id) { return base::Utf8ToWide(Entry(id)); }

// The code part of Entry(id).
inline std::wstring Code(const std::string& id) { return WideEntry(id).substr(id.size() + 1); }

}  // namespace test
