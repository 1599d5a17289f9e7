// Sound profiles on a machine with the headset: every key written and
// applied back, the presets' text, the exclusion of 3D sound and virtual
// 7.1, what an edited profile with bad values leaves alone, the Save and
// Load dialogs and the remembered folder, the last and default profiles,
// and a save that never leaves half a profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/config_reads.h"
#include "panel/profile/profile_apply.h"
#include "panel/profile/profile_writer.h"
#include "panel/profile/sound_profiles.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/panel/led_page_controls.h"
#include "tests/panel/virtual71_fixture.h"
#include "ui/dialogs.h"

namespace test {
namespace {

constexpr wchar_t kProfile[] = L"C:\\Profiles\\Test.ini";
// Made of USERPROFILE and the install folder name, both set by the fixture. The two profiles below
// use APPDATA in the same way.
constexpr wchar_t kUserFolder[] = L"C:\\Home\\KVN Audio";
constexpr wchar_t kLastProfile[] = L"C:\\AppData\\KVN Audio\\LastProfile.ini";
constexpr wchar_t kDefaultProfile[] = L"C:\\AppData\\KVN Audio\\DefaultProfile.ini";

using Offsets = std::array<std::pair<int, int>, panel::kSpeakerChannels>;
// By channel: L, R, C, SUB, LS, RS, LB, RB.
constexpr Offsets kSpread = {{{-100, 0}, {100, 0}, {0, -100}, {0, 100}, {-70, -70}, {70, -70}, {-70, 70}, {70, 70}}};
// Offset 0,0 for each channel, so all icons lie on the virtual centre.
constexpr Offsets kStacked = {};

// Gathers what a profile covers, so a test can change it, save it, change it back and compare. A
// setting added to profiles belongs in ChangeEverything, ChangeEverythingBack and AppliedState, or
// the round trip will not notice its loss.
class ProfileTest : public Virtual71Test {
 protected:
  ProfileTest() {
    // The KVN Audio folders below Home and AppData are left out on purpose, as creating them is
    // part of what is tested.
    for (const char* folder : {"Profiles", "Home", "AppData", "Program"})
      std::filesystem::create_directories(machine_.DriveC() / folder);
    SetEnvironmentVariableW(L"USERPROFILE", L"C:\\Home");
    SetEnvironmentVariableW(L"APPDATA", L"C:\\AppData");
    settings.installFolderName = L"KVN Audio";
    settings.configFile = L"C:\\Program\\AudioConfig.cfg";
    // Writing one key creates the configuration file, which must exist before a test can make it
    // read-only.
    WritePrivateProfileStringW(L"Version", L"OldVersion", L"0", settings.configFile.c_str());
    equalizer.InitEqDefaults();
    sound3D.Begin();
  }

  // Everything a profile applies, away from the defaults.
  void ChangeEverything() {
    // Index 1 is the second preset, stored as S2. The closing 1 switches the equalizer on; nothing
    // else in this method does.
    equalizer.ApplyEqPresetText({L"0x300", L"0x500", L"0x400", L"0x700", L"0x900", L"1"}, 1, 0);
    equalizer.SetFromEeprom(true);
    sound3D.SetEnabled(true);
    sound3D.SetFromEeprom(true);
    soundField.SelectEffect(4);
    virtual71.SetEnabled(true);
    PlaceIcons(kSpread);
    window.Shown().ledOn = false;
    led.State().effectMode = panel::kLedEffectRainbow;
    led.State().breatheSpeed = 9;
    // The palette counts from 0, so this entry is the file's LEDColor3RGB.
    led.State().palette[2] = 0x123456;
    led.State().singleColorRgb = 0x00FF00;
  }
  // And back to where the window starts.
  void ChangeEverythingBack() {
    // Each value has to differ from the one in ChangeEverything; where they are equal, the
    // comparison after loading proves nothing about that setting.
    equalizer.ApplyEqPresetText({L"0x400", L"0x400", L"0x400", L"0x400", L"0x400", L"0"}, 1, 0);
    equalizer.SetFromEeprom(false);
    sound3D.SetEnabled(false);
    sound3D.SetFromEeprom(false);
    soundField.SelectEffect(1);
    virtual71.SetEnabled(false);
    PlaceIcons(kStacked);
    window.Shown().ledOn = true;
    led.State().effectMode = panel::kLedEffectNone;
    led.State().breatheSpeed = 1;
    led.State().palette[2] = 0;
    led.State().singleColorRgb = 0x0000FF;
  }

  // What the profile applies, as one comparable list.
  std::vector<int> AppliedState() {
    // Preset 2 is read from the EEPROM image and not from the working record, which holds
    // whichever preset is shown.
    const panel::EqRecord preset2 = panel::UnpackEqBlock(panel::EqPresetOffset(2), image);
    std::vector<int> state(preset2.band.begin(), preset2.band.end());
    for (const bool on : {equalizer.Enabled(), equalizer.FromEeprom(), sound3D.Enabled(), sound3D.FromEeprom(),
                          virtual71.Enabled(), window.Shown().ledOn})
      state.push_back(on);
    state.push_back(soundField.Current());
    for (const panel::IconPosition& at : IconPositions()) state.insert(state.end(), {at.left, at.top});
    state.insert(state.end(), {led.State().effectMode, led.State().breatheSpeed, led.State().palette[2],
                               led.State().singleColorRgb});
    return state;
  }

  // A missing key or file reads as empty text, which some tests use to show that nothing was
  // written.
  static std::wstring Key(const wchar_t* section, const wchar_t* key, const std::wstring& file = kProfile) {
    return ReadConfigText(file, section, key, kPathValueChars);
  }
  static void SetKey(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                     const std::wstring& file = kProfile) {
    // A null value deletes the key. As the assertion returns from this helper only, a failed write
    // does not end the test.
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, file.c_str()));
  }
  bool Exists(const std::wstring& path) const {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Read in binary from the host's side, so the test sees the file as written and not through the
  // profile functions, which hide the order of keys.
  std::string HostText(const std::string& path) const {
    std::ifstream file(machine_.DriveC() / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  std::vector<ui::DialogRecord> Dialogs() { return app.DefaultDialogs().Shown(); }
  // Answers are queued before the call that opens the dialog. With accepted false the dialog is
  // cancelled.
  void Answer(bool accepted, const std::wstring& file = L"") {
    app.DefaultDialogs().Queue({IDOK, accepted, file, 0});
  }

  panel::Sound3D sound3D{window, image};
  panel::SoundField soundField{window};
  panel::LedPage led{window};
  panel::NoiseCancellation enc{window, settings};
  panel::VoiceMagic voiceMagic{window};
  // Takes the members declared above and is in turn needed by profiles, so the order of
  // declaration matters.
  panel::ProfileFeatures features{window, settings, equalizer, sound3D, soundField, virtual71, led, enc, voiceMagic};
  panel::SoundProfiles profiles{features};
};

TEST_F(ProfileTest, EveryKeyIsWrittenInOrderAndComesBackWhenApplied) {
  ChangeEverything();
  const std::vector<int> changed = AppliedState();
  ASSERT_TRUE(panel::WriteProfile(features, kProfile));

  // Positions are the virtual centre 470,250 plus the channel's offset: C at 0,-100 becomes
  // 470,150 and RB at 70,70 becomes 540,320. S1 was not changed, yet its last number is 1, because
  // that one follows the equalizer switch.
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  } keys[] = {
      {L"EQ", L"S1", L"0x400,0x400,0x400,0x400,0x400,1"},
      {L"EQ", L"S2", L"0x300,0x500,0x400,0x700,0x900,1"},
      {L"EQ", L"EQEN", L"1"},
      {L"EQ", L"EQFromEEPROM", L"1"},
      {L"3D", L"LeftAlpha", L"10"},
      {L"3D", L"LeftBeta", L"3"},
      {L"3D", L"RightAlpha", L"10"},
      {L"3D", L"RightBeta", L"3"},
      {L"3D", L"FBM", L"1"},
      {L"3D", L"3DEN", L"1"},
      {L"3D", L"3DFromEEPROM", L"1"},
      {L"Effect", L"CurrentEffect", L"4"},
      {L"Virtual7ch1", L"C", L"470,150"},
      {L"Virtual7ch1", L"L", L"370,250"},
      {L"Virtual7ch1", L"RB", L"540,320"},
      {L"Virtual7ch1", L"7ch1EN", L"1"},
      {L"LED", L"LEDON", L"0"},
      {L"LED", L"LEDEffectMode", L"2"},
      {L"LED", L"LEDBreatheSpeed", L"9"},
      {L"LED", L"LEDSingleColorRGB", L"65280"},
      {L"LED", L"LEDColor3RGB", std::to_wstring(0x123456)},
      {L"ENC", L"ENCEN", L"0"},
      {L"ENC", L"ENCValue", std::to_wstring(enc.Level())},
      {L"VoiceMagic", L"VoiceMagicEN", L"0"},
      {L"VoiceMagic", L"VoiceMagicMode", L"0"},
  };
  for (const auto& k : keys) EXPECT_EQ(Key(k.section, k.key), k.value) << k.section << " " << k.key;
  // The working record is the shown preset's again.
  EXPECT_EQ(equalizer.Record(), panel::UnpackEqBlock(panel::EqPresetOffset(equalizer.Preset()), image));

  const std::string text = HostText("Profiles/Test.ini");
  size_t at = 0;
  for (const char* entry : {"[EQ]", "S1=", "S4=", "EQEN=", "EQFromEEPROM=", "[3D]", "LeftAlpha=", "3DFromEEPROM=",
                            "[Effect]", "[Virtual7ch1]", "C=", "L=", "LS=", "LB=", "RB=", "RS=", "SUB=", "R=",
                            "7ch1EN=", "[LED]", "LEDON=", "LEDPageMode=", "LEDFastRightSide=", "[ENC]", "ENCEN=",
                            "ENCValue=", "[VoiceMagic]", "VoiceMagicEN=", "VoiceMagicMode="}) {
    // Each search begins at the previous match, so an entry found only earlier in the file fails.
    // This also keeps short names such as L= from matching in an earlier section. The speakers'
    // order in the file is not the channel order.
    const size_t next = text.find(entry, at);
    ASSERT_NE(next, std::string::npos) << entry << " in order in\n" << text;
    at = next;
  }
  EXPECT_FALSE(Exists(panel::ProfileSavingPath(kProfile))) << "the temporary file took the profile's place";

  ChangeEverythingBack();
  // Guards the test itself: if the state had not moved away, the comparison after loading would
  // pass without anything being applied.
  ASSERT_NE(AppliedState(), changed);
  EXPECT_TRUE(panel::ApplyProfile(features, kProfile));
  EXPECT_EQ(AppliedState(), changed);
  // Virtual 7.1 must be on in the SDK as well as in the panel's own state.
  EXPECT_NE(DumpLine("sdk switches").find(" v71 1 "), std::string::npos) << DumpLine("sdk switches");
  EXPECT_EQ(window.pagesShown, 1);
}

// The presets are untouched and flat, so the closing 1 can only come from the switch; with it off
// the same lines end in 0.
TEST_F(ProfileTest, FlatPresetsAreWrittenWithTheEqualizerSwitch) {
  equalizer.SetEnabled(true);
  ASSERT_TRUE(panel::WriteProfile(features, kProfile));
  for (const wchar_t* key : {L"S1", L"S2", L"S3", L"S4"})
    EXPECT_EQ(Key(L"EQ", key), L"0x400,0x400,0x400,0x400,0x400,1") << key;
}

TEST_F(ProfileTest, ThreeDSoundSwitchesVirtual71OffWhenTheyExcludeEachOther) {
  const struct {
    int exclusive;
    bool virtual71;
  } cases[] = {{1, false}, {0, true}};
  // The first round leaves virtual 7.1 off, so the second has to switch it on again. In both
  // rounds ApplyProfile returns whether virtual 7.1 ended up on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exclusive);
    settings.exclusive3DV71 = c.exclusive;
    SetKey(L"3D", L"3DEN", L"1");
    SetKey(L"Virtual7ch1", L"7ch1EN", L"1");
    EXPECT_EQ(panel::ApplyProfile(features, kProfile), c.virtual71);
    EXPECT_TRUE(sound3D.Enabled());
    EXPECT_EQ(virtual71.Enabled(), c.virtual71);
    const std::string v71 = c.virtual71 ? " v71 1 " : " v71 0 ";
    EXPECT_NE(DumpLine("sdk switches").find(v71), std::string::npos) << DumpLine("sdk switches");
  }
}

TEST_F(ProfileTest, BadValuesLeaveTheirSettingsAndMissingSwitchesAreOff) {
  ChangeEverything();
  ASSERT_TRUE(panel::WriteProfile(features, kProfile));
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  } edits[] = {
      {L"EQ", L"S2", L"0x300,loud,0x400,0x700,0x900,1"},
      {L"EQ", L"EQEN", L"yes"},
      {L"3D", L"3DEN", L"on"},
      {L"Effect", L"CurrentEffect", L"Theater"},
      {L"Effect", L"CurrentEffect", L"9"},
      {L"Virtual7ch1", L"7ch1EN", L"1x"},
      {L"Virtual7ch1", L"L", L"12,"},
      {L"Virtual7ch1", L"R", L"1,2,3"},
      {L"LED", L"LEDON", L"off"},
      {L"LED", L"LEDEffectMode", L"rainbow"},
  };
  // The saved file matches the current state, so applying a copy with one bad value must change
  // nothing. A difference would come from that value.
  const std::vector<int> before = AppliedState();
  for (const auto& e : edits) {
    SCOPED_TRACE(testing::Message() << e.section << " " << e.key << "=" << e.value);
    // Each edit starts from a fresh copy, so bad values do not add up.
    std::filesystem::copy_file(machine_.DriveC() / "Profiles/Test.ini", machine_.DriveC() / "Profiles/Edited.ini",
                               std::filesystem::copy_options::overwrite_existing);
    SetKey(e.section, e.key, e.value, L"C:\\Profiles\\Edited.ini");
    panel::ApplyProfile(features, L"C:\\Profiles\\Edited.ini");
    EXPECT_EQ(AppliedState(), before);
  }

  // Deleting a switch differs from spoiling it: EQEN=yes kept the equalizer on above, while no
  // EQEN at all switches it off.
  for (const auto& [section, key] : {std::pair{L"EQ", L"EQEN"}, {L"EQ", L"EQFromEEPROM"}, {L"3D", L"3DEN"},
                                     {L"3D", L"3DFromEEPROM"}})
    SetKey(section, key, nullptr);
  panel::ApplyProfile(features, kProfile);
  EXPECT_FALSE(equalizer.Enabled());
  EXPECT_FALSE(equalizer.FromEeprom());
  EXPECT_FALSE(sound3D.Enabled());
  EXPECT_FALSE(sound3D.FromEeprom());
}

TEST_F(ProfileTest, SaveNamesTheFileAndTheNextLoadOpensInItsFolder) {
  // Even a cancelled dialog records the folder it opened in, which is all this first load is for.
  Answer(false);
  profiles.LoadUserProfile();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, ui::DialogKind::OpenFile);
  EXPECT_EQ(Dialogs()[0].initialDir, kUserFolder) << "nothing saved yet";
  EXPECT_EQ(Dialogs()[0].filter, L"INI (*.ini)|*.ini");
  // The folder did not exist before, so opening the dialog created it.
  EXPECT_TRUE(Exists(kUserFolder));

  // A name without .ini gets it added: MySound becomes MySound.ini. The second already contains
  // .ini, though not at its end, and is kept as typed.
  const struct {
    const wchar_t* chosen;
    const wchar_t* saved;
  } names[] = {{L"C:\\Profiles\\MySound", L"C:\\Profiles\\MySound.ini"},
               {L"C:\\Profiles\\a.ini.txt", L"C:\\Profiles\\a.ini.txt"}};
  for (const auto& n : names) {
    SCOPED_TRACE(testing::Message() << n.chosen);
    Answer(true, n.chosen);
    profiles.SaveUserProfile();
    const ui::DialogRecord save = Dialogs().back();
    EXPECT_EQ(save.kind, ui::DialogKind::SaveFile);
    EXPECT_EQ(save.fileName, L"AudioSetting.ini");
    // The save dialog opens in the user folder in both rounds, even after a save elsewhere; only
    // loading follows the remembered path.
    EXPECT_EQ(save.initialDir, kUserFolder);
    EXPECT_EQ(save.filter, L"INI (*.ini)|*.ini");
    EXPECT_EQ(Key(L"EQ", L"EQEN", n.saved), L"0");
    EXPECT_EQ(Key(L"LastINI", L"Path", settings.configFile), n.saved);
  }

  Answer(true, L"C:\\Profiles\\MySound.ini");
  profiles.LoadUserProfile();
  // The folder comes from the LastINI path of the previous save and was fixed before the queued
  // answer was given.
  EXPECT_EQ(Dialogs().back().initialDir, L"C:\\Profiles");
}

TEST_F(ProfileTest, CancelledDialogsAndAMissingHeadsetChangeNothing) {
  Answer(false);
  profiles.SaveUserProfile();
  EXPECT_FALSE(Exists(L"C:\\Home\\KVN Audio\\AudioSetting.ini"));
  EXPECT_EQ(Key(L"LastINI", L"Path", settings.configFile), L"");

  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  profiles.SaveUserProfile();
  profiles.LoadUserProfile();
  // The one dialog is the cancelled save from before the headset was unplugged.
  EXPECT_EQ(Dialogs().size(), 1u) << "no dialog without the headset";
}

TEST_F(ProfileTest, AnUnwritableConfigurationStillSavesTheProfile) {
  // The remembered path cannot be stored now. That must cost only the next load's starting folder
  // and not the profile itself.
  ASSERT_TRUE(SetFileAttributesW(settings.configFile.c_str(), FILE_ATTRIBUTE_READONLY));
  Answer(true, L"C:\\Profiles\\Kept.ini");
  profiles.SaveUserProfile();
  EXPECT_EQ(Key(L"EQ", L"EQEN", L"C:\\Profiles\\Kept.ini"), L"0");
  EXPECT_EQ(Key(L"LastINI", L"Path", settings.configFile), L"");
}

TEST_F(ProfileTest, ALeftoverOfAKilledSaveIsWrittenOverAndNeverReadAsTheProfile) {
  // An older profile is in place as well, so the last check shows that it was replaced.
  SetKey(L"EQ", L"EQEN", L"1");
  const std::wstring leftover = panel::ProfileSavingPath(kProfile);
  // A section that no save writes. If the new save added to the leftover instead of starting
  // afresh, this key would end up in the finished profile.
  SetKey(L"Leftover", L"Half", L"1", leftover);
  SetKey(L"EQ", L"S1", L"0x900", leftover);
  ASSERT_TRUE(panel::WriteProfile(features, kProfile));
  EXPECT_FALSE(Exists(leftover));
  EXPECT_EQ(Key(L"Leftover", L"Half"), L"");
  EXPECT_EQ(Key(L"EQ", L"S1"), L"0x400,0x400,0x400,0x400,0x400,0");
  EXPECT_EQ(Key(L"EQ", L"EQEN"), L"0");
}

TEST_F(ProfileTest, TheLastProfileIsWrittenIntoItsNewFolderAndReadBack) {
  // With no file yet the load reports false.
  EXPECT_FALSE(profiles.LoadLastProfile()) << "none yet";
  ChangeEverything();
  const std::vector<int> changed = AppliedState();
  // Neither the file nor its folder exists at this point, so saving has to create both.
  profiles.SaveLastProfile();
  ASSERT_TRUE(Exists(kLastProfile));
  ChangeEverythingBack();
  EXPECT_TRUE(profiles.LoadLastProfile());
  EXPECT_EQ(AppliedState(), changed);
  EXPECT_TRUE(profiles.LastVirtual71());
}

TEST_F(ProfileTest, TheDefaultProfileIsAppliedAndGivesTheDefaultSwitches) {
  profiles.ApplyDefaultProfile();
  EXPECT_EQ(window.pagesShown, 0) << "no default profile: nothing applied";
  // WritePrivateProfileStringW creates a missing file but not a missing folder.
  std::filesystem::create_directories(machine_.DriveC() / "AppData/KVN Audio");
  SetKey(L"EQ", L"EQEN", L"1", kDefaultProfile);
  // Switches are read as numbers, so the hex form 0x1 counts as on.
  SetKey(L"Virtual7ch1", L"7ch1EN", L"0x1", kDefaultProfile);
  SetKey(L"ENC", L"ENCEN", L"1", kDefaultProfile);
  profiles.ApplyDefaultProfile();
  EXPECT_EQ(window.pagesShown, 1);
  EXPECT_TRUE(equalizer.Enabled());
  // The default switches are kept apart from the live settings, and a key absent from the file
  // gives off.
  const panel::ProfileDefaults& defaults = profiles.Defaults();
  EXPECT_TRUE(defaults.eqEnable);
  EXPECT_FALSE(defaults.d3Enable) << "absent";
  EXPECT_TRUE(defaults.v71Enable);
  EXPECT_TRUE(defaults.encEnable);
}

// The LED page in the window takes a profile's effect and sends it: the
// lights run the profile's rainbow at its speed.
TEST_F(ProfileTest, ALoadedProfilesLightingReachesTheHeadset) {
  // The other tests run without these controls; here the LED page needs them to take over the
  // profile's effect and send it on.
  AddLedPageControls(window.Form());
  SetKey(L"LED", L"LEDPageMode", L"1");
  SetKey(L"LED", L"LEDEffectMode", L"2");
  SetKey(L"LED", L"LEDRainbowSpeed", L"77");
  panel::ApplyProfile(features, kProfile);
  const std::string led = DumpLine("sdk led master 1 ");
  // The profile's effect 2, the rainbow, reaches the SDK as mode 5, while the speed of 77 arrives
  // unchanged.
  EXPECT_NE(led.find(" mode 5 speed 77 "), std::string::npos) << led;
}

}  // namespace
}  // namespace test
