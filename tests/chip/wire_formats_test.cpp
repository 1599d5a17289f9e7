// The reports and requests the panel and the SDK library build, byte for
// byte as the device documents them: the chip reads them with the same
// library, so only a fixed layout catches a field in the wrong place.
#include <gtest/gtest.h>

#include <vector>

#include "devicewire/filter_requests.h"
#include "devicewire/register_reports.h"
#include "devicewire/vendor_messages.h"

namespace devicewire {
namespace {

struct BuiltReport {
  const char* name;
  Report built;
  Report expected;
};

TEST(WireFormatsTest, ReportsCarryTheirFieldsWhereTheDeviceReadsThem) {
  const std::vector<uint8_t> ledMode{58, 1, 3, 5};
  const std::vector<Report> modeReports = VendorCommandReports(8, 0x50, ledMode);
  ASSERT_EQ(modeReports.size(), 2u) << "six message bytes in chunks of three";
  const BuiltReport cases[] = {
      {"address", AddressReport(8, 0x0122), {0, 0x60, 0x22, 0x01, 0x10, 0, 0, 0}},
      {"write data", WriteDataReport(8, 0xA5), {0, 0x60, 0xA5, 0x01, 0x20, 0, 0, 0}},
      {"GPIO write, pins 0, 3 and 9", GpioWriteReport(8, 0x209), {0, 0x60, 0x09, 0xFF, 0x3E, 0, 0, 0}},
      {"GPIO read", GpioReadReport(8), {0, 0x60, 0, 0, 0x30, 0, 0, 0}},
      {"clear", ClearReport(8), Report(8, 0)},
      {"address cut to a four-byte report", AddressReport(4, 0x0130), {0, 0x60, 0x30, 0x01}},
      {"vendor chunk 0: length, then payload", modeReports[0], {0, 0x7A, 0x50, 0, 0, 4, 0, 58}},
      {"vendor chunk 1", modeReports[1], {0, 0x7A, 0x50, 1, 0, 1, 3, 5}},
      {"fetch chunk", FetchChunkReport(8, 2), {0, 0x7A, 0x7F, 2, 0, 0, 0, 0}},
      {"answer chunk 1 of nine bytes",
       VendorAnswerReport(8, 0x40, 1, VendorStatus::Done, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}),
       {0, 0x7A, 0x40, 1, 0, 4, 5, 6}},
      {"answer past its end",
       VendorAnswerReport(8, 0x49, 0, VendorStatus::NoData, {}),
       {0, 0x7A, 0x49, 0, 4, 0, 0, 0}},
  };
  for (const BuiltReport& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
  const ButtonReport pressed = MakeButtonReport(0x2FB, true);
  EXPECT_EQ(pressed, (ButtonReport{0, 0x01, 0xFB, 0x02, 1}));
}

TEST(WireFormatsTest, FilterRequestsUseTheDriversCodesAndWords) {
  EXPECT_EQ(kFilterBeginRequest, 0x00223190u);
  EXPECT_EQ(kFilterEndRequest, 0x00223028u);
  EXPECT_EQ(kFilterSetEffectMode, 0x08232008u);
  EXPECT_EQ(kFilterSetEffectEnable, 0x08232000u);
  EXPECT_EQ(BeginRequestWords().first, 1u);
  const FilterWords end = EndRequestWords(0x0203, 9);
  EXPECT_EQ(end.first, 0x02030001u);
  EXPECT_EQ(end.second, 9u);
  EXPECT_TRUE(IsTaggedRequest(end));
  EXPECT_FALSE(IsTaggedRequest({0x00010002, 0}));
  EXPECT_EQ(FilterDevicePath(0x7A3C, 0x0A1F), "\\\\.\\Class#UsbAudioExtension&7A3C&0A1F");
}

}  // namespace
}  // namespace devicewire
