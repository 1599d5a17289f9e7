// One skin load: 250 single-key GetPrivateProfileStringW calls on a
// 300-line SkinSetting.ini. Goal: under 10 ms for the whole load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/test_machine.h"

namespace {

constexpr const wchar_t* kSkinFile = L"C:\\Program Files (x86)\\KVN 72xx\\Skin\\Blue\\SkinSetting.ini";
constexpr int kSections = 30;
constexpr const char* kKeys[] = {"Image",     "ImageDown", "ImageHover", "Position",
                                 "FontColor", "BackColor", "Visible"};
constexpr int kReads = 250;

// 30 sections of a header, seven keys, a comment and a blank line: 300 lines.
std::string SkinText() {
  std::string text;
  for (int s = 0; s < kSections; ++s) {
    const std::string name = "Control" + std::to_string(s);
    text += "[" + name + "]\r\n";
    text += "; " + name + " of the main form\r\n";
    text += "Image=" + name + ".bmp\r\n";
    text += "ImageDown=" + name + "_Down.bmp\r\n";
    text += "ImageHover=" + name + "_Hover.bmp\r\n";
    text += "Position=" + std::to_string(12 + s) + ",34," + std::to_string(56 + s) + ",78\r\n";
    text += "FontColor=$00FF8800\r\n";
    text += "BackColor=\"$00202020\"\r\n";
    text += "Visible=1\r\n";
    text += "\r\n";
  }
  return text;
}

// The calls of one load: most keys of every section, in file order, with
// some that the skin leaves out (they fall back to the default).
std::vector<std::pair<std::wstring, std::wstring>> SkinReads() {
  std::vector<std::pair<std::wstring, std::wstring>> reads;
  for (int i = 0; static_cast<int>(reads.size()) < kReads; ++i) {
    const int section = i / 9 % kSections;
    const int key = i % 9;
    const std::string name = key < 7 ? kKeys[key] : key == 7 ? "Caption" : "Transparent";
    reads.emplace_back(L"Control" + std::to_wstring(section), std::wstring(name.begin(), name.end()));
  }
  return reads;
}

class SkinMachine {
 public:
  SkinMachine() : host_(machine_.DriveC() / "Program Files (x86)/KVN 72xx/Skin/Blue/SkinSetting.ini") {
    std::filesystem::create_directories(host_.parent_path());
    std::ofstream(host_, std::ios::binary) << SkinText();
  }

  // Gives the file a new modification time, so that the next load finds it
  // changed: an hour ago (a time it can trust afterwards) or now.
  void Touch(bool now) {
    const timespec time = now ? timespec{0, UTIME_NOW} : timespec{std::time(nullptr) - 3600 - age_++, 0};
    const timespec times[2] = {time, time};
    utimensat(AT_FDCWD, host_.c_str(), times, 0);
  }

 private:
  test::TestMachine machine_;
  std::filesystem::path host_;
  long age_ = 0;
};

void LoadSkin(const std::vector<std::pair<std::wstring, std::wstring>>& reads) {
  WCHAR buffer[256];
  for (const auto& [section, key] : reads) {
    benchmark::DoNotOptimize(
        GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer, 256, kSkinFile));
  }
}

// The file was installed long ago and read before: every call finds it unchanged.
void BM_SkinLoadUnchangedFile(benchmark::State& state) {
  SkinMachine skin;
  skin.Touch(false);
  const auto reads = SkinReads();
  LoadSkin(reads);
  for (auto _ : state) LoadSkin(reads);
}
BENCHMARK(BM_SkinLoadUnchangedFile)->Unit(benchmark::kMicrosecond);

// The file changed since the last load: the first call parses it again.
void BM_SkinLoadChangedFile(benchmark::State& state) {
  SkinMachine skin;
  const auto reads = SkinReads();
  for (auto _ : state) {
    state.PauseTiming();
    skin.Touch(false);
    state.ResumeTiming();
    LoadSkin(reads);
  }
}
BENCHMARK(BM_SkinLoadChangedFile)->Unit(benchmark::kMicrosecond);

// The file was written a moment ago: the first call parses it, and as its
// time cannot be trusted yet, every call also compares its bytes.
void BM_SkinLoadJustWrittenFile(benchmark::State& state) {
  SkinMachine skin;
  const auto reads = SkinReads();
  for (auto _ : state) {
    state.PauseTiming();
    skin.Touch(true);
    state.ResumeTiming();
    LoadSkin(reads);
  }
}
BENCHMARK(BM_SkinLoadJustWrittenFile)->Unit(benchmark::kMicrosecond);

}  // namespace
