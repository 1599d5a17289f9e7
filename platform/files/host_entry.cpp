#include "platform/files/host_entry.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/last_error.h"

namespace platform::files {
namespace {

constexpr const char* kDosAttributeName = "user.DOSATTRIB";
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// FILETIME counts 100 ns steps since 1601-01-01; the host counts from 1970.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

FILETIME ToFileTime(const struct statx_timestamp& time) {
  const uint64_t ticks =
      kEpochDifference + static_cast<uint64_t>(time.tv_sec) * 10000000ull + time.tv_nsec / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

FILETIME HostEntry::Created() const {
  return ToFileTime((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
}
FILETIME HostEntry::Accessed() const { return ToFileTime(sx.stx_atime); }
FILETIME HostEntry::Written() const { return ToFileTime(sx.stx_mtime); }

std::optional<HostEntry> StatHost(const std::filesystem::path& path, int folderFd) {
  HostEntry entry;
  if (::statx(folderFd, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &entry.sx) != 0)
    return std::nullopt;
  return entry;
}

DWORD AttributesOf(const std::filesystem::path& path, const HostEntry& entry) {
  DWORD attributes = entry.IsFolder() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (entry.IsReadOnly()) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes | ReadHiddenSystem(path);
}

DWORD ReadHiddenSystem(const std::filesystem::path& path) {
  char text[32];
  const ssize_t length = ::getxattr(path.c_str(), kDosAttributeName, text, sizeof(text) - 1);
  if (length <= 0) return 0;
  text[length] = '\0';
  return static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kStoredBits;
}

bool WriteHiddenSystem(const std::filesystem::path& path, DWORD bits) {
  bits &= kStoredBits;
  if (bits == 0) {
    return ::removexattr(path.c_str(), kDosAttributeName) == 0 || errno == ENODATA;
  }
  char text[16];
  const int length = std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(bits));
  return ::setxattr(path.c_str(), kDosAttributeName, text, length, 0) == 0;
}

bool SetReadOnly(const std::filesystem::path& path, const HostEntry& entry, bool readOnly) {
  const mode_t mode = entry.sx.stx_mode & 07777;
  const mode_t wanted = readOnly ? (mode & ~0222) : (mode | 0200);
  return wanted == mode || ::chmod(path.c_str(), wanted) == 0;
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR and anything unexpected
  }
}

std::optional<HostEntry> ExistingEntry(const std::filesystem::path& path) {
  std::optional<HostEntry> entry = StatHost(path);
  if (!entry) SetLastError(errno == ENOENT ? MissingEntryError(path) : ErrorFromErrno(errno));
  return entry;
}

DWORD MissingEntryError(const std::filesystem::path& path) {
  const std::optional<HostEntry> parent = StatHost(path.parent_path());
  return parent && parent->IsFolder() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

bool WriteThroughTemporary(const std::filesystem::path& target, mode_t mode, DWORD hiddenSystem,
                           const std::function<bool(int fd)>& fill, const struct statx_timestamp* writeTime) {
  static std::atomic<unsigned> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof(suffix), ".kvtmp-%d-%u", static_cast<int>(::getpid()), counter++);
  const std::filesystem::path temporary = target.parent_path() / ("." + target.filename().string() + suffix);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(ErrorFromErrno(errno));
  bool ok = fill(fd) && ::fchmod(fd, mode) == 0;
  if (ok && writeTime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {writeTime->tv_sec, writeTime->tv_nsec}};
    ok = ::futimens(fd, times) == 0;
  }
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && hiddenSystem && !WriteHiddenSystem(temporary, hiddenSystem)) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return Fail(ErrorFromErrno(error));
  }
  return true;
}

}  // namespace platform::files
