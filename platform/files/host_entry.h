// Internal: what a host entry looks like to Windows (attributes, times,
// sizes), and the host errors translated to Windows codes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"

namespace platform::files {

struct HostEntry {
  struct statx sx;

  bool IsFolder() const { return S_ISDIR(sx.stx_mode); }
  bool IsReadOnly() const { return (sx.stx_mode & 0222) == 0; }
  bool SameAs(const HostEntry& other) const {
    return sx.stx_ino == other.sx.stx_ino && sx.stx_dev_major == other.sx.stx_dev_major &&
           sx.stx_dev_minor == other.sx.stx_dev_minor;
  }
  // The birth time where the host file system keeps one, else the write time.
  FILETIME Created() const;
  FILETIME Accessed() const;
  FILETIME Written() const;
};

// Follows symbolic links, as Windows follows the host's. `folderFd` and a
// relative `path` look an entry up inside an open folder. nullopt with errno set.
std::optional<HostEntry> StatHost(const std::filesystem::path& path, int folderFd = AT_FDCWD);

// The entry, or nullopt with last-error set (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ...).
std::optional<HostEntry> ExistingEntry(const std::filesystem::path& path);

// The Windows attributes of an entry (READONLY, HIDDEN, SYSTEM, DIRECTORY or ARCHIVE).
DWORD AttributesOf(const std::filesystem::path& path, const HostEntry& entry);

// HIDDEN and SYSTEM, kept in the entry's user.DOSATTRIB extended attribute.
DWORD ReadHiddenSystem(const std::filesystem::path& path);
bool WriteHiddenSystem(const std::filesystem::path& path, DWORD bits);

// Read-only as the host mode bits: no write bit for anyone.
bool SetReadOnly(const std::filesystem::path& path, const HostEntry& entry, bool readOnly);

// True while a process runs from this file (checked through /proc).
bool IsRunningImage(const HostEntry& entry);

// The Windows code of a host errno.
DWORD ErrorFromErrno(int error);

// For an entry that is not there: ERROR_FILE_NOT_FOUND when its folder
// exists, ERROR_PATH_NOT_FOUND when the folder is missing too.
DWORD MissingEntryError(const std::filesystem::path& path);

// Fails with `error` as last-error; returns false for one-line exits.
bool Fail(DWORD error);

// Writes `target` as a new file through a temporary name in its folder and a
// rename: `fill` writes the contents to the open descriptor (returning false
// with errno set on failure); the file gets `mode`, the HIDDEN/SYSTEM bits
// and, when given, the write time before it replaces `target`. Sets
// last-error on failure and leaves no temporary file behind.
bool WriteThroughTemporary(const std::filesystem::path& target, mode_t mode, DWORD hiddenSystem,
                           const std::function<bool(int fd)>& fill, const struct statx_timestamp* writeTime);

}  // namespace platform::files
