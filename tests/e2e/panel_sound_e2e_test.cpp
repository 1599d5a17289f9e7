// The equalizer, 3D sound and sound-field pages of the installed panel,
// used as a person uses them (drags, clicks) with the headset plugged in;
// what the headset got is read from `kvmachine device dump`: its registers,
// the SDK's switches and the filter driver's effect.
#include <map>

#include "tests/e2e/installed_panel.h"

namespace e2e {
namespace {

// The skin at 1920x1080 (folder 1366x768): the band sliders travel 120 rows
// from row 130, so a drag of 200 rows reaches either end.
constexpr int kBeyondTravel = 200;

class PanelSoundTest : public SharedPanelTest<PanelSoundTest> {
 public:
  static void Prepare(InstalledPanel& panel) { panel.ShowFromTray(); }

 protected:
  static std::string Dump() { return p().Kv({"device", "dump"}).out; }
  static int Register(int address) {
    const auto registers = Registers(p());
    const auto found = registers.find(address);
    return found == registers.end() ? -1 : found->second;
  }
  // The chip's switch `name` ("equalizer", "3d": register 0x100's bits the
  // SDK's on/off sets) as the dump shows it: "1" on, "0" off.
  static std::string SdkSwitch(const std::string& name) {
    const std::string dump = Dump();
    if (dump.find("\n  " + name + " on,") != std::string::npos) return "1";
    if (dump.find("\n  " + name + " off,") != std::string::npos) return "0";
    return "";
  }
  // The written band registers 0x120 to 0x129, by address.
  static std::map<int, int> BandRegisters() {
    std::map<int, int> bands = Registers(p());
    std::erase_if(bands, [](const auto& entry) { return entry.first < 0x120 || entry.first > 0x129; });
    return bands;
  }

  static void ShowPage(const std::string& pageLabel) { Click(pageLabel); }
  static std::string Caption(const std::string& control) { return Field(p().State(control), "caption"); }
  static std::string Source(const std::string& control) { return Field(p().State(control), "source"); }

  // Every band of the shown preset back to the middle (0 dB).
  static void FlattenBands() {
    for (const char* band : {"60", "300", "1200", "3600", "12000"}) {
      const std::string slider = std::string("EQ") + band + "HzSliderImage";
      Drag(slider, kBeyondTravel);
      Drag(slider, -60);
    }
  }
};

TEST_F(PanelSoundTest, ABandSliderWritesItsCodeAtBothEndsAndTheMiddle) {
  ShowPage("PageEQLabel");
  const struct {
    int dy;
    int low, high;
    const char* label;
  } steps[] = {
      {-kBeyondTravel, 0xFF, 0x09, "9ff"},  // the top, the upper half stretched three times
      {kBeyondTravel, 0x00, 0x02, "200"},   // the bottom
      {-60, 0x00, 0x04, "400"},             // the middle: 0 dB
      {-kBeyondTravel, 0xFF, 0x09, "9ff"},  // and back
  };
  for (const auto& step : steps) {
    Drag("EQ60HzSliderImage", step.dy);
    EXPECT_EQ(Register(0x120), step.low) << step.label;
    EXPECT_EQ(Register(0x121), step.high) << step.label;
    EXPECT_EQ(Caption("EQ60HzValueLabel"), step.label);
  }
  EXPECT_EQ(IntField(p().State("EQ60HzSliderImage"), "top"), 130) << "0x9FF shows at the top of the travel";
  FlattenBands();
  EXPECT_EQ(IntField(p().State("EQ60HzSliderImage"), "top"), 190) << "0x400 shows at the middle";
}

// Another skin puts its own pictures on the page; the sliders stay at their codes.
TEST_F(PanelSoundTest, ASkinChangeKeepsTheSlidersAtTheirValues) {
  ShowPage("PageEQLabel");
  Drag("EQ60HzSliderImage", -kBeyondTravel);
  ShowPage("Page3DLabel");
  Drag("D3LBetaSliderImage", -kBeyondTravel);
  p().ChooseMenu("Ember");
  Settle();
  EXPECT_NE(Source("EQ60HzSliderImage").find("\\Ember\\"), std::string::npos) << Source("EQ60HzSliderImage");
  EXPECT_EQ(IntField(p().State("EQ60HzSliderImage"), "top"), 130);
  EXPECT_EQ(Caption("EQ60HzValueLabel"), "9ff");
  EXPECT_EQ(IntField(p().State("D3LBetaSliderImage"), "top"), 105);
  EXPECT_EQ(Caption("D3LBetaValueLabel"), "15");
  p().ChooseMenu("Graphite");
  Settle();
  Click("D3ResetImage");
  ShowPage("PageEQLabel");
  FlattenBands();
}

// The last band's register carries the equalizer's flags in its upper bits.
TEST_F(PanelSoundTest, TheTopBandKeepsTheFlagBitsOfItsRegister) {
  ShowPage("PageEQLabel");
  Drag("EQ12000HzSliderImage", -kBeyondTravel);
  EXPECT_EQ(Register(0x128), 0xFF);
  EXPECT_EQ(Register(0x129), 0xE9);
  Drag("EQ12000HzSliderImage", kBeyondTravel);
  EXPECT_EQ(Register(0x129), 0xE2);
  FlattenBands();
  EXPECT_EQ(Register(0x129), 0xE4);
}

// A flat equalizer switches the chip's equalizer off while EQ-EN stays on.
TEST_F(PanelSoundTest, TheLastBandBackToTheMiddleSwitchesTheChipsEqualizerOffUntilOneMovesAgain) {
  ShowPage("PageEQLabel");
  FlattenBands();
  if (!Down("EQEQENImage")) Click("EQEQENImage");
  ASSERT_TRUE(Down("EQEQENImage"));
  Drag("EQ300HzSliderImage", -30);
  Drag("EQ60HzSliderImage", -30);
  EXPECT_EQ(SdkSwitch("equalizer"), "1");
  Drag("EQ300HzSliderImage", 30);
  EXPECT_EQ(SdkSwitch("equalizer"), "1") << "60 Hz is still raised";
  Drag("EQ60HzSliderImage", 30);
  EXPECT_EQ(SdkSwitch("equalizer"), "0") << "every band flat";
  EXPECT_TRUE(Down("EQEQENImage")) << "EQ-EN stays on";
  Drag("EQ1200HzSliderImage", 30);
  EXPECT_EQ(SdkSwitch("equalizer"), "1");
  FlattenBands();
  Click("EQEQENImage");
  EXPECT_EQ(SdkSwitch("equalizer"), "0");
}

// Each preset keeps its own bands; choosing one writes all ten registers,
// except a flat one, which writes none and switches the equalizer off.
TEST_F(PanelSoundTest, PresetsKeepTheirBandsAndAFlatOneWritesNothing) {
  ShowPage("PageEQLabel");
  // The package's default profile, applied at start, gives S2 its own bands.
  Click("EQS2Image");
  FlattenBands();
  Click("EQS1Image");
  FlattenBands();
  if (!Down("EQEQENImage")) Click("EQEQENImage");
  Drag("EQ60HzSliderImage", -kBeyondTravel);
  Drag("EQ3600HzSliderImage", kBeyondTravel);
  const std::map<int, int> s1 = BandRegisters();

  Click("EQS2Image");
  EXPECT_TRUE(Down("EQS2Image"));
  EXPECT_FALSE(Down("EQS1Image"));
  EXPECT_EQ(Caption("SXLabel"), Caption("EQS2Label"));
  EXPECT_EQ(BandRegisters(), s1) << "S2 is flat: no band written";
  EXPECT_EQ(SdkSwitch("equalizer"), "0");
  EXPECT_EQ(IntField(p().State("EQ60HzSliderImage"), "top"), 190);

  Drag("EQ1200HzSliderImage", kBeyondTravel);
  EXPECT_EQ(Register(0x124), 0x00);
  EXPECT_EQ(Register(0x125), 0x02);
  EXPECT_EQ(SdkSwitch("equalizer"), "1");

  Click("EQS1Image");
  const std::map<int, int> back = Registers(p());
  for (int address = 0x120; address <= 0x129; ++address)
    EXPECT_EQ(back.at(address), s1.at(address)) << "register 0x" << std::hex << address;
  EXPECT_EQ(Caption("EQ60HzValueLabel"), "9ff");
  EXPECT_EQ(Caption("EQ3600HzValueLabel"), "200");

  FlattenBands();
  Click("EQS2Image");
  FlattenBands();
  Click("EQS1Image");
  Click("EQEQENImage");
}

// The first click on a link button makes it independent; then dependent
// (the other channel's slider follows), inverse (it mirrors), independent.
TEST_F(PanelSoundTest, The3DLinksMoveTheOtherChannelAndEverySliderWritesBothChannels) {
  ShowPage("Page3DLabel");
  EXPECT_EQ(Caption("D3LAlphaValueLabel"), "10") << "the chip's defaults";
  EXPECT_EQ(Caption("D3RBetaValueLabel"), "3");
  const struct {
    int clicks;
    const char* picture;
    int dy;
    int rightTop;
  } modes[] = {
      {1, "AlphaIndep.png", -20, 145},  // alpha 10 at row 145; only the left one moves
      {1, "AlphaDep.png", 20, 145},     // both to 145
      {1, "AlphaInv.png", -30, 215},    // left 115, right 330 - 115
  };
  for (const auto& mode : modes) {
    for (int i = 0; i < mode.clicks; ++i) Click("D3AlphaImage");
    EXPECT_NE(Source("D3AlphaImage").find(mode.picture), std::string::npos) << Source("D3AlphaImage");
    Drag("D3LAlphaSliderImage", mode.dy);
    EXPECT_EQ(IntField(p().State("D3RAlphaSliderImage"), "top"), mode.rightTop) << mode.picture;
  }
  // Left alpha at row 115 is 14, right alpha at 215 is 2; both betas 3.
  EXPECT_EQ(Caption("D3LAlphaValueLabel"), "14");
  EXPECT_EQ(Caption("D3RAlphaValueLabel"), "2");
  EXPECT_EQ(Register(0x18B), 0xE3);
  EXPECT_EQ(Register(0x18C), 0x23);

  Click("D3FBMImage");
  EXPECT_EQ(Register(0x18A) & 0x01, 0) << "FBM off";
  Click("D3FBMImage");
  EXPECT_EQ(Register(0x18A) & 0x01, 1);
  Click("D3ResetImage");
  EXPECT_EQ(Register(0x18B), 0xA3);
  EXPECT_EQ(Register(0x18C), 0xA3);
  EXPECT_EQ(Caption("D3LAlphaValueLabel"), "10");
}

// Switching 3D on raises every 0xA nibble of 0x1CD and 0x1CE to 0xF (the
// chip holds 0xAA and 0x5A at power-on; 0x1CE is seeded here); switching
// it off leaves them.
TEST_F(PanelSoundTest, ThreeDOnSetsItsSwitchesAndRaisesTheNibblesOffLeavesThem) {
  ShowPage("PageEQLabel");
  ASSERT_EQ(p().Kv({"device", "set-register", "0x1CE", "0xA7"}).exitCode, 0);
  const struct {
    const char* what;
    bool down;
    const char* sdk;
    int bit;
  } clicks[] = {{"on", true, "1", 0x80}, {"off", false, "0", 0}};
  for (const auto& click : clicks) {
    Click("EQ3DENImage");
    EXPECT_EQ(Down("EQ3DENImage"), click.down) << click.what;
    EXPECT_EQ(SdkSwitch("3d"), click.sdk) << click.what;
    EXPECT_EQ(Register(0x100) & 0x80, click.bit) << click.what;
    EXPECT_EQ(Register(0x1CD), 0xFF) << click.what;
    EXPECT_EQ(Register(0x1CE), 0xF7) << click.what;
  }
}

// The headset acknowledges an on/off it did not carry out: the panel reads
// the switch back and sends it once more, and only once.
TEST_F(PanelSoundTest, AnEqualizerSwitchTheHeadsetDroppedIsSentOnceMore) {
  ShowPage("PageEQLabel");
  FlattenBands();
  if (Down("EQEQENImage")) Click("EQEQENImage");
  Drag("EQ60HzSliderImage", -30);
  ASSERT_EQ(SdkSwitch("equalizer"), "0");

  ASSERT_EQ(p().Kv({"device", "fault", "ignore-sdk", "eq-onoff"}).exitCode, 0);
  Click("EQEQENImage");
  EXPECT_EQ(SdkSwitch("equalizer"), "1") << "the second try switched it on";
  EXPECT_EQ(Dump().find("fault ignore-sdk"), std::string::npos);

  for (int i = 0; i < 2; ++i) ASSERT_EQ(p().Kv({"device", "fault", "ignore-sdk", "eq-onoff"}).exitCode, 0);
  Click("EQEQENImage");
  EXPECT_FALSE(Down("EQEQENImage"));
  EXPECT_EQ(SdkSwitch("equalizer"), "1") << "both tries dropped: no third";
  EXPECT_EQ(Dump().find("fault ignore-sdk"), std::string::npos);

  Click("EQEQENImage");
  Click("EQEQENImage");
  EXPECT_EQ(SdkSwitch("equalizer"), "0");
  FlattenBands();
}

// RESET takes the shown preset from the user's default profile; a value
// there that is no list of numbers leaves the preset as it is.
TEST_F(PanelSoundTest, ResetTakesTheShownPresetFromTheDefaultProfile) {
  ShowPage("PageEQLabel");
  Click("EQS2Image");
  Drag("EQ60HzSliderImage", -kBeyondTravel);
  Click("EQResetImage");
  const char* const s2[] = {"700", "580", "400", "3c0", "480"};  // the package's S2
  const char* const labels[] = {"EQ60HzValueLabel", "EQ300HzValueLabel", "EQ1200HzValueLabel",
                                "EQ3600HzValueLabel", "EQ12000HzValueLabel"};
  for (int band = 0; band < 5; ++band) EXPECT_EQ(Caption(labels[band]), s2[band]) << labels[band];
  EXPECT_EQ(Register(0x120), 0x00);
  EXPECT_EQ(Register(0x121), 0x07);
  EXPECT_EQ(Register(0x122), 0x80);
  EXPECT_EQ(Register(0x123), 0x05);
  EXPECT_EQ(SdkSwitch("equalizer"), "1") << "the profile's switch is on";

  std::string profile = p().UserConfig();
  profile.replace(profile.rfind('\\') + 1, std::string::npos, "DefaultProfile.ini");
  const std::string s3 = p().IniGet(profile, "EQ", "S3");
  p().IniSet(profile, "EQ", "S3", "0x500,loud,0x400,0x400,0x400,1");
  Click("EQS3Image");
  Drag("EQ60HzSliderImage", -30);
  const std::string shaped = Caption("EQ60HzValueLabel");
  Click("EQResetImage");
  EXPECT_EQ(Caption("EQ60HzValueLabel"), shaped);
  p().IniSet(profile, "EQ", "S3", s3);

  FlattenBands();
  Click("EQS2Image");
  FlattenBands();
  Click("EQS1Image");
  if (Down("EQEQENImage")) Click("EQEQENImage");
}

// The effect buttons send their mode and keep effect processing on; the
// pictures follow the effect (the third button is the bathroom's).
TEST_F(PanelSoundTest, EachEffectButtonSendsItsModeToTheFilterDriver) {
  ShowPage("PageEffectLabel");
  const struct {
    const char* button;
    const char* mode;
  } effects[] = {
      {"EffectButtonTheaterImage", "1"},    {"EffectButtonStoneGalleryImage", "2"},
      {"EffectButtonLivingroomImage", "3"}, {"EffectButtonBathroomImage", "4"},
      {"EffectButtonNonImage", "0"},
  };
  for (const auto& effect : effects) {
    Click(effect.button);
    const std::string dump = Dump();
    EXPECT_NE(dump.find(std::string("effect-mode ") + effect.mode + " effect-enable 1"), std::string::npos)
        << effect.button << "\n"
        << dump;
    EXPECT_TRUE(Down(effect.button)) << effect.button;
  }
  Click("EffectBathroomLabel");
  EXPECT_NE(Dump().find("effect-mode 2 effect-enable 1"), std::string::npos) << "the bathroom's label";
  EXPECT_NE(Source("EffectPicImage").find("Bathroom"), std::string::npos) << Source("EffectPicImage");
  Click("EffectButtonNonImage");
}

}  // namespace
}  // namespace e2e
