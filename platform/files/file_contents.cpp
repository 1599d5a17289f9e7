// Whole-file reads and atomic rewrites for C++ callers (profiles, tools).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/files/host_entry.h"

namespace platform {

using files::Fail;

std::optional<std::string> ReadWholeFile(std::wstring_view path) {
  const std::optional<std::filesystem::path> host = HostPath(path);
  if (!host) return std::nullopt;
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(errno == ENOENT ? files::MissingEntryError(*host) : files::ErrorFromErrno(errno));
    return std::nullopt;
  }
  std::string bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      Fail(files::ErrorFromErrno(error));
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool ReplaceFileContents(std::wstring_view path, std::string_view bytes) {
  const std::optional<std::filesystem::path> host = HostPath(path);
  if (!host) return false;
  mode_t mode = 0644;
  DWORD hiddenSystem = 0;
  if (const std::optional<files::HostEntry> existing = files::StatHost(*host)) {
    if (existing->IsFolder() || existing->IsReadOnly()) return Fail(ERROR_ACCESS_DENIED);
    mode = existing->sx.stx_mode & 07777;
    hiddenSystem = files::ReadHiddenSystem(*host);
  } else if (errno != ENOENT) {
    return Fail(files::ErrorFromErrno(errno));
  } else if (const std::optional<files::HostEntry> folder = files::StatHost(host->parent_path());
             !folder || !folder->IsFolder()) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  const auto writeAll = [bytes](int fd) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return false;
      done += static_cast<size_t>(wrote);
    }
    return true;
  };
  return files::WriteThroughTemporary(*host, mode, hiddenSystem, writeAll, nullptr);
}

}  // namespace platform
