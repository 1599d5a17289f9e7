// WOW64 file-system redirection: a 32-bit process on a 64-bit machine finds
// its own system files in SysWOW64 under the name System32.
#include "base/text.h"
#include "platform/files.h"
#include "platform/files/path_map.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace platform::files {
namespace {

thread_local bool redirectionDisabled = false;

// The last name of a known folder path ("C:\Windows\System32" -> "System32").
std::wstring LastName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// System32 sub-folders Windows leaves in place for 32-bit processes.
bool IsExempt(const std::vector<std::wstring>& components, const MachineSpec& spec) {
  if (components.size() < 3) return false;
  const std::wstring& sub = components[2];
  for (const wchar_t* name : {L"catroot", L"catroot2", L"logfiles", L"spool"}) {
    if (base::EqualsIgnoreCase(sub, name)) return true;
  }
  const bool win7OrLater = spec.major > 6 || (spec.major == 6 && spec.minor >= 1);
  if (win7OrLater && base::EqualsIgnoreCase(sub, L"driverstore")) return true;
  return components.size() >= 4 && base::EqualsIgnoreCase(sub, L"drivers") &&
         base::EqualsIgnoreCase(components[3], L"etc");
}

}  // namespace

void ApplyFsRedirection(std::vector<std::wstring>& components) {
  if (components.size() < 2 || !FsRedirectionActive()) return;
  const MachineSpec& spec = CurrentMachine()->Spec();
  if (!base::EqualsIgnoreCase(components[0], spec.WindowsFolderName())) return;
  const std::wstring system = LastName(KnownFolderPath(spec, KnownFolder::System, 64));
  if (base::EqualsIgnoreCase(components[1], system)) {
    if (!IsExempt(components, spec))
      components[1] = LastName(KnownFolderPath(spec, KnownFolder::SystemX86, 64));
  } else if (spec.major >= 6 && base::EqualsIgnoreCase(components[1], L"Sysnative")) {
    components[1] = system;
  }
}

}  // namespace platform::files

namespace platform {

bool FsRedirectionActive() { return !files::redirectionDisabled && ProcessRunsUnderWow64(); }

}  // namespace platform

namespace {

// The old value handed back to the caller: the state to return to.
PVOID const kWasEnabled = nullptr;
PVOID const kWasDisabled = reinterpret_cast<PVOID>(1);

}  // namespace

BOOL Wow64DisableWow64FsRedirection(PVOID* oldValue) {
  if (!platform::ProcessRunsUnderWow64()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!oldValue) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *oldValue = platform::files::redirectionDisabled ? kWasDisabled : kWasEnabled;
  platform::files::redirectionDisabled = true;
  return TRUE;
}

BOOL Wow64RevertWow64FsRedirection(PVOID oldValue) {
  if (!platform::ProcessRunsUnderWow64()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  platform::files::redirectionDisabled = oldValue == kWasDisabled;
  return TRUE;
}
