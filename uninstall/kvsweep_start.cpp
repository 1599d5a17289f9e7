#include "uninstall/kvsweep_start.h"

#include "common/payload_files.h"
#include "common/trace.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/session.h"
#include "platform/shell.h"
#include "platform/sync.h"

namespace {

constexpr int kSweepResourceId = 101;

std::wstring SweepProgramPath() {
  WCHAR folder[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder);
  std::wstring path = folder;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path + L"kvsweep.exe";
}

// A double quote inside the path would end its argument early, and a
// backslash at its end would escape the closing quote: either way the rest
// of the command line would be read as other paths.
bool Quotable(const std::wstring& path) {
  return path.find(L'"') == std::wstring::npos && (path.empty() || path.back() != L'\\');
}

}  // namespace

int Execute_kvsweep(const std::wstring& uninstallProgram, const std::wstring& installFolder) {
  TraceEntry(L"TMainForm::Execute_kvsweep");
  DWORD size = 0;
  const void* bytes = LoadPayload(L"APP", kSweepResourceId, &size);
  if (!bytes) return kSweepPayloadMissing;
  const std::wstring program = SweepProgramPath();
  if (WritePayloadFile(program.c_str(), bytes, size) != 0) return kSweepNotWritten;

  if (!Quotable(uninstallProgram) || !Quotable(installFolder)) {
    TraceFailure(L"kvsweep not started: a path cannot be quoted");
    return kSweepUnsafeCommandLine;
  }
  const std::wstring parameters = L"\"" + uninstallProgram + L"\" \"" + installFolder + L"\"";
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) {
    Trace(L"***** kvsweep not started, error = %u *****\n", GetLastError());
    return kSweepNotStarted;
  }
  if (info.hProcess) CloseHandle(info.hProcess);
  return kSweepStarted;
}
