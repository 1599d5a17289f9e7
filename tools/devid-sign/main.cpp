// devid-sign: signs hardware IDs for the device-ID groups.
//
//   devid-sign HARDWARE-ID...
//       prints one "HARDWARE-ID,CODE" entry per ID
//   devid-sign --config FILE --section SECTION HARDWARE-ID...
//       replaces the entries of [SECTION] (USB_VID_PID or HID_VID_PID) in
//       FILE, an AudioConfig.cfg, keeping every other byte of it
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/device_id_mgr.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "tools/devid-sign/config_section.h"
#include "tools/devid-sign/device_id_signing.h"

namespace {

constexpr const char* kUsage =
    "usage: devid-sign HARDWARE-ID...\n"
    "       devid-sign --config FILE --section SECTION HARDWARE-ID...\n"
    "Prints one \"HARDWARE-ID,CODE\" entry per ID, or with --config replaces the\n"
    "entries of [SECTION] (USB_VID_PID or HID_VID_PID) in FILE with them.\n";

struct Options {
  std::string config;
  std::string section;
  std::vector<std::string> hardwareIds;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "devid-sign: %s\n", message.c_str());
  return 1;
}

// Exit code 2 marks a mistake on the command line and brings the usage text; Fail's 1 marks an ID
// or a file that could not be handled.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "devid-sign: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// 0 when parsed; otherwise the exit code, after the message is printed.
int ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      // Help is neither an error nor a run: the negative value lets main stop before signing and
      // turn it into exit code 0.
      return -1;
    }
    if (arg == "--config" || arg == "--section") {
      // The next argument is taken as the value whatever it looks like, so `--config --section`
      // sets the file name to "--section". A repeated option keeps its last value.
      if (i + 1 == argc) return UsageError(arg + " needs a value");
      (arg == "--config" ? options->config : options->section) = argv[++i];
    } else if (arg.starts_with("--")) {
      return UsageError("unknown option " + arg);
    } else {
      // Just a double dash marks an unknown option, so `-x` is taken as a hardware ID.
      options->hardwareIds.push_back(arg);
    }
  }
  if (options->hardwareIds.empty()) return UsageError("give at least one hardware ID");
  // Both empty means print mode, both set means rewrite mode; an empty value counts as not given.
  if (options->config.empty() != options->section.empty())
    return UsageError("--config and --section go together");
  for (const char c : options->section) {
    if (c <= 0x20 || c > 0x7E || c == '[' || c == ']')
      return UsageError("a section name is printable ASCII without brackets or spaces");
  }
  return 0;
}

std::string ErrorCode() { return "error " + std::to_string(GetLastError()); }

int RewriteConfig(const Options& options, const std::vector<std::string>& entries) {
  const std::wstring path = platform::WindowsPathOf(std::filesystem::absolute(options.config));
  const std::wstring section = base::Utf8ToWide(options.section);
  const std::optional<std::string> original = platform::ReadWholeFile(path);
  if (!original) return Fail("cannot read " + options.config + " (" + ErrorCode() + ")");
  // Opening is the whole test; nothing is read through `reader`. A file CIniMgr refuses is
  // rejected here, before it is changed.
  CIniMgr reader;
  if (const int result = reader.Open(path); result != 0) {
    return Fail(options.config + " cannot be read as the programs read it (result " + std::to_string(result) +
                ")");
  }

  // The edit works on a copy: up to ReplaceFileContents the file is untouched, and `original`
  // stays available to write back if the check further down fails.
  std::string bytes = *original;
  std::string error;
  if (!ReplaceSectionEntries(&bytes, section, entries, &error)) return Fail(options.config + ": " + error);
  if (!platform::ReplaceFileContents(path, bytes))
    return Fail("cannot write " + options.config + " (" + ErrorCode() + ")");

  // Read the group back as the programs will; put the file back if it differs.
  CDeviceIdMgr group;
  // Sets compare names without regard to order or repeats: the IDs A, B, A expect the two names A
  // and B, although three entries are written.
  std::set<std::wstring> expected;
  for (const std::string& id : options.hardwareIds) expected.insert(base::Utf8ToWide(id));
  std::set<std::wstring> found;
  const int result = group.ReadFromConfig(path, section);
  for (const auto& [name, code] : group.VerifiedEntries()) found.insert(name);
  if (result != 0 || found != expected) {
    platform::ReplaceFileContents(path, *original);
    return Fail("the rewritten " + options.config + " did not read back as expected; it was left unchanged");
  }
  std::printf("%s: [%s] now holds %zu %s\n", options.config.c_str(), options.section.c_str(), entries.size(),
              entries.size() == 1 ? "entry" : "entries");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int parsed = ParseOptions(argc, argv, &options); parsed != 0) return parsed < 0 ? 0 : parsed;

  std::vector<std::string> entries;
  // Every ID is signed before anything is printed or written, so one refused ID in a list of three
  // ends the run with no entries output and the file as it was.
  for (const std::string& id : options.hardwareIds) {
    std::string error;
    std::optional<std::string> entry = SignHardwareId(id, &error);
    if (!entry) return Fail("\"" + id + "\": " + error);
    entries.push_back(std::move(*entry));
  }
  if (!options.config.empty()) return RewriteConfig(options, entries);
  for (const std::string& entry : entries) std::printf("%s\n", entry.c_str());
  return 0;
}
