// The shell-link object: its setters check what Windows checks, Save and Load
// go through the machine's drive C:.
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/shell.h"
#include "platform/shell/link_format.h"

namespace platform {
namespace {

HRESULT Fail(HRESULT result, DWORD error) {
  SetLastError(error);
  return result;
}

HRESULT InvalidArgument() { return Fail(E_INVALIDARG, ERROR_INVALID_PARAMETER); }

HRESULT FileFailure() {
  const DWORD error = GetLastError();
  return HRESULT_FROM_WIN32(error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION);
}

// Texts are stored counted, so a NUL inside one would be kept in the file
// but cut by every Windows reader.
bool Acceptable(std::wstring_view text, size_t maxChars) {
  return text.size() <= maxChars && text.find(L'\0') == std::wstring_view::npos;
}

HRESULT SetText(std::wstring& field, std::wstring_view text, size_t maxChars) {
  if (!Acceptable(text, maxChars)) return InvalidArgument();
  field = text;
  return S_OK;
}

bool IsDrivePath(const std::wstring& path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

bool HasForbiddenCharacter(std::wstring_view path) {
  for (wchar_t c : path) {
    if (c < 0x20 || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos) return true;
  }
  return false;
}

uint64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The header records the target as it was when the link was made, as the
// Windows shell does; a target that is not there leaves zeros.
void RecordTarget(ShellLinkData& data) {
  data.fileAttributes = 0;
  data.creationTime = data.accessTime = data.writeTime = 0;
  data.fileSize = 0;
  if (data.path.empty()) return;
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(data.path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  FindClose(find);
  data.fileAttributes = found.dwFileAttributes;
  data.creationTime = FileTimeValue(found.ftCreationTime);
  data.accessTime = FileTimeValue(found.ftLastAccessTime);
  data.writeTime = FileTimeValue(found.ftLastWriteTime);
  data.fileSize = found.nFileSizeLow;
}

bool TooLargeToBeALink(std::wstring_view fileName) {
  const std::optional<std::filesystem::path> host = HostPath(fileName);
  std::error_code error;
  return host && std::filesystem::is_regular_file(*host, error) &&
         std::filesystem::file_size(*host, error) > kMaxShellLinkFileBytes;
}

}  // namespace

HRESULT ShellLink::SetPath(std::wstring_view path) {
  if (path.empty()) {
    data_.path.clear();
    RecordTarget(data_);
    return S_OK;
  }
  if (!Acceptable(path, MAX_PATH - 1) || HasForbiddenCharacter(path)) return InvalidArgument();
  const std::wstring given(path);
  WCHAR full[MAX_PATH];
  const DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH || !IsDrivePath(full)) return InvalidArgument();
  data_.path = full;
  RecordTarget(data_);
  return S_OK;
}

HRESULT ShellLink::SetArguments(std::wstring_view arguments) {
  return SetText(data_.arguments, arguments, INFOTIPSIZE - 1);
}

HRESULT ShellLink::SetWorkingDirectory(std::wstring_view folder) {
  return SetText(data_.workingDirectory, folder, MAX_PATH - 1);
}

HRESULT ShellLink::SetDescription(std::wstring_view description) {
  return SetText(data_.description, description, INFOTIPSIZE - 1);
}

HRESULT ShellLink::SetIconLocation(std::wstring_view iconPath, int iconIndex) {
  const HRESULT result = SetText(data_.iconLocation, iconPath, MAX_PATH - 1);
  if (result == S_OK) data_.iconIndex = iconIndex;
  return result;
}

const std::wstring& ShellLink::GetIconLocation(int* iconIndex) const {
  if (iconIndex) *iconIndex = data_.iconIndex;
  return data_.iconLocation;
}

HRESULT ShellLink::Save(std::wstring_view fileName) const {
  if (fileName.empty()) return InvalidArgument();
  if (!ReplaceFileContents(fileName, shell::EncodeShellLink(data_))) return FileFailure();
  return S_OK;
}

HRESULT ShellLink::Load(std::wstring_view fileName) {
  if (fileName.empty()) return InvalidArgument();
  if (TooLargeToBeALink(fileName)) return Fail(E_FAIL, ERROR_INVALID_DATA);
  const std::optional<std::string> bytes = ReadWholeFile(fileName);
  if (!bytes) return FileFailure();
  std::optional<ShellLinkData> data = shell::DecodeShellLink(*bytes);
  if (!data) return Fail(E_FAIL, ERROR_INVALID_DATA);
  data_ = std::move(*data);
  return S_OK;
}

}  // namespace platform
