// LoadLibraryW and FreeLibrary: Windows' search for a library by name, over
// dlopen of the ELF shared object that carries the library's Windows name.
#include "platform/modules/library.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/process.h"

struct HINSTANCE__ {
  void* image = nullptr;
  std::filesystem::path hostPath;
  int references = 0;
};

namespace {

std::mutex librariesMutex;
// By host path, so a second load of the same file shares the handle.
std::map<std::filesystem::path, std::unique_ptr<HINSTANCE__>>& Libraries() {
  static std::map<std::filesystem::path, std::unique_ptr<HINSTANCE__>> libraries;
  return libraries;
}

bool HasFolderPart(std::wstring_view name) { return name.find_first_of(L"\\/:") != std::wstring_view::npos; }

// ".dll" for a name without an extension; a trailing dot asks for none.
std::wstring WithExtension(std::wstring name) {
  const size_t lastSeparator = name.find_last_of(L"\\/");
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && (lastSeparator == std::wstring::npos || dot > lastSeparator)) {
    if (dot + 1 == name.size()) name.pop_back();
    return name;
  }
  return name + L".dll";
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

std::wstring WithSeparator(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

std::vector<std::wstring> SearchFolders() {
  const platform::Machine* machine = platform::CurrentMachine();
  const platform::MachineSpec spec = machine ? machine->Spec() : platform::MachineSpec{};
  const std::wstring windows =
      WithSeparator(platform::KnownFolderPath(spec, platform::KnownFolder::Windows, 32));
  // The process's own view of System32 applies: a 32-bit process on a 64-bit
  // machine is redirected to SysWOW64 when it opens the file.
  std::vector<std::wstring> folders{
      FolderOf(platform::ProcessImagePath()),
      WithSeparator(platform::KnownFolderPath(spec, platform::KnownFolder::System, platform::ProcessBits())),
      windows + L"System\\",
      windows,
      platform::CurrentFolder(),
  };
  wchar_t path[4096];
  const DWORD length = GetEnvironmentVariableW(L"PATH", path, 4096);
  if (length > 0 && length < 4096) {
    std::wstring_view rest(path, length);
    while (!rest.empty()) {
      const size_t end = rest.find(L';');
      const std::wstring_view entry = rest.substr(0, end);
      if (!entry.empty()) folders.push_back(WithSeparator(std::wstring(entry)));
      if (end == std::wstring_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return folders;
}

std::optional<std::filesystem::path> ExistingFile(const std::wstring& windowsPath) {
  const std::optional<std::filesystem::path> host = platform::HostPath(windowsPath);
  std::error_code error;
  if (!host || !std::filesystem::is_regular_file(*host, error)) return std::nullopt;
  return host;
}

std::optional<std::filesystem::path> FindLibrary(const std::wstring& name) {
  if (HasFolderPart(name)) return ExistingFile(name);
  for (const std::wstring& folder : SearchFolders()) {
    if (folder.empty()) continue;
    if (std::optional<std::filesystem::path> host = ExistingFile(folder + name)) return host;
  }
  return std::nullopt;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::optional<std::filesystem::path> host = FindLibrary(WithExtension(fileName));
  if (!host) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard lock(librariesMutex);
  std::unique_ptr<HINSTANCE__>& entry = Libraries()[*host];
  if (!entry) {
    void* image = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!image) {
      Libraries().erase(*host);
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    entry = std::make_unique<HINSTANCE__>(HINSTANCE__{image, *host, 0});
  }
  ++entry->references;
  return entry.get();
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lock(librariesMutex);
  for (auto it = Libraries().begin(); it != Libraries().end(); ++it) {
    if (it->second.get() != module) continue;
    if (--module->references == 0) {
      dlclose(module->image);
      Libraries().erase(it);
    }
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

namespace platform {

bool FindLibraryExport(HMODULE module, const char* name, FARPROC* address) {
  std::lock_guard lock(librariesMutex);
  for (const auto& [path, library] : Libraries()) {
    if (library.get() != module) continue;
    *address = reinterpret_cast<FARPROC>(dlsym(library->image, name));
    return true;
  }
  return false;
}

}  // namespace platform
