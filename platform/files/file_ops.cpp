// Folder creation and removal, deleting, copying and moving files.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>

#include "base/text.h"
#include "platform/files.h"
#include "platform/files/host_entry.h"
#include "platform/files/path_map.h"
#include "platform/machine.h"

using namespace platform::files;

namespace {

bool FolderExists(const std::filesystem::path& path) {
  const std::optional<HostEntry> entry = StatHost(path);
  return entry && entry->IsFolder();
}

bool IsDriveRoot(const std::filesystem::path& host) {
  const platform::Machine* machine = platform::CurrentMachine();
  return machine && host.lexically_normal() == machine->DriveC().lexically_normal();
}

// The host path of `path` and the last name as the caller wrote it (after
// redirection), for renames that change only the case.
std::optional<std::filesystem::path> MapWithLeaf(LPCWSTR path, std::wstring* leaf) {
  std::optional<WindowsPathParts> resolved = ResolveWindowsPath(path, false);
  if (!resolved) return std::nullopt;
  if (!resolved->components.empty()) *leaf = resolved->components.back();
  return MatchOnHost(*resolved, resolved->components.size());
}

// Copies the file `source` (already checked) over `target`, keeping its
// attributes and write time, through a temporary name.
bool CopyHostFile(const std::filesystem::path& source, const HostEntry& entry,
                  const std::filesystem::path& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrorFromErrno(errno));
  const auto copyAll = [in, size = entry.sx.stx_size](int out) {
    for (uint64_t done = 0; done < size;) {
      const ssize_t sent = ::sendfile(out, in, nullptr, size - done);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) return false;
      if (sent == 0) break;  // the source shrank meanwhile
      done += static_cast<uint64_t>(sent);
    }
    return true;
  };
  const bool ok = WriteThroughTemporary(target, entry.sx.stx_mode & 07777, ReadHiddenSystem(source), copyAll,
                                        &entry.sx.stx_mtime);
  ::close(in);
  return ok;
}

// The checks CopyFileW and MoveFileExW share for an existing target.
bool TargetReplaceable(const HostEntry& target) { return !target.IsFolder() && !target.IsReadOnly(); }

}  // namespace

BOOL CreateDirectoryW(LPCWSTR pathName, LPVOID /*securityAttributes*/) {
  if (!pathName) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::filesystem::path> host = platform::HostPath(pathName);
  if (!host) return FALSE;
  if (StatHost(*host)) return Fail(ERROR_ALREADY_EXISTS);
  if (!FolderExists(host->parent_path())) return Fail(ERROR_PATH_NOT_FOUND);
  if (::mkdir(host->c_str(), 0777) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  if (!pathName) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::filesystem::path> host = platform::HostPath(pathName);
  if (!host) return FALSE;
  const std::optional<HostEntry> entry = ExistingEntry(*host);
  if (!entry) return FALSE;
  if (!entry->IsFolder()) return Fail(ERROR_DIRECTORY);
  if (entry->IsReadOnly() || IsDriveRoot(*host)) return Fail(ERROR_ACCESS_DENIED);
  if (::rmdir(host->c_str()) != 0) return Fail(ErrorFromErrno(errno == EEXIST ? ENOTEMPTY : errno));
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::filesystem::path> host = platform::HostPath(fileName);
  if (!host) return FALSE;
  const std::optional<HostEntry> entry = ExistingEntry(*host);
  if (!entry) return FALSE;
  if (entry->IsFolder() || entry->IsReadOnly() || IsRunningImage(*entry)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(host->c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::filesystem::path> source = platform::HostPath(existingFileName);
  if (!source) return FALSE;
  const std::optional<HostEntry> sourceEntry = ExistingEntry(*source);
  if (!sourceEntry) return FALSE;
  if (sourceEntry->IsFolder()) return Fail(ERROR_ACCESS_DENIED);
  const std::optional<std::filesystem::path> target = platform::HostPath(newFileName);
  if (!target) return FALSE;
  if (const std::optional<HostEntry> targetEntry = StatHost(*target)) {
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    if (targetEntry->SameAs(*sourceEntry)) return Fail(ERROR_SHARING_VIOLATION);
    if (!TargetReplaceable(*targetEntry)) return Fail(ERROR_ACCESS_DENIED);
  } else if (!FolderExists(target->parent_path())) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  return CopyHostFile(*source, *sourceEntry, *target);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  if (!existingFileName || !newFileName || (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::optional<std::filesystem::path> source = platform::HostPath(existingFileName);
  if (!source) return FALSE;
  const std::optional<HostEntry> sourceEntry = ExistingEntry(*source);
  if (!sourceEntry) return FALSE;
  if (IsDriveRoot(*source)) return Fail(ERROR_ACCESS_DENIED);
  std::wstring leaf;
  std::optional<std::filesystem::path> target = MapWithLeaf(newFileName, &leaf);
  if (!target) return FALSE;
  if (const std::optional<HostEntry> targetEntry = StatHost(*target)) {
    if (targetEntry->SameAs(*sourceEntry)) {
      // The same entry: at most the case of its name changes.
      target = target->parent_path() / base::WideToUtf8(leaf);
    } else if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      return Fail(ERROR_ALREADY_EXISTS);
    } else if (sourceEntry->IsFolder() || !TargetReplaceable(*targetEntry)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  } else if (!FolderExists(target->parent_path())) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  if (::rename(source->c_str(), target->c_str()) == 0) return TRUE;
  if (errno != EXDEV) return Fail(ErrorFromErrno(errno));
  if (!(flags & MOVEFILE_COPY_ALLOWED) || sourceEntry->IsFolder()) return Fail(ERROR_NOT_SAME_DEVICE);
  if (!CopyHostFile(*source, *sourceEntry, *target)) return FALSE;
  if (::unlink(source->c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}
