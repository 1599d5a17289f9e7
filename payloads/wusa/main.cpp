// wusa.exe, the machine's standalone update installer: what Windows opens
// .msu packages with. A package here is a small text file (Microsoft's own
// packages cannot ship with us) naming the servicing package it installs:
//
//   KV-MSU 1
//   Package=Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1
//
// Installing records the package under Component Based Servicing\Packages
// in the 64-bit registry view, as Windows' servicing stack does. Exit codes
// are wusa's: 3010 installed (a restart completes it), 0x240006 already
// installed, 0x80240017 not for this system, 2 no such file, 0x8024001F not
// a package.
#include <optional>
#include <sstream>
#include <string>

#include "base/text.h"
#include "common/trace.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "ui/param_str.h"

namespace {

constexpr int kRestartRequired = 3010;
constexpr int kAlreadyInstalled = 0x240006;
constexpr int kNotApplicable = static_cast<int>(0x80240017);
constexpr int kNotAPackage = static_cast<int>(0x8024001F);
constexpr int kFileNotFound = 2;
constexpr DWORD kInstalledState = 0x70;  // the servicing stack's "installed"
constexpr const wchar_t* kPackagesKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\";

// The package name the file carries; empty when it is not one of ours.
std::wstring PackageName(const std::wstring& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return {};
  std::istringstream in(*bytes);
  std::string line;
  if (!std::getline(in, line) || line.rfind("KV-MSU 1", 0) != 0) return {};
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Package=", 0) == 0) return base::Utf8ToWide(line.substr(8));
  }
  return {};
}

bool Is64BitWindows() {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

int Install(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return kFileNotFound;
  const std::wstring package = PackageName(path);
  if (package.empty() || package.find(L'\\') != std::wstring::npos) return kNotAPackage;
  if ((package.find(L"~amd64~") != std::wstring::npos) != Is64BitWindows()) return kNotApplicable;

  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kPackagesKey + package).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return static_cast<int>(0x80070005);  // access denied
  }
  RegSetValueExW(key, L"CurrentState", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kInstalledState),
                 sizeof(kInstalledState));
  RegCloseKey(key);
  return disposition == REG_OPENED_EXISTING_KEY ? kAlreadyInstalled : kRestartRequired;
}

}  // namespace

int main() {
  const auto params = ui::ParamStrings();
  if (params.size() < 2) return kNotAPackage;
  const int result = Install(params[1]);
  Trace(L"wusa: %s: 0x%X\n", params[1].c_str(), static_cast<unsigned>(result));
  return result;
}
