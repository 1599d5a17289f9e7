#include "tests/panel/skin_fixture.h"

#include <regex>

#include "platform/machine.h"
#include "tests/support/host_files.h"
#include "ui/form_loader.h"

namespace test {
namespace {

const char* const kSkinRoot = "KV/Skin/";
const char* const kPerUserConfig = "Users/User/AppData/Roaming/KVN/AudioConfig.cfg";

// Just enough of a PNG file for its header: signature and IHDR.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string bytes = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
  }
  bytes += std::string{8, 6, 0, 0, 0};
  return bytes;
}

}  // namespace

std::string SkinIni(const SkinIniSections& sections) {
  SkinIniSections all = {{"EQ", {"EQSlider=100,120"}},
                         {"Mic", {"MicSlider=200,80", "MicProgressLength=150"}},
                         {"Virtual7ch1", {"VirtualCenter=470,250,130"}},
                         {"ENC", {"ENCSlider=300,90"}}};
  for (const auto& [section, lines] : sections) {
    std::vector<std::string>& target = all[section];
    for (const std::string& line : lines) {
      const std::string key = line.substr(0, line.find('='));
      std::erase_if(target, [&](const std::string& old) { return old.substr(0, old.find('=')) == key; });
      target.push_back(line);
    }
  }
  std::string text;
  for (const auto& [section, lines] : all) {
    text += "[" + section + "]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
  }
  return text;
}

platform::MachineSpec ScreenSpec(int width, int height) {
  platform::MachineSpec spec = *platform::OsPreset("win10-x64");
  spec.screenWidth = width;
  spec.screenHeight = height;
  return spec;
}

SkinFixture::SkinFixture(int screenWidth, int screenHeight)
    : machine(ScreenSpec(screenWidth, screenHeight)), form(new ui::TForm(&app)) {
  config.SourceFolderFullPath = L"C:\\KV\\";
  config.SkinFolderName = L"Skin";
  config.InstallFolderName = L"KVN";
  ui::LoadForm(*form, std::filesystem::path(KV_SOURCE_DIR) / "tests/fixtures/skin_form.json");
  WritePackageConfig("0", 0);
}

void SkinFixture::WriteSkinFile(const std::string& relative, const std::string& bytes) const {
  WriteMachineFile(machine, kSkinRoot + relative, bytes);
}

void SkinFixture::WritePicture(const std::string& relative, int width, int height) const {
  WriteSkinFile(relative, PngHeader(width, height));
}

void SkinFixture::WriteSkin(const std::string& relative, const SkinIniSections& sections) const {
  const std::string folder = relative.empty() ? "" : relative + "/";
  WriteSkinFile(folder + "SkinSetting.ini", SkinIni(sections));
  static const std::regex kPicture(R"(=\s*([A-Za-z0-9_]+)\.png)");
  static const std::regex kSize(R"((\d+)x(\d+))");
  for (const auto& [section, lines] : sections) {
    for (const std::string& line : lines) {
      std::smatch file;
      if (!std::regex_search(line, file, kPicture)) continue;
      std::smatch size;
      const std::string name = file[1].str();
      const bool sized = std::regex_match(name, size, kSize);
      WritePicture(folder + name + ".png", sized ? std::stoi(size[1]) : 10, sized ? std::stoi(size[2]) : 10);
    }
  }
}

void SkinFixture::WritePackageConfig(const std::string& regionCut, int oldVersion) const {
  WriteMachineFile(machine, "KV/AudioConfig.cfg",
                   "[Skin]\r\nDefaultSkin=Graphite\r\nRegionCut=" + regionCut +
                       "\r\n[Version]\r\nOldVersion=" + std::to_string(oldVersion) + "\r\n");
}

void SkinFixture::WritePerUserConfig(const std::string& skinName) const {
  WriteMachineFile(machine, kPerUserConfig,
                   "[Language]\r\nDefaultLanguage=French\r\n[Skin]\r\nDefaultSkin=" + skinName + "\r\n");
}

std::string SkinFixture::ReadPerUserConfig() const { return ReadHostFile(machine.DriveC() / kPerUserConfig); }

ui::TImage& SkinFixture::Image(const wchar_t* name) const {
  return dynamic_cast<ui::TImage&>(*form->FindComponent(name));
}

}  // namespace test
