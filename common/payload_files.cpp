#include "common/payload_files.h"

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"

const void* LoadPayload(LPCWSTR typeName, int resourceId, DWORD* size) {
  if (size) *size = 0;
  // MAKEINTRESOURCEW keeps 16 bits: a larger id would find another resource.
  if (resourceId < 1 || resourceId > 0xFFFF) return nullptr;
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(resourceId)), typeName);
  if (!resource) return nullptr;
  const DWORD length = SizeofResource(nullptr, resource);
  if (length == 0) return nullptr;
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  if (!loaded) return nullptr;
  const void* bytes = LockResource(loaded);
  if (!bytes) return nullptr;
  if (size) *size = length;
  return bytes;
}

int WritePayloadFile(LPCWSTR path, const void* bytes, DWORD size) {
  if (!path) return 1;
  if (!bytes && size > 0) return 2;
  const std::string_view contents(static_cast<const char*>(bytes), bytes ? size : 0);
  if (platform::ReplaceFileContents(path, contents)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? 2 : 1;
}

BOOL CopyOneFile(LPCWSTR source, LPCWSTR target) { return CopyFileW(source, target, FALSE); }

void CreateDirectoryPath(LPCWSTR path) {
  if (!path) return;
  const std::wstring_view text(path);
  for (size_t slash = text.find(L'\\'); slash != std::wstring_view::npos;
       slash = text.find(L'\\', slash + 1)) {
    CreateDirectoryW(std::wstring(text.substr(0, slash + 1)).c_str(), nullptr);
  }
}
