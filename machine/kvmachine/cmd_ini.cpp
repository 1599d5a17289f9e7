// kvmachine ini: read and write INI files through the profile functions, so
// a person sees exactly what a program would.
//
//   ini get FILE SECTION KEY [--default TEXT] [--size N] [--ret]
//   ini get FILE SECTION --null-key ...      the section's keys
//   ini get FILE --null-section ...          the section names
//   ini set FILE SECTION KEY VALUE
//   ini set FILE SECTION KEY --delete
//   ini set FILE SECTION --delete-section
//
// FILE starting with a drive letter or '\' is a Windows path on the machine;
// anything else is a host path. `get` prints the buffer as it was filled (a
// value up to its NUL; the list forms with each NUL shown as \0), and with
// --ret the return value on a second line. "--" ends the options.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/profile.h"

namespace kvmachine {
namespace {

constexpr DWORD kDefaultSize = 1024;
constexpr DWORD kMaxSize = 1u << 24;
// Marks buffer cells the function left alone; no character has this value.
constexpr WCHAR kUntouched = static_cast<WCHAR>(0x110000);

struct IniArgs {
  std::vector<std::string> positional;
  std::optional<std::string> deflt;
  DWORD size = kDefaultSize;
  bool showReturn = false;
  bool nullKey = false;
  bool nullSection = false;
  bool deleteKey = false;
  bool deleteSection = false;
  std::string getOption;  // the first option given that only `get` takes
  std::string setOption;  // the same for `set`
};

bool ParseSize(const std::string& text, DWORD* size) {
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *size = static_cast<DWORD>(std::stoul(text));
  return *size <= kMaxSize;
}

// Fills `out`; returns an error message, empty on success.
std::string ParseArgs(const Args& args, IniArgs& out) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const bool forSet = arg == "--delete" || arg == "--delete-section";
    if (std::string& first = forSet ? out.setOption : out.getOption; first.empty()) first = arg;
    if (arg == "--default" && i + 1 < args.size()) {
      out.deflt = args[++i];
    } else if (arg == "--size" && i + 1 < args.size()) {
      if (!ParseSize(args[++i], &out.size)) return "bad --size '" + args[i] + "'";
    } else if (arg == "--ret" || arg == "--null-key" || arg == "--null-section" || forSet) {
      bool& flag = arg == "--ret"            ? out.showReturn
                   : arg == "--null-key"     ? out.nullKey
                   : arg == "--null-section" ? out.nullSection
                   : arg == "--delete"       ? out.deleteKey
                                             : out.deleteSection;
      flag = true;
    } else {
      return "unknown or incomplete option '" + arg + "'";
    }
  }
  return {};
}

// A Windows path needs the machine; a host path is passed in the form that
// names a host file directly.
std::wstring ProfileFileName(const std::string& file) {
  const bool drive = file.size() >= 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':';
  if (drive || file.starts_with('\\')) {
    platform::RequireMachine();
    return base::Utf8ToWide(file);
  }
  std::error_code ignored;
  return L"\\\\?\\unix\\" + base::Utf8ToWide(std::filesystem::absolute(file, ignored).string());
}

std::string Shown(const WCHAR* text, size_t count) {
  std::string shown;
  for (size_t i = 0; i < count; ++i) shown += text[i] == L'\0' ? "\\0" : base::WideToUtf8({text + i, 1});
  return shown;
}

int Get(const IniArgs& args) {
  const size_t wanted = 3 - args.nullSection - args.nullKey;
  const size_t given = args.positional.size();
  // The key means nothing to the section-name list, so it may be left out.
  if (given != wanted && !(args.nullSection && !args.nullKey && given + 1 == wanted)) {
    return Fail(
        "ini get: usage: ini get FILE SECTION KEY [--default TEXT] [--size N] [--ret] "
        "[--null-key|--null-section]");
  }
  const std::wstring file = ProfileFileName(args.positional[0]);
  // The read function would quietly give the default for a path the machine refuses.
  if (!platform::FullWindowsPath(file)) return Fail("ini get: " + platform::PathError());
  const std::optional<std::wstring> section =
      args.nullSection ? std::nullopt : std::optional(base::Utf8ToWide(args.positional[1]));
  const std::optional<std::wstring> key =
      args.nullKey || args.nullSection ? std::nullopt : std::optional(base::Utf8ToWide(args.positional[2]));
  const std::optional<std::wstring> deflt =
      args.deflt ? std::optional(base::Utf8ToWide(*args.deflt)) : std::nullopt;

  std::vector<WCHAR> buffer(std::max<DWORD>(args.size, 1), kUntouched);
  const DWORD result =
      GetPrivateProfileStringW(section ? section->c_str() : nullptr, key ? key->c_str() : nullptr,
                               deflt ? deflt->c_str() : nullptr, buffer.data(), args.size, file.c_str());
  size_t shown = result;
  if (!key) {
    // The list forms: everything written, the closing NULs included.
    shown = args.size;
    while (shown > 0 && buffer[shown - 1] == kUntouched) --shown;
  }
  std::cout << Shown(buffer.data(), shown) << "\n";
  if (args.showReturn) std::cout << result << "\n";
  return 0;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "access denied (a read-only file or a folder)";
    case ERROR_PATH_NOT_FOUND:
      return "the folder does not exist";
    default:
      return "error " + std::to_string(error);
  }
}

int Set(const IniArgs& args) {
  const size_t wanted = args.deleteSection ? 2 : args.deleteKey ? 3 : 4;
  if (args.positional.size() != wanted || (args.deleteKey && args.deleteSection)) {
    return Fail(
        "ini set: usage: ini set FILE SECTION KEY VALUE | FILE SECTION KEY --delete | "
        "FILE SECTION --delete-section");
  }
  const std::wstring file = ProfileFileName(args.positional[0]);
  if (!platform::FullWindowsPath(file)) return Fail("ini set: " + platform::PathError());
  const std::wstring section = base::Utf8ToWide(args.positional[1]);
  const std::wstring key = wanted > 2 ? base::Utf8ToWide(args.positional[2]) : std::wstring();
  const std::wstring value = wanted > 3 ? base::Utf8ToWide(args.positional[3]) : std::wstring();
  if (!WritePrivateProfileStringW(section.c_str(), wanted > 2 ? key.c_str() : nullptr,
                                  wanted > 3 ? value.c_str() : nullptr, file.c_str())) {
    return Fail("ini set: cannot write " + args.positional[0] + ": " + Reason(GetLastError()));
  }
  return 0;
}

}  // namespace

int CmdIni(const Args& args) {
  if (args.empty() || (args[0] != "get" && args[0] != "set")) return Fail("ini: usage: ini get|set FILE ...");
  IniArgs parsed;
  if (const std::string error = ParseArgs(Args(args.begin() + 1, args.end()), parsed); !error.empty()) {
    return Fail("ini " + args[0] + ": " + error);
  }
  if (const std::string& other = args[0] == "get" ? parsed.setOption : parsed.getOption; !other.empty()) {
    return Fail("ini " + args[0] + ": " + other + " does not apply to " + args[0]);
  }
  return args[0] == "get" ? Get(parsed) : Set(parsed);
}

}  // namespace kvmachine
