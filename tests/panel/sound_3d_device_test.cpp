// 3D sound on the chip: the activation's read of the switch (from the SDK or
// the EEPROM's mark) and the parameters it writes, the links and FBM as the
// registers show them.
#include <gtest/gtest.h>

#include "panel/sound/sound_3d.h"
#include "tests/panel/sound_page_fixture.h"

namespace test {
namespace {

class Sound3DTest : public SoundPageTest {
 protected:
  Sound3DTest() { sound3D.Begin(); }

  panel::Sound3D sound3D{window, image};
};

TEST_F(Sound3DTest, ActivationTakesTheSwitchFromTheDeviceOrItsEepromAndWritesTheRecord) {
  const struct {
    const char* what;
    bool eeprom3D;
    bool sdkOn;  // what the SDK's switch says before
    bool on;
  } cases[] = {
      {"both off: 3D stays off", false, false, false},
      {"the EEPROM's mark", true, false, true},
      {"the device's switch", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sound3D.SetEnabled(false);
    Device({"set-register", "0x100", c.sdkOn ? "0x80" : "0x00"});
    Device({"set-register", "0x18A", "0x00"});
    sound3D.Sync3DFromDevice(c.eeprom3D);
    EXPECT_EQ(sound3D.Enabled(), c.on);
    EXPECT_EQ(DumpLine("3d").substr(0, 6), c.on ? "3d on," : "3d off");
    // The activation bit and FBM, and with 3D on the parameters.
    const std::string line = DumpLine("register 0x018A");
    EXPECT_EQ(line, c.on ? "register 0x018A = 0x41" : "register 0x018A = 0x00");
    EXPECT_EQ(window.FindLabelByTag(35)->Caption(), L"10") << "the sliders show the record";
  }
}

TEST_F(Sound3DTest, AnInverseLinkMirrorsTheOtherChannelAndTheRegistersFollow) {
  sound3D.CycleLink(panel::kD3AlphaLinkTag);
  sound3D.CycleLink(panel::kD3AlphaLinkTag);
  sound3D.CycleLink(panel::kD3AlphaLinkTag);  // -1, 0, 1, 2: inverse
  EXPECT_EQ(window.Shown().alphaMode, 2);
  sound3D.Show3D();
  sound3D.PressSlider(35, 200);
  sound3D.DragTo(200 - 30);  // left alpha from row 145 to 115
  sound3D.EndDrag();
  EXPECT_EQ(window.FindImageByTag(37)->Top(), 215);
  EXPECT_EQ(DumpLine("register 0x018B"), "register 0x018B = 0xE3");
  EXPECT_EQ(DumpLine("register 0x018C"), "register 0x018C = 0x23");
  sound3D.ToggleFbm();
  EXPECT_EQ(DumpLine("register 0x018A"), "register 0x018A = 0x00") << "FBM off";
}

}  // namespace
}  // namespace test
