#include "common/config_reads.h"

#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"
#include "ui/sysutils.h"

namespace {

constexpr const wchar_t* kFile = L"C:\\AudioConfig.cfg";

class ConfigReads : public ::testing::Test {
 protected:
  void Write(const std::string& text) { test::WriteMachineFile(machine_, "AudioConfig.cfg", text); }
  test::TestMachine machine_;
};

TEST_F(ConfigReads, V7ch1ScalarIsKeptInTenths) {
  struct Case {
    const char* line;
    float factor;
  };
  const Case cases[] = {
      {"V7ch1Scalar=15", 1.5f},  {"", 2.0f},
      {"V7ch1Scalar=", 2.0f},    {"V7ch1Scalar=0", 0.0f},
      {"V7ch1Scalar=abc", 0.0f}, {"V7ch1Scalar=25x", 2.5f},
      {"V7ch1Scalar=-5", -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Write(std::string("[DefaultSet]\r\n") + c.line + "\r\n");
    EXPECT_FLOAT_EQ(ReadV7ch1Scalar(kFile), c.factor);
  }
}

TEST_F(ConfigReads, IntegersAreLenientWithTheirAbsentValue) {
  Write("[Mic]\r\nMonitor=0\r\n[DefaultSet]\r\nEncGpio=7\r\n");
  EXPECT_EQ(ReadConfigInt(kFile, L"Mic", L"Monitor", 1), 0);
  EXPECT_EQ(ReadConfigInt(kFile, L"DefaultSet", L"EncGpio"), 7);  // with no EncButtonMode beside it
  EXPECT_EQ(ReadConfigInt(kFile, L"DefaultSet", L"EncButtonMode"), 0);
  Write("[DefaultSet]\r\n");
  EXPECT_EQ(ReadConfigInt(kFile, L"Mic", L"Monitor", 1), 1);
}

TEST_F(ConfigReads, TextIsCutToItsBuffer) {
  const std::string forty(40, 'h');
  const std::string long300(300, 'p');
  Write("[TrayIconHint]\r\nHintName=" + forty + "\r\n[LastINI]\r\nPath=" + long300 +
        "\r\n[Skin]\r\nDefaultSkin=" + long300 + "\r\n");
  EXPECT_EQ(ReadConfigText(kFile, L"TrayIconHint", L"HintName"), std::wstring(31, L'h'));
  EXPECT_EQ(ReadConfigText(kFile, L"Skin", L"DefaultSkin", kChoiceValueChars), std::wstring(127, L'p'));
  EXPECT_EQ(ReadConfigText(kFile, L"LastINI", L"Path", kPathValueChars), std::wstring(255, L'p'));
  EXPECT_EQ(ReadConfigText(kFile, L"LastINI", L"Missing", kPathValueChars), L"");
}

TEST_F(ConfigReads, StrictIntegersRaiseTheConversionError) {
  Write("[Skin]\r\nRegionCut=1\r\n[Simple]\r\nEnable=yes\r\n");
  EXPECT_EQ(ReadConfigIntStrict(kFile, L"Skin", L"RegionCut"), 1);
  try {
    ReadConfigIntStrict(kFile, L"Simple", L"Enable");
    FAIL() << "no conversion error";
  } catch (const ui::EConvertError& error) {
    EXPECT_EQ(error.Message(), L"'yes' is not a valid integer value");
  }
  EXPECT_THROW(ReadConfigIntStrict(kFile, L"Simple", L"Missing"), ui::EConvertError);
}

}  // namespace
