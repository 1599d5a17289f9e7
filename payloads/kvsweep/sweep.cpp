#include "payloads/kvsweep/sweep.h"

#include <optional>

#include "common/trace.h"
#include "payloads/kvsweep/sweep_paths.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/sync.h"

namespace kvsweep {
namespace {

bool IsMissingError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool DeleteFileClearingAttributes(const std::wstring& file) {
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(file.c_str()) || IsMissingError(GetLastError());
}

// Deletes what it can of the folder's contents, then the folder itself.
bool DeleteFolderClearingAttributes(const std::wstring& folder) {
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  bool everything = true;
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      const bool deleted = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                               ? DeleteFolderClearingAttributes(child)
                               : DeleteFileClearingAttributes(child);
      everything = everything && deleted;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  return (RemoveDirectoryW(folder.c_str()) || IsMissingError(GetLastError())) && everything;
}

// One attempt at both paths: the install folder only once the program's file
// is gone, since Windows refuses to delete the image of a running program.
bool SweepOnce(const std::wstring& program, const std::wstring& folder) {
  return DeleteFileClearingAttributes(program) && DeletePathClearingAttributes(folder);
}

}  // namespace

bool DeletePathClearingAttributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissingError(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? DeleteFolderClearingAttributes(path)
                                                 : DeleteFileClearingAttributes(path);
}

int Sweep(const std::vector<std::wstring>& args) {
  TraceProgramEntry(L"kvsweep", L"Sweep");
  if (args.size() != 3) {
    Trace(L"***** kvsweep: expected two paths, got %d *****\n", static_cast<int>(args.size()) - 1);
    return kBadCommandLine;
  }
  std::optional<std::wstring> checked[2];
  for (int i = 0; i < 2; ++i) {
    std::wstring why;
    checked[i] = CheckedSweepPath(args[i + 1], &why);
    if (!checked[i]) {
      Trace(L"***** kvsweep: refused path '%s': %s *****\n", args[i + 1].c_str(), why.c_str());
      return kRefusedPath;
    }
  }
  const std::wstring& program = *checked[0];
  const std::wstring& folder = *checked[1];
  const DWORD programAttributes = GetFileAttributesW(program.c_str());
  if (programAttributes != INVALID_FILE_ATTRIBUTES && (programAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Trace(L"***** kvsweep: refused path '%s': the uninstall program is a folder *****\n", program.c_str());
    return kRefusedPath;
  }
  Trace(L"##### kvsweep: uninstall program = %s #####\n", program.c_str());
  Trace(L"##### kvsweep: install folder = %s #####\n", folder.c_str());
  for (DWORD waited = 0;; waited += kPollMilliseconds) {
    if (SweepOnce(program, folder)) {
      TraceInfo(L"kvsweep: done");
      return kSwept;
    }
    if (waited >= kMaxWaitMilliseconds) break;
    Sleep(kPollMilliseconds);
  }
  TraceFailure(L"kvsweep: time is up, some files remain");
  return kLeftOver;
}

}  // namespace kvsweep
