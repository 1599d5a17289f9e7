/*
 * Answers Win32 calls about environment variables, the Windows version, the processor and the
 * screen, mostly from the current machine's spec instead of the host. A variable lookup tries the
 * changes this process made, held in processChanges, and then a table built from the spec;
 * expansion goes through the same lookup. Setting a variable writes to the change map alone, which
 * is emptied when the process switches to another machine.
 */
#include "platform/environment.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/string_buffer.h"

namespace platform {
namespace {

// Orders names without regard to case, so "Path" and "PATH" are one key in the map.
struct IgnoreCaseLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return base::CompareIgnoreAsciiCase(a, b) < 0;
  }
};
using Variables = std::map<std::wstring, std::optional<std::wstring>, IgnoreCaseLess>;

// Guards processChanges. It is not held together with the lock inside CurrentMachine() and
// OnMachineChange(), so the two cannot deadlock.
std::mutex environmentMutex;
Variables processChanges;  // what SetEnvironmentVariableW did; nullopt = deleted

// The variables a logged-on user's process starts with on this kind of machine.
Variables MachineVariables(const MachineSpec& spec) {
  // The bits of the process, not of the machine: a 32-bit process on 64-bit Windows must see
  // "Program Files (x86)" as its ProgramFiles.
  const int bits = ProcessBits();
  const auto folder = [&](KnownFolder f) { return KnownFolderPath(spec, f, bits); };
  const std::wstring windows = folder(KnownFolder::Windows);
  const std::wstring profile = folder(KnownFolder::UserProfile);
  Variables vars;
  // In the older layout CommonAppData is a folder below All Users, so the root is spelled out
  // here; in the newer one both are the same folder.
  vars[L"ALLUSERSPROFILE"] = spec.UsesDocumentsAndSettings() ? L"C:\\Documents and Settings\\All Users"
                                                             : folder(KnownFolder::CommonAppData);
  vars[L"APPDATA"] = folder(KnownFolder::AppData);
  vars[L"USERPROFILE"] = profile;
  vars[L"HOMEDRIVE"] = L"C:";
  // Drops the "C:", so that HOMEDRIVE followed by HOMEPATH gives the profile again: "C:\Users\ann"
  // leaves "\Users\ann".
  vars[L"HOMEPATH"] = profile.substr(2);
  vars[L"USERNAME"] = base::Utf8ToWide(spec.userName);
  vars[L"COMPUTERNAME"] = base::Utf8ToWide(spec.computerName);
  vars[L"SystemDrive"] = L"C:";
  vars[L"SystemRoot"] = windows;
  vars[L"windir"] = windows;
  vars[L"ComSpec"] = windows + L"\\system32\\cmd.exe";
  vars[L"Path"] = windows + L"\\system32;" + windows + L";" + windows + L"\\System32\\Wbem";
  vars[L"PATHEXT"] = L".COM;.EXE;.BAT;.CMD";
  vars[L"TEMP"] = folder(KnownFolder::Temp);
  vars[L"TMP"] = folder(KnownFolder::Temp);
  vars[L"OS"] = L"Windows_NT";
  vars[L"NUMBER_OF_PROCESSORS"] = L"2";
  vars[L"ProgramFiles"] = folder(KnownFolder::ProgramFiles);
  vars[L"CommonProgramFiles"] = folder(KnownFolder::ProgramFiles) + L"\\Common Files";
  if (!spec.UsesDocumentsAndSettings()) {
    vars[L"LOCALAPPDATA"] = folder(KnownFolder::LocalAppData);
    vars[L"ProgramData"] = folder(KnownFolder::CommonAppData);
    vars[L"PUBLIC"] = L"C:\\Users\\Public";
  }
  // These depend on the machine alone. ProgramW6432 lets a 32-bit process find the native folder,
  // which its own ProgramFiles does not name.
  if (spec.is64Bit) {
    vars[L"ProgramFiles(x86)"] = L"C:\\Program Files (x86)";
    vars[L"CommonProgramFiles(x86)"] = L"C:\\Program Files (x86)\\Common Files";
    vars[L"ProgramW6432"] = L"C:\\Program Files";
    vars[L"CommonProgramW6432"] = L"C:\\Program Files\\Common Files";
  }
  vars[L"PROCESSOR_ARCHITECTURE"] = bits == 32 ? L"x86" : L"AMD64";
  // PROCESSOR_ARCHITECTURE describes the process, so a 32-bit process on 64-bit Windows learns the
  // real processor from this extra variable.
  if (bits == 32 && spec.is64Bit) vars[L"PROCESSOR_ARCHITEW6432"] = L"AMD64";
  return vars;
}

// A recorded change wins even when it is a deletion: the stored nullopt is returned at once and
// hides the machine's own value. Changes are found even when there is no machine.
std::optional<std::wstring> Lookup(const std::wstring& name) {
  {
    std::lock_guard lock(environmentMutex);
    if (auto changed = processChanges.find(name); changed != processChanges.end()) return changed->second;
  }
  const Machine* machine = CurrentMachine();
  if (!machine) return std::nullopt;
  // Built anew for each lookup that gets this far, so the answer follows the current machine and
  // its spec without a cache to reset.
  Variables vars = MachineVariables(machine->Spec());
  if (auto found = vars.find(name); found != vars.end()) return found->second;
  return std::nullopt;
}

void ForgetProcessChanges() {
  std::lock_guard lock(environmentMutex);
  processChanges.clear();
}

// Replaces each %NAME% in one pass from left to right; inserted values are not scanned again. With
// x unknown, "a%x%OS%" first yields "a%x", then the second % opens "%OS%", giving "a%xWindows_NT".
std::wstring Expand(const std::wstring& source) {
  std::wstring out;
  size_t pos = 0;
  while (pos < source.size()) {
    const size_t open = source.find(L'%', pos);
    const size_t close = open == std::wstring::npos ? std::wstring::npos : source.find(L'%', open + 1);
    // A % without a partner is plain text, so the rest is copied as it stands.
    if (close == std::wstring::npos) {
      out += source.substr(pos);
      break;
    }
    out += source.substr(pos, open - pos);
    const std::wstring name = source.substr(open + 1, close - open - 1);
    // An empty name is never looked up: "%%" is treated as unknown and comes out as "%%".
    if (auto value = name.empty() ? std::nullopt : Lookup(name)) {
      out += *value;
      pos = close + 1;
    } else {
      // An unknown name stays as written; its closing % may open the next one.
      out += source.substr(open, close - open);
      pos = close;
    }
  }
  return out;
}

}  // namespace

// A missing, deleted or empty variable gives the same empty string; use Lookup() where the
// difference matters.
std::wstring EnvironmentVariable(const std::wstring& name) { return Lookup(name).value_or(L""); }

int ScreenDpi() {
  const Machine* machine = CurrentMachine();
  return machine ? machine->Spec().dpi : 96;
}

}  // namespace platform

// The caller sets dwOSVersionInfoSize first, and it decides how much is written: with 276 the
// service pack and product fields after szCSDVersion are left untouched.
NTSTATUS RtlGetVersion(OSVERSIONINFOEXW* info) {
  if (!info || (info->dwOSVersionInfoSize != kOsVersionInfoExWSize && info->dwOSVersionInfoSize != 276)) {
    return STATUS_INVALID_PARAMETER;
  }
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) return STATUS_INVALID_PARAMETER;
  const platform::MachineSpec& spec = machine->Spec();
  const bool extended = info->dwOSVersionInfoSize == kOsVersionInfoExWSize;
  info->dwMajorVersion = spec.major;
  info->dwMinorVersion = spec.minor;
  info->dwBuildNumber = spec.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Clearing the whole field first supplies the terminator, which the copy below leaves out.
  std::wmemset(info->szCSDVersion, L'\0', 128);
  if (spec.servicePack > 0) {
    const std::wstring csd = L"Service Pack " + std::to_wstring(spec.servicePack);
    std::wmemcpy(info->szCSDVersion, csd.c_str(), csd.size());
  }
  if (extended) {
    info->wServicePackMajor = static_cast<WORD>(spec.servicePack);
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0x100;  // VER_SUITE_SINGLEUSERTS, as a workstation reports
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
  }
  return STATUS_SUCCESS;
}

// Answers for the calling process alone; a different handle and a null result pointer fail with
// the same error.
BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
  if (process != platform::CurrentProcessHandle() || !wow64) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *wow64 = platform::ProcessRunsUnderWow64() ? TRUE : FALSE;
  return TRUE;
}

// Needs a machine: RequireMachine() ends the program without one, where the other calls here
// return a failure or a default.
void GetNativeSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  const bool is64Bit = platform::RequireMachine().Spec().is64Bit;
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = is64Bit ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<void*>(0x10000);
  info->lpMaximumApplicationAddress =
      reinterpret_cast<void*>(is64Bit ? uintptr_t{0x7FFFFFFEFFFF} : uintptr_t{0x7FFEFFFF});
  // The host's count, which the standard library may report as 0 when unknown. The mask gets one
  // bit for each processor: 4 give (1 << 4) - 1 = 15.
  const unsigned processors = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
  info->dwActiveProcessorMask = (uintptr_t{1} << processors) - 1;
  info->dwNumberOfProcessors = processors;
  info->dwProcessorType = is64Bit ? 8664 : 586;  // PROCESSOR_AMD_X8664, PROCESSOR_INTEL_PENTIUM
  info->dwAllocationGranularity = 0x10000;
  info->wProcessorLevel = 6;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  const auto value = name ? platform::Lookup(name) : std::nullopt;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return platform::CopyStringOut(*value, buffer, size);
}

// A null value is stored as nullopt and not erased, since erasing the entry would let the
// machine's own value show through again.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name || !*name || std::wcschr(name, L'=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The static registers the hook once, at the first valid call, and before environmentMutex is
  // taken because OnMachineChange() takes the machine lock.
  static const bool hooked = (platform::OnMachineChange(&platform::ForgetProcessChanges), true);
  (void)hooked;
  std::lock_guard lock(platform::environmentMutex);
  platform::processChanges[name] = value ? std::optional<std::wstring>(value) : std::nullopt;
  return TRUE;
}

// Returns the length needed with the terminator, whether or not it fitted; a buffer that is too
// small is left untouched. "%OS%" expands to "Windows_NT" and returns 11.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring expanded = platform::Expand(source);
  const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  if (destination && size >= needed) std::wmemcpy(destination, expanded.c_str(), needed);
  return needed;
}

// An index that is not handled gives 0, just as having no machine does.
int GetSystemMetrics(int index) {
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine) return 0;
  switch (index) {
    case SM_CXSCREEN:
      return machine->Spec().screenWidth;
    case SM_CYSCREEN:
      return machine->Spec().screenHeight;
    default:
      return 0;
  }
}
