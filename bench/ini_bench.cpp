// The device-ID side of a setup start: reading a 2,000-line AudioConfig.cfg
// with CIniMgr and verifying a 200-entry [USB_VID_PID] group.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/device_id_mgr.h"
#include "common/ini_mgr.h"
#include "tests/support/test_machine.h"
#include "tools/devid-sign/device_id_signing.h"

namespace {

constexpr int kLines = 2000;
constexpr int kEntries = 200;
constexpr const wchar_t* kConfig = L"C:\\KVN 72xx\\AudioConfig.cfg";

// Signs 200 distinct IDs, PID_7200 to PID_72C7 (0x7200 + 199).
std::vector<std::string> SignedEntries() {
  std::vector<std::string> entries;
  for (int i = 0; i < kEntries; ++i) {
    char id[64];
    std::snprintf(id, sizeof id, "USB\\VID_7A3C&PID_%04X&REV_0100&MI_00", 0x7200 + i);
    std::string error;
    entries.push_back(*SignHardwareId(id, &error));
  }
  return entries;
}

// The device-ID sections among settings sections of eight keys and a blank
// line each, up to 2,000 lines.
std::string ConfigText(const std::vector<std::string>& entries) {
  std::string text = "[USB_VID_PID]\r\n";
  for (int i = 0; i < kEntries; ++i) text += std::to_string(i + 1) + "=" + entries[i] + "\r\n";
  text += "\r\n[HID_VID_PID]\r\n1=" + entries[0] + "\r\n\r\n";
  // The 200 entries plus two headers, the single HID entry and two blank lines: 205 lines so far.
  int lines = kEntries + 5;
  // Full sections take ten lines, so 179 of them bring the count from 205 to 1,995. The last one
  // gets its header, three keys and a blank line, ending at exactly 2,000.
  for (int section = 0; lines < kLines; ++section) {
    text += "[Settings" + std::to_string(section) + "]\r\n";
    ++lines;
    // Stopping at kLines - 1 leaves room for the blank line that closes the section.
    for (int key = 0; key < 8 && lines < kLines - 1; ++key, ++lines) {
      text += "Key" + std::to_string(key) + "=Value of key " + std::to_string(key) + ", section " +
              std::to_string(section) + "\r\n";
    }
    text += "\r\n";
    ++lines;
  }
  return text;
}

// One machine with the file for the whole run.
class ConfigMachine {
 public:
  ConfigMachine() : entries_(SignedEntries()) {
    const std::filesystem::path folder = machine_.DriveC() / "KVN 72xx";
    std::filesystem::create_directories(folder);
    // The temporary stream closes with this statement, so the text is written out before a
    // benchmark opens the file.
    std::ofstream(folder / "AudioConfig.cfg", std::ios::binary) << ConfigText(entries_);
  }
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  test::TestMachine machine_{"win7-x64-sp1"};
  std::vector<std::string> entries_;
};

// Built on the first call, by whichever benchmark runs first, so a filtered run still gets its
// file.
ConfigMachine& Machine() {
  static ConfigMachine machine;
  return machine;
}

void BM_IniOpen2000Lines(benchmark::State& state) {
  // Called for its effect: the file must exist before Open, and making it here keeps that work out
  // of the timing.
  Machine();
  CIniMgr ini;
  for (auto _ : state) {
    if (ini.Open(kConfig) != 0) state.SkipWithError("cannot read the configuration");
    benchmark::DoNotOptimize(ini.HasSection(L"USB_VID_PID"));
  }
  state.counters["lines"] = static_cast<double>(ini.Lines().size());
}
BENCHMARK(BM_IniOpen2000Lines)->Unit(benchmark::kMicrosecond);

void BM_VerifyEntries200(benchmark::State& state) {
  std::vector<std::wstring> raw;
  // Widened before the loop, so the conversion is not timed.
  for (const std::string& entry : Machine().Entries()) raw.push_back(base::Utf8ToWide(entry));
  for (auto _ : state) {
    // A new group per iteration, since the count below must come to 200 and not grow with entries
    // from earlier passes.
    CDeviceIdMgr group;
    for (const std::wstring& entry : raw) group.AddRawEntry(entry);
    if (group.VerifyEntries() != 0 || group.VerifiedEntries().size() != kEntries) {
      state.SkipWithError("entries did not verify");
    }
  }
}
BENCHMARK(BM_VerifyEntries200)->Unit(benchmark::kMicrosecond);

// What the setup program does per group: read, verify, and store.
void BM_ReadFromConfig200(benchmark::State& state) {
  Machine();
  for (auto _ : state) {
    CDeviceIdMgr group;
    if (group.ReadFromConfig(kConfig, kUsbDeviceIdSection) != 0) state.SkipWithError("cannot read the group");
  }
}
BENCHMARK(BM_ReadFromConfig200)->Unit(benchmark::kMicrosecond);

void BM_IsSupportedIdIn200(benchmark::State& state) {
  Machine();
  CDeviceIdMgr group;
  group.ReadFromConfig(kConfig, kUsbDeviceIdSection);
  // PID_7FFF lies outside the signed range 7200 to 72C7, so the lookup being timed is one for an
  // ID the group does not hold.
  const std::wstring unknown = L"USB\\VID_7A3C&PID_7FFF&REV_0100&MI_00";
  for (auto _ : state) benchmark::DoNotOptimize(group.IsSupportedId(unknown));
}
BENCHMARK(BM_IsSupportedIdIn200)->Unit(benchmark::kMicrosecond);

}  // namespace
