#include "common/wow64.h"

#include "platform/modules.h"
#include "platform/process.h"

namespace {

template <typename Function>
Function Kernel32Function(const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleW(L"kernel32"), name));
}

}  // namespace

int IsRunningOnWow64() {
  using IsWow64ProcessFn = BOOL (*)(HANDLE, BOOL*);
  const auto isWow64Process = Kernel32Function<IsWow64ProcessFn>("IsWow64Process");
  BOOL wow64 = FALSE;
  if (!isWow64Process || !isWow64Process(GetCurrentProcess(), &wow64)) return 0;
  return wow64 ? 1 : 0;
}

BOOL DisableWow64Redirection(PVOID* oldValue) {
  using DisableFn = BOOL (*)(PVOID*);
  const auto disable = Kernel32Function<DisableFn>("Wow64DisableWow64FsRedirection");
  return disable ? disable(oldValue) : FALSE;
}

BOOL RevertWow64Redirection(PVOID oldValue) {
  using RevertFn = BOOL (*)(PVOID);
  const auto revert = Kernel32Function<RevertFn>("Wow64RevertWow64FsRedirection");
  return revert ? revert(oldValue) : FALSE;
}
