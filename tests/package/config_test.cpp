// The shipped AudioConfig.cfg and DefaultProfile.ini, read with the readers
// of the programs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "base/text.h"
#include "common/config_reads.h"
#include "common/device_id_key.h"
#include "common/device_id_mgr.h"
#include "common/package_config.h"
#include "devicewire/vendor_messages.h"
#include "platform/process.h"
#include "tests/package/items.h"
#include "tests/package/package_machine.h"
#include "tests/support/host_files.h"

namespace {

using test::PackageMachine;

class PackageConfigTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::SetProcessBitsForTesting(32);
    machine_ = new PackageMachine();
  }
  static void TearDownTestSuite() {
    delete machine_;
    machine_ = nullptr;
  }
  static std::wstring Config() { return PackageMachine::SetupPath(L"AudioConfig.cfg"); }
  static std::wstring Text(const wchar_t* section, const wchar_t* key) {
    return test::ProfileValue(Config(), section, key, 1024).value_or(L"");
  }
  static bool Exists(const std::wstring& relative) {
    return std::filesystem::exists(machine_->HostPath(relative));
  }

  static PackageMachine* machine_;
};
PackageMachine* PackageConfigTest::machine_ = nullptr;

TEST_F(PackageConfigTest, EveryKeyOfTheConfigurationIsPresent) {
  const std::map<std::wstring, std::vector<std::wstring>> keys = {
      {L"Language", {L"LanguageFolderName", L"DefaultLanguage"}},
      {L"Skin", {L"SkinFolderName", L"DefaultSkin", L"RegionCut"}},
      {L"Install",
       {L"InstallAppTitle", L"InstallIconFileName", L"InstallFolderName", L"ShortcutFolderName",
        L"ShortcutFolderNameUp", L"AppShortcutName", L"UserManualShortcutName", L"EffectAppShortcutName",
        L"APPFileName", L"EffectAPPFileName", L"SoundEffectAPPFileName", L"InstallBackgroundFileName",
        L"BackgroundWidth", L"BackgroundHeight", L"DesktopShortcutEnable", L"InstallWindowsKB",
        L"ShowRebootScreen", L"MultiDisplaySetting"}},
      {L"Uninstall",
       {L"UninstallAppTitle", L"UninstallIconFileName", L"UninstallShortcutName", L"Publisher",
        L"UninstallDisplayName", L"UninstallFileName"}},
      {L"Application", {L"DeviceActiveIconFileName", L"DeviceUnactiveIconFileName", L"TrayIconRestorOn"}},
      {L"Plugin", {L"PluginFolderName"}},
      {L"TrayIconHint", {L"HintName"}},
      {L"Version", {L"OldVersion", L"DefaultIni", L"Bee"}},
      {L"Mic", {L"Monitor"}},
      {L"DefaultSet",
       {L"V7ch1Scalar", L"EncButtonMode", L"EncGpio", L"3DV7ch1MutuallyExclusive", L"EncEnable",
        L"VoiceMagicEnable", L"VoiceMagicLevel", L"EncScalar"}},
      {L"LastINI", {L"Path"}},
      {L"Simple", {L"Enable"}},
      {L"DebugLevel", {L"Application", L"Service"}},
  };
  for (const auto& [section, names] : keys) {
    const std::vector<std::wstring> present = test::ProfileKeys(Config(), section);
    for (const std::wstring& name : names) {
      EXPECT_NE(std::find(present.begin(), present.end(), name), present.end())
          << "[" << section << "] " << name;
    }
  }
  // The keys the programs convert strictly.
  EXPECT_NO_THROW(ReadConfigIntStrict(Config(), L"Skin", L"RegionCut"));
  EXPECT_NO_THROW(ReadConfigIntStrict(Config(), L"Simple", L"Enable"));
  // The start-up keys the panel reads into 31-character buffers.
  EXPECT_LE(Text(L"TrayIconHint", L"HintName").size(), kShortValueChars);
}

TEST_F(PackageConfigTest, ReadPackageConfigFillsEveryField) {
  PackageConfig config;
  ReadPackageConfig(L"AudioConfig.cfg", PackageMachine::SetupPath(L"kvinstall.exe"), config);
  const std::pair<const char*, const std::wstring*> fields[] = {
      {"LanguageFolderName", &config.LanguageFolderName},
      {"SkinFolderName", &config.SkinFolderName},
      {"InstallAppTitle", &config.InstallAppTitle},
      {"InstallIconFileName", &config.InstallIconFileName},
      {"InstallFolderName", &config.InstallFolderName},
      {"ShortcutFolderName", &config.ShortcutFolderName},
      {"AppShortcutName", &config.AppShortcutName},
      {"UninstallAppTitle", &config.UninstallAppTitle},
      {"UninstallIconFileName", &config.UninstallIconFileName},
      {"UninstallShortcutName", &config.UninstallShortcutName},
      {"Publisher", &config.Publisher},
      {"UninstallDisplayName", &config.UninstallDisplayName},
      {"APPFileName", &config.APPFileName},
      {"UninstallFileName", &config.UninstallFileName},
      {"UserManualShortcutName", &config.UserManualShortcutName},
      {"DeviceActiveIconFileName", &config.DeviceActiveIconFileName},
      {"DeviceUnactiveIconFileName", &config.DeviceUnactiveIconFileName},
      {"TrayIconRestorOn", &config.TrayIconRestorOn},
      {"EffectAPPFileName", &config.EffectAPPFileName},
      {"EffectAppShortcutName", &config.EffectAppShortcutName},
      {"PluginFolderName", &config.PluginFolderName},
      {"SoundEffectAPPFileName", &config.SoundEffectAPPFileName},
  };
  for (const auto& [name, value] : fields) EXPECT_FALSE(value->empty()) << name;
  EXPECT_EQ(config.InstallFolderFullPath, config.ProgramFilesFullPath + config.InstallFolderName + L"\\");
  // File names are given without ".exe"; the programs append it.
  for (const std::wstring* name :
       {&config.APPFileName, &config.UninstallFileName, &config.EffectAPPFileName}) {
    EXPECT_EQ(name->find(L'.'), std::wstring::npos) << *name;
  }
}

TEST_F(PackageConfigTest, NamedFilesAndFoldersAreShipped) {
  EXPECT_TRUE(Exists(Text(L"Install", L"InstallIconFileName")));
  EXPECT_TRUE(Exists(Text(L"Uninstall", L"UninstallIconFileName")));
  EXPECT_TRUE(Exists(Text(L"Application", L"DeviceActiveIconFileName")));
  EXPECT_TRUE(Exists(Text(L"Application", L"DeviceUnactiveIconFileName")));
  // The test sound: a short 16-bit PCM wave.
  const std::string wave = test::ReadHostFile(machine_->HostPath(L"bee.wav"));
  ASSERT_GT(wave.size(), 44u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wave[20], 1);   // PCM
  EXPECT_EQ(wave[34], 16);  // bits per sample
  EXPECT_LT(wave.size(), 200000u);
  // Icons: the icon container with PNG pictures, the largest 256 pixels.
  for (const wchar_t* icon : {L"kvinstall.ico", L"kvremove.ico", L"kvpanel.ico", L"kvpanel_off.ico"}) {
    const std::string bytes = test::ReadHostFile(machine_->HostPath(icon));
    ASSERT_GT(bytes.size(), 22u) << icon;
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4)) << icon;
    const uint32_t offset = static_cast<unsigned char>(bytes[18]) | static_cast<unsigned char>(bytes[19])
                                                                        << 8;
    EXPECT_EQ(bytes.substr(offset, 4), "\x89PNG") << icon;
  }
  EXPECT_TRUE(Exists(L"DefaultProfile.ini"));
  // The setup background, at every screen size and for the smallest screens.
  const std::wstring skins = Text(L"Skin", L"SkinFolderName") + L"\\";
  const std::wstring background = Text(L"Install", L"InstallBackgroundFileName");
  EXPECT_TRUE(Exists(skins + background));
  for (const std::string& res : test::kResolutionFolders) {
    EXPECT_TRUE(Exists(skins + std::wstring(res.begin(), res.end()) + L"\\" + background)) << res;
  }
  // The default skin and language are installed.
  EXPECT_TRUE(Exists(skins + Text(L"Skin", L"DefaultSkin") + L"\\SkinSetting.ini"));
  EXPECT_TRUE(Exists(Text(L"Language", L"LanguageFolderName") + L"\\" +
                     Text(L"Language", L"DefaultLanguage") + L"\\Language.ini"));
}

TEST_F(PackageConfigTest, EveryLanguageAndPluginFolderIsNamed) {
  const std::wstring languages = Text(L"Language", L"LanguageFolderName");
  for (const std::string& name : test::SubfolderNames(machine_->HostPath(languages))) {
    if (std::isdigit(static_cast<unsigned char>(name[0]))) continue;  // a screen-size folder
    const std::wstring key(name.begin(), name.end());
    const std::wstring caption = Text(L"MultiLanguageFolderMap", key.c_str());
    EXPECT_FALSE(caption.empty()) << name;
    EXPECT_LE(caption.size(), kShortValueChars) << name;
    // Setup copies the manual of the chosen language.
    EXPECT_FALSE(std::filesystem::is_empty(machine_->HostPath(L"Manual\\" + key))) << name;
  }
  EXPECT_EQ(Text(L"MultiLanguageFolderMap", L"Russian"), L"\x0420\x0443\x0441\x0441\x043A\x0438\x0439");
  const std::wstring plugins = Text(L"Plugin", L"PluginFolderName");
  const std::vector<std::string> names = test::SubfolderNames(machine_->HostPath(plugins));
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_EQ(ReadConfigInt(Config(), L"Application", std::wstring(name.begin(), name.end()).c_str()), 1)
        << name;
  }
  for (const wchar_t* key : {L"EffectAPPFileName", L"SoundEffectAPPFileName"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), base::WideToUtf8(Text(L"Install", key))), names.end())
        << key;
  }
}

TEST_F(PackageConfigTest, EncValueMapNamesDevicesWithLevels) {
  const std::vector<std::wstring> keys = test::ProfileKeys(Config(), L"EncValueMap");
  ASSERT_FALSE(keys.empty());
  bool has721F = false;
  for (const std::wstring& key : keys) {
    const auto n = test::StrictInt(key);
    ASSERT_TRUE(n && *n >= 1 && *n <= 19) << key;
    const std::vector<std::wstring> fields = test::SplitAtCommas(Text(L"EncValueMap", key.c_str()));
    ASSERT_EQ(fields.size(), 2u) << key;
    const auto level = test::StrictInt(fields[1]);
    EXPECT_TRUE(level && *level >= 0 && *level <= 30) << key;
    has721F |= fields[0] == L"VID_7A3C&PID_721F";
  }
  EXPECT_TRUE(has721F);
}

// The panel knows the ENC button only on these pins, each at one bit of the
// button report (0 while pressed); any other pin never counts as pressed,
// and pin 0 also never arms the button.
TEST_F(PackageConfigTest, TheEncButtonSitsOnAPinTheButtonReportCarries) {
  struct PinBit {
    int pin;
    size_t byte;
    int bit;
  };
  const PinBit known[] = {{1, 2, 1}, {2, 2, 2}, {3, 2, 3}, {8, 3, 0}, {9, 3, 1}};
  EXPECT_EQ(ReadConfigInt(Config(), L"DefaultSet", L"EncButtonMode"), 1);
  const int pin = ReadConfigInt(Config(), L"DefaultSet", L"EncGpio");
  const auto found =
      std::find_if(std::begin(known), std::end(known), [&](const PinBit& k) { return k.pin == pin; });
  ASSERT_NE(found, std::end(known)) << "EncGpio=" << pin;
  // The chip reports every pin's level; the pressed button pulls its input low.
  const uint16_t allHigh = (1u << devicewire::kGpioPins) - 1;
  const uint16_t pinLow = allHigh & ~(1u << pin);
  EXPECT_EQ(devicewire::MakeButtonReport(allHigh, false)[found->byte] >> found->bit & 1, 1);
  EXPECT_EQ(devicewire::MakeButtonReport(pinLow, true)[found->byte] >> found->bit & 1, 0);
}

TEST_F(PackageConfigTest, DeviceGroupsVerify) {
  if (std::string(kDeviceIdKeyHex) != "7B65781B33B11F54") {
    GTEST_SKIP() << "package/AudioConfig.cfg is signed with the default KV_DEVICE_ID_KEY";
  }
  CDeviceIdMgr usb;
  ASSERT_EQ(usb.ReadFromConfig(Config(), kUsbDeviceIdSection), 0);
  EXPECT_EQ(usb.VerifiedEntries().size(), test::ProfileKeys(Config(), kUsbDeviceIdSection).size());
  EXPECT_TRUE(usb.IsSupportedId(L"USB\\VID_7A3C&PID_721F&REV_0100&MI_00"));
  EXPECT_TRUE(usb.IsSupportedId(L"USB\\VID_7A3C&PID_7201&REV_0200&MI_00"));  // the wildcard entry
  EXPECT_FALSE(usb.IsSupportedId(L"USB\\VID_7A3D&PID_721F&REV_0100&MI_00"));
  CDeviceIdMgr hid;
  ASSERT_EQ(hid.ReadFromConfig(Config(), kHidDeviceIdSection), 0);
  EXPECT_EQ(hid.VerifiedEntries().size(), test::ProfileKeys(Config(), kHidDeviceIdSection).size());
  EXPECT_TRUE(hid.IsSupportedId(L"HID\\VID_7A3C&PID_721F&REV_0100&MI_03"));
  EXPECT_TRUE(hid.IsSupportedId(L"USB\\VID_7A3C&PID_7201&REV_0100&MI_03"));
}

TEST_F(PackageConfigTest, DefaultProfileHoldsEveryKey) {
  const std::wstring profile = PackageMachine::SetupPath(L"DefaultProfile.ini");
  const std::map<std::wstring, std::vector<std::wstring>> keys = {
      {L"EQ", {L"S1", L"S2", L"S3", L"S4", L"EQEN", L"EQFromEEPROM"}},
      {L"3D", {L"LeftAlpha", L"LeftBeta", L"RightAlpha", L"RightBeta", L"FBM", L"3DEN", L"3DFromEEPROM"}},
      {L"Effect", {L"CurrentEffect"}},
      {L"Virtual7ch1", {L"C", L"L", L"LS", L"LB", L"RB", L"RS", L"SUB", L"R", L"7ch1EN"}},
      {L"LED",
       {L"LEDON",
        L"LEDPageMode",
        L"LEDOff",
        L"LEDSingleColor",
        L"LEDEffectMode",
        L"LEDBreatheSpeed",
        L"LEDRainbowSpeed",
        L"LEDMultiBreatheSpeed",
        L"LEDBreatheSliderPos",
        L"LEDRainbowSliderPos",
        L"LEDMultiBreatheSliderPos",
        L"LEDSingleColorRGB",
        L"LEDBreatheColorRGB",
        L"LEDColor1RGB",
        L"LEDColor2RGB",
        L"LEDColor3RGB",
        L"LEDColor4RGB",
        L"LEDColor5RGB",
        L"LEDColor6RGB",
        L"LEDColor7RGB",
        L"LEDFastRightSide"}},
      {L"ENC", {L"ENCEN", L"ENCValue"}},
      {L"VoiceMagic", {L"VoiceMagicEN", L"VoiceMagicMode"}},
  };
  for (const auto& [section, names] : keys) {
    EXPECT_EQ(test::ProfileKeys(profile, section), names) << section;  // in the order the panel writes them
    for (const std::wstring& name : names) {
      const std::wstring value = test::ProfileValue(profile, section, name).value_or(L"");
      if (name == L"LEDPageMode") {
        EXPECT_EQ(value, L"");  // empty keeps the skin's choice
        continue;
      }
      const std::vector<std::wstring> fields = test::SplitAtCommas(value);
      const size_t expected = section == L"EQ" && name.size() == 2             ? 6
                              : section == L"Virtual7ch1" && name != L"7ch1EN" ? 2
                                                                               : 1;
      ASSERT_EQ(fields.size(), expected) << section << " " << name;
      for (const std::wstring& field : fields) {
        const bool hex = field.starts_with(L"0x");
        EXPECT_TRUE(hex ? test::StrictInt(L"$" + field.substr(2)) : test::StrictInt(field))
            << section << " " << name;
      }
    }
  }
  // Equalizer codes stay inside the slider's range (0x200 lowest, 0x9FF highest).
  for (const wchar_t* preset : {L"S1", L"S2", L"S3", L"S4"}) {
    const auto fields = test::SplitAtCommas(test::ProfileValue(profile, L"EQ", preset).value_or(L""));
    for (size_t band = 0; band < 5; ++band) {
      const long long code = *test::StrictInt(L"$" + fields[band].substr(2));
      EXPECT_TRUE(code >= 0x200 && code <= 0x9FF) << preset << " band " << band;
    }
  }
}

TEST_F(PackageConfigTest, DefaultSpeakersStandOnTheSkinsCircle) {
  // Profile positions are window pixels of the standard layout (the top folder
  // and 1366x768), where the panel rotates them around VirtualCenter.
  const std::wstring profile = PackageMachine::SetupPath(L"DefaultProfile.ini");
  for (const wchar_t* skin :
       {L"Skin\\Graphite\\SkinSetting.ini", L"Skin\\1366x768\\Graphite\\SkinSetting.ini",
        L"Skin\\Ember\\SkinSetting.ini", L"Skin\\1366x768\\Ember\\SkinSetting.ini"}) {
    const auto center = test::SplitAtCommas(
        test::ProfileValue(PackageMachine::SetupPath(skin), L"Virtual7ch1", L"VirtualCenter").value_or(L""));
    ASSERT_EQ(center.size(), 3u) << skin;
    const double cx = *test::StrictInt(center[0]), cy = *test::StrictInt(center[1]),
                 r = *test::StrictInt(center[2]);
    for (const wchar_t* speaker : {L"C", L"L", L"R", L"LS", L"RS", L"LB", L"RB"}) {
      const auto xy = test::SplitAtCommas(test::ProfileValue(profile, L"Virtual7ch1", speaker).value_or(L""));
      ASSERT_EQ(xy.size(), 2u) << speaker;
      EXPECT_NEAR(std::hypot(*test::StrictInt(xy[0]) - cx, *test::StrictInt(xy[1]) - cy), r, 2.0)
          << skin << speaker;
    }
  }
}

}  // namespace
