// A machine with the panel installed in C:\KV\ as far as its skins go: the
// package copy of AudioConfig.cfg, skin folders written by the test with
// header-only pictures, a per-user copy on request, and a small form with
// the skinned controls the tests look at.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "common/package_config.h"
#include "tests/support/test_machine.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/graphic_controls.h"

namespace test {

// [section] → lines "Key=Value"; the strict keys every loadable skin needs
// are added by SkinIni unless the test gives its own.
using SkinIniSections = std::map<std::string, std::vector<std::string>>;
std::string SkinIni(const SkinIniSections& sections);

platform::MachineSpec ScreenSpec(int width, int height);

class SkinFixture {
 public:
  explicit SkinFixture(int screenWidth = 1920, int screenHeight = 1200);

  // `relative` with '/' separators below C:\KV\Skin\.
  void WriteSkinFile(const std::string& relative, const std::string& bytes) const;
  void WritePicture(const std::string& relative, int width, int height) const;
  // SkinSetting.ini and the pictures it names (each 10 × 10 unless the
  // file name is "WxH.png") in the skin folder `relative`.
  void WriteSkin(const std::string& relative, const SkinIniSections& sections) const;
  // The package copy: [Skin] DefaultSkin Graphite, RegionCut and
  // [Version] OldVersion.
  void WritePackageConfig(const std::string& regionCut, int oldVersion) const;
  // The per-user copy of AudioConfig.cfg with a remembered skin.
  void WritePerUserConfig(const std::string& skinName) const;
  std::string ReadPerUserConfig() const;

  ui::TImage& Image(const wchar_t* name) const;

  TestMachine machine;
  base::ManualClock clock{1000};
  ui::TApplication app{clock};
  PackageConfig config;
  ui::TForm* form;
};

}  // namespace test
