// GetFileAttributesW and SetFileAttributesW.
#include <cerrno>

#include "platform/files.h"
#include "platform/files/host_entry.h"
#include "platform/last_error.h"

using namespace platform::files;

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::optional<std::filesystem::path> host = platform::HostPath(fileName);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  const std::optional<HostEntry> entry = ExistingEntry(*host);
  return entry ? AttributesOf(*host, *entry) : INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::filesystem::path> host = platform::HostPath(fileName);
  if (!host) return FALSE;
  const std::optional<HostEntry> entry = ExistingEntry(*host);
  if (!entry) return FALSE;
  if (!WriteHiddenSystem(*host, attributes) &&
      (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
    return Fail(ErrorFromErrno(errno));
  }
  if (!SetReadOnly(*host, *entry, attributes & FILE_ATTRIBUTE_READONLY)) return Fail(ErrorFromErrno(errno));
  return TRUE;
}
