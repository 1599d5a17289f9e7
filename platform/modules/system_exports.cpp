// The system modules every process has loaded and the exports programs look
// up at run time to find out what the Windows version offers.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <tuple>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/modules/library.h"

namespace {

struct SystemModule {
  const wchar_t* name;  // without ".dll"
};

const std::array<SystemModule, 2> kSystemModules{{{L"kernel32"}, {L"ntdll"}}};
const SystemModule& kKernel32 = kSystemModules[0];
const SystemModule& kNtdll = kSystemModules[1];

// A Windows release line from a service pack on.
struct Release {
  unsigned major, minor, servicePack;
};

// One row per export. `since` lists the release lines that have it; the last
// line also stands for every later version. `since32Bit`, when not empty,
// replaces `since` on 32-bit machines.
struct Export {
  const SystemModule* module;
  const char* name;
  FARPROC address;
  std::span<const Release> since;
  std::span<const Release> since32Bit;
};

constexpr Release kWindows2000[] = {{5, 0, 0}};
constexpr Release kVista[] = {{6, 0, 0}};
constexpr Release kXpSp2Server2003Sp1[] = {{5, 1, 2}, {5, 2, 1}, {6, 0, 0}};
constexpr Release kServer2003Sp1[] = {{5, 2, 1}, {6, 0, 0}};

template <typename Function>
FARPROC Address(Function* function) {
  return reinterpret_cast<FARPROC>(function);
}

const std::array<Export, 4>& Exports() {
  static const std::array<Export, 4> exports{{
      {&kNtdll, "RtlGetVersion", Address(&RtlGetVersion), kWindows2000, {}},
      {&kKernel32, "IsWow64Process", Address(&IsWow64Process), kXpSp2Server2003Sp1, {}},
      {&kKernel32, "Wow64DisableWow64FsRedirection", Address(&Wow64DisableWow64FsRedirection), kServer2003Sp1,
       kVista},
      {&kKernel32, "Wow64RevertWow64FsRedirection", Address(&Wow64RevertWow64FsRedirection), kServer2003Sp1,
       kVista},
  }};
  return exports;
}

bool Exists(std::span<const Release> since, const platform::MachineSpec& spec) {
  for (size_t i = 0; i < since.size(); ++i) {
    const Release& release = since[i];
    if (spec.major == release.major && spec.minor == release.minor)
      return spec.servicePack >= release.servicePack;
    const bool later = std::tie(spec.major, spec.minor) > std::tie(release.major, release.minor);
    if (i + 1 == since.size() && later) return true;
  }
  return false;
}

// Without a machine, the version of a default one.
const platform::MachineSpec& CurrentSpec() {
  static const platform::MachineSpec defaultSpec;
  const platform::Machine* machine = platform::CurrentMachine();
  return machine ? machine->Spec() : defaultSpec;
}

const SystemModule* ModuleOf(HMODULE handle) {
  for (const SystemModule& module : kSystemModules) {
    if (reinterpret_cast<const void*>(handle) == &module) return &module;
  }
  return nullptr;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  std::wstring_view name = moduleName ? moduleName : L"";
  if (name.size() > 4 && base::EqualsIgnoreAsciiCase(name.substr(name.size() - 4), L".dll")) {
    name.remove_suffix(4);
  }
  for (const SystemModule& module : kSystemModules) {
    if (base::EqualsIgnoreAsciiCase(name, module.name)) {
      return reinterpret_cast<HMODULE>(const_cast<SystemModule*>(&module));
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE handle, const char* procName) {
  const SystemModule* module = ModuleOf(handle);
  if (!module) {
    FARPROC address = nullptr;
    const bool byName = reinterpret_cast<uintptr_t>(procName) >= 0x10000;
    if (platform::FindLibraryExport(handle, byName ? procName : "", &address)) {
      if (byName && address) return address;
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Values below 0x10000 are ordinals (MAKEINTRESOURCE), never names.
  if (reinterpret_cast<uintptr_t>(procName) >= 0x10000) {
    const platform::MachineSpec& spec = CurrentSpec();
    for (const Export& entry : Exports()) {
      if (entry.module != module || std::strcmp(entry.name, procName) != 0) continue;
      const bool useSince32 = !spec.is64Bit && !entry.since32Bit.empty();
      if (Exists(useSince32 ? entry.since32Bit : entry.since, spec)) return entry.address;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}
