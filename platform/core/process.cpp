#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/text.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/string_buffer.h"

// Set by kv_windows_program() in each of our executables; absent in test programs.
extern "C" __attribute__((weak)) const int kvImageBits;

namespace platform {
namespace {

std::atomic<int> bitsForTesting{0};
std::mutex processMutex;
std::wstring imagePath;
std::wstring currentFolder;

std::wstring InitialImagePath() {
  if (const char* given = std::getenv("KV_IMAGE_PATH"); given && *given) return base::Utf8ToWide(given);
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::wstring() : L"\\\\?\\unix\\" + base::Utf8ToWide(self.string());
}

// A Windows exit code has 32 bits, a host exit status only 8: a process the
// daemon started leaves its whole code in run/exit-<pid> of its machine,
// where the daemon reads it as it reaps the process. The path is made up
// front, so the handler needs nothing that exit may have torn down.
char exitCodePath[4096];

void LeaveExitCode(int status, void*) {
  const int fd = open(exitCodePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = std::to_string(static_cast<uint32_t>(status));
  (void)!write(fd, text.data(), text.size());
  close(fd);
}

const bool exitCodeLeft = [] {
  const char* machine = std::getenv("KV_MACHINE");
  if (!machine || !std::getenv("KV_IMAGE_PATH")) return false;  // not started by the daemon
  const std::string path = std::string(machine) + "/run/exit-" + std::to_string(getpid());
  if (path.size() >= sizeof(exitCodePath)) return false;
  path.copy(exitCodePath, path.size());
  return on_exit(LeaveExitCode, nullptr) == 0;
}();

std::wstring InitialCurrentFolder() {
  if (const char* given = std::getenv("KV_CWD"); given && *given) return base::Utf8ToWide(given);
  return L"C:\\";
}

}  // namespace

int ProcessBits() {
  const Machine* machine = CurrentMachine();
  if (machine && !machine->Spec().is64Bit) return 32;
  if (int forced = bitsForTesting.load()) return forced;
  if (&kvImageBits != nullptr && kvImageBits != 0) return kvImageBits;
  return 64;
}

bool ProcessRunsUnderWow64() {
  const Machine* machine = CurrentMachine();
  return machine && machine->Spec().is64Bit && ProcessBits() == 32;
}

void SetProcessBitsForTesting(int bits) { bitsForTesting = bits; }

HANDLE CurrentProcessHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

std::wstring ProcessImagePath() {
  std::lock_guard lock(processMutex);
  if (imagePath.empty()) imagePath = InitialImagePath();
  return imagePath;
}

void SetProcessImagePath(const std::wstring& path) {
  std::lock_guard lock(processMutex);
  imagePath = path;
}

std::wstring CurrentFolder() {
  std::lock_guard lock(processMutex);
  if (currentFolder.empty()) currentFolder = InitialCurrentFolder();
  return currentFolder;
}

void SetCurrentFolder(const std::wstring& folder) {
  std::lock_guard lock(processMutex);
  currentFolder = folder;
  if (currentFolder.empty() || (currentFolder.back() != L'\\' && currentFolder.back() != L'/')) {
    currentFolder += L'\\';
  }
}

}  // namespace platform

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  std::wstring folder = platform::CurrentFolder();
  // Windows keeps the trailing backslash only for a drive root.
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return platform::CopyStringOut(folder, buffer, bufferLength);
}

DWORD GetModuleFileNameW(HANDLE module, LPWSTR buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);  // only the main module is known here
    return 0;
  }
  const std::wstring path = platform::ProcessImagePath();
  if (size == 0) return 0;
  // Windows cuts the path to the buffer and reports ERROR_INSUFFICIENT_BUFFER.
  const size_t copied = std::min<size_t>(path.size(), size - 1);
  std::wmemcpy(buffer, path.c_str(), copied);
  buffer[copied] = L'\0';
  SetLastError(copied < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
  return static_cast<DWORD>(copied < path.size() ? size : copied);
}

HANDLE GetCurrentProcess() { return platform::CurrentProcessHandle(); }
