// Telling a device's IDs from its hardware ID or interface path.
#include "panel/core/device_discovery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VidPidCase {
  const wchar_t* text;
  WORD vendorId;
  WORD productId;
};

TEST(ParseVidPid, ReadsTheHexNumbersBehindTheirPrefixes) {
  const VidPidCase cases[] = {
      {L"USB\\VID_7A3C&PID_721F&REV_0100&MI_00", 0x7A3C, 0x721F},
      {L"\\\\?\\hid#Vid_7a3c&Pid_72ab&mi_03#7&1a2b", 0x7A3C, 0x72AB},  // lower-case prefixes and digits
      {L"USB\\VID_7A3C", 0x7A3C, 0},                                   // no product part
      {L"USB\\PID_721F", 0, 0},                                        // no vendor part: nothing read
      {L"", 0, 0},
      {L"USB\\VID_7A&PID_1", 0x7A, 0x1},                         // reading stops at a non-hex character
      {L"USB\\VID_12345&PID_ABCDE", 0x1234, 0xABCD},             // only four characters count
      {L"USB\\vid_7A3C&pid_721F", 0, 0},                         // only "VID_" and "Vid_" are prefixes
      {L"VID_G123&PID_0001", 0, 1},                              // no digit at all reads 0
      {L"Vid_1111&VID_2222&Pid_3333&PID_4444", 0x2222, 0x4444},  // the upper-case prefix first
  };
  for (const VidPidCase& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
    WORD vendorId = 0xFFFF, productId = 0xFFFF;
    panel::ParseVidPid(c.text, &vendorId, &productId);
    EXPECT_EQ(vendorId, c.vendorId);
    EXPECT_EQ(productId, c.productId);
  }
}

}  // namespace
