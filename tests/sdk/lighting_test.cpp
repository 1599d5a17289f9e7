// The lighting functions, master and HID-slave forms, against the chip's two
// lighting controllers as the device dump shows them.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sdk/sdk_fixture.h"

namespace {

using test::SdkTest;

// A field of "sdk led <controller> <led> …": the word after `field`, or the
// item `index` of a comma list.
std::string LedField(const std::string& controller, int led, const std::string& field, int index = -1) {
  // The blank after the LED number ends the prefix, so LED 1 cannot match a line of an LED 10.
  std::istringstream in(SdkTest::DumpLine("sdk led " + controller + " " + std::to_string(led) + " "));
  for (std::string word; in >> word;) {
    if (word != field) continue;
    in >> word;
    // A negative index asks for the word as it stands, for fields with a single value such as
    // speed or brightness.
    if (index < 0) return word;
    std::istringstream items(word);
    // Counts the comma-separated items from 0: index 2 of "A,B,C" gives "C". The stream works on
    // its own copy of the text, so reusing word for the items is fine.
    for (int i = 0; std::getline(items, word, ','); ++i) {
      if (i == index) return word;
    }
  }
  // Reached when the dump line, the field or the list item is missing. No case expects "?", so the
  // comparison fails and shows it.
  return "?";
}

// One lighting call and the place in the dump where its effect must appear. The same expected text
// is checked for every LED in leds, which is how calls for all LEDs are covered.
struct LightingCase {
  const char* name;
  std::function<int(const panel::DeviceSdkTable&)> call;
  const char* controller;
  std::vector<int> leds;
  const char* field;
  // Position in a comma list counted from 0, or -1 for a field with a single value.
  int index;
  const char* expected;
};

// LED 0 in a call addresses both LEDs, so those cases check 1 and 2. Palette entries are numbered
// from 1 in the calls, so entry 3 is item 2 of the dump's list; mode colours are numbered from 0,
// so colour 2 is item 2. Colours are shown as upper-case hex: 9, 240, 247 becomes 09F0F7.
TEST_F(SdkTest, LightingCallsSetTheAddressedControllerAndLeds) {
  const LightingCase cases[] = {
      {"mode by id, all LEDs",
       [](auto& s) { return s.fnDLLKV_SetRGB_Mode_ById(58, 0, 4, 20, 50, 0); },
       "master",
       {1, 2},
       "speed",
       -1,
       "20"},
      {"mode",
       [](auto& s) { return s.fnDLLKV_SetRGB_Mode(58, 2, 5, 33, 500); },
       "master",
       {2},
       "mode",
       -1,
       "5"},
      {"slave mode",
       [](auto& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Mode_Ex(1, 6, 7, 500); },
       "slave",
       {1},
       "mode",
       -1,
       "6"},
      {"palette by id",
       [](auto& s) { return s.fnDLLKV_SetRGB_Color_ById(58, 1, 3, 0x11, 0x22, 0x33, 50, 0); },
       "master",
       {1},
       "palette",
       2,
       "112233"},
      {"palette",
       [](auto& s) { return s.fnDLLKV_SetRGB_Color(58, 2, 7, 0xF5, 0x0A, 0xF5, 500); },
       "master",
       {2},
       "palette",
       6,
       "F50AF5"},
      {"slave palette",
       [](auto& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Color_Ex(2, 1, 9, 240, 247, 500); },
       "slave",
       {2},
       "palette",
       0,
       "09F0F7"},
      {"mode colour by id",
       [](auto& s) { return s.fnDLLKV_SetRGB_SingleColor_ById(58, 1, 2, 0xFF, 0x00, 0x00, 50, 0); },
       "master",
       {1},
       "colours",
       2,
       "FF0000"},
      {"mode colour",
       [](auto& s) { return s.fnDLLKV_SetRGB_SingleColor(58, 2, 4, 1, 2, 3, 500); },
       "master",
       {2},
       "colours",
       4,
       "010203"},
      {"slave mode colour",
       [](auto& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_SingleColor_Ex(1, 5, 4, 5, 6, 500); },
       "slave",
       {1},
       "colours",
       5,
       "040506"},
      {"brightness",
       [](auto& s) { return s.fnDLLKV_SetRGB_Brightness(58, 1, 6, 500); },
       "master",
       {1},
       "brightness",
       -1,
       "6"},
      {"slave brightness, all LEDs",
       [](auto& s) { return s.fnDLLKV_UsbHidSlave_SetRGB_Brightness_Ex(0, 3, 500); },
       "slave",
       {1, 2},
       "brightness",
       -1,
       "3"},
  };
  for (const LightingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.call(sdk), DLLKV_OK);
    // EXPECT rather than ASSERT, so that one wrong LED does not hide the other or the remaining
    // cases.
    for (int led : c.leds) EXPECT_EQ(LedField(c.controller, led, c.field, c.index), c.expected) << led;
  }
  // The chip has one lighting model: no other dump line tells a mode.
  std::istringstream dump(ChipDump());
  for (std::string line; std::getline(dump, line);) {
    if (line.find(" mode ") != std::string::npos) EXPECT_TRUE(line.starts_with("sdk led ")) << line;
  }
}

TEST_F(SdkTest, PaletteSizeBelongsToEachController) {
  // The controllers get different sizes, 7 and 3, so a call that reached the wrong one, or both,
  // would show in the two lines below.
  ASSERT_EQ(sdk.fnDLLKV_SetRGB_Step_ById(58, 7, 50, 0), DLLKV_OK);
  ASSERT_EQ(sdk.fnDLLKV_UsbHidSlave_SetRGB_Step_Ex(3, 500), DLLKV_OK);
  EXPECT_EQ(DumpLine("sdk lighting master"), "sdk lighting master palette-size 7");
  EXPECT_EQ(DumpLine("sdk lighting slave"), "sdk lighting slave palette-size 3");
  // The form without a device number must set the same master value: 5 replaces the 7 set through
  // the other form.
  ASSERT_EQ(sdk.fnDLLKV_SetRGB_Step(58, 5, 500), DLLKV_OK);
  EXPECT_EQ(DumpLine("sdk lighting master"), "sdk lighting master palette-size 5");
}

TEST_F(SdkTest, LightingValuesOutOfRangeAreRefused) {
  // Every call below must fail, so comparing the dump before and after shows that no refused value
  // was stored in part. ChipDump leaves out the HID handle lines, which change with each call.
  const std::string before = ChipDump();
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Mode(57, 1, 4, 20, 500), DLLKV_ERROR_REFUSED);  // no controller there
  // Address 0 is rejected as an argument, unlike 57, which is a usable address that nothing
  // answers.
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Mode(0, 1, 4, 20, 500), DLLKV_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Mode(58, 3, 4, 20, 500), DLLKV_ERROR_REFUSED);  // two LEDs
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Mode_ById(58, 1, 8, 20, 50, 0), DLLKV_ERROR_REFUSED);
  // Palette entries run from 1 to 7: entry 7 is set in an earlier test, while 8 here and 0 in the
  // next call are refused.
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Color(58, 1, 8, 1, 2, 3, 500), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Color_ById(58, 1, 0, 1, 2, 3, 50, 0), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_UsbHidSlave_SetRGB_Step_Ex(0, 500), DLLKV_ERROR_REFUSED);
  EXPECT_EQ(sdk.fnDLLKV_SetRGB_Step_ById(58, 7, 50, 1), DLLKV_ERROR_INVALID_PARAMETER);  // only device 0
  EXPECT_EQ(ChipDump(), before);
}

}  // namespace
