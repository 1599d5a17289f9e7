// Resources embedded in our executables: ".kv_res.<TYPE>" lists the IDs of a
// type, ".kv_res.<TYPE>.<ID>" holds one resource (see cmake/resources.cmake).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/modules.h"
#include "platform/modules/elf_section.h"

namespace {

using Status = platform::ElfSectionRead::Status;

constexpr char kSectionPrefix[] = ".kv_res.";
// A type's directory holds at most every 16-bit id as text.
constexpr size_t kLongestDirectory = 65535 * 6;
constexpr size_t kLongestResource = 0xFFFFFFFF;  // SizeofResource reports a DWORD

template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// How a type or name appears in section names: an id in decimal, a string
// upper-cased. `carried` is false for strings the build cannot embed, which
// are then simply not found.
struct ResourceKey {
  std::string text;
  bool carried = true;
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// nullopt with ERROR_INVALID_PARAMETER for a "#" string that is no 16-bit number.
std::optional<ResourceKey> KeyOf(LPCWSTR resource) {
  if (IS_INTRESOURCE(resource)) return ResourceKey{std::to_string(reinterpret_cast<uintptr_t>(resource))};
  const std::wstring_view text(resource);
  if (text.starts_with(L'#')) {
    const std::wstring_view digits = text.substr(1);
    unsigned long value = 0;
    for (const wchar_t c : digits) {
      if (!IsDigit(c)) return Fail(ERROR_INVALID_PARAMETER, std::nullopt);
      value = value * 10 + static_cast<unsigned long>(c - L'0');
      if (value > 0xFFFF) return Fail(ERROR_INVALID_PARAMETER, std::nullopt);
    }
    if (digits.empty()) return Fail(ERROR_INVALID_PARAMETER, std::nullopt);
    return ResourceKey{std::to_string(value)};
  }
  // An empty text never matches a section or a cached entry.
  const ResourceKey notCarried{std::string(), false};
  if (text.empty() || IsDigit(text[0])) return notCarried;
  ResourceKey key;
  for (const wchar_t c : text) {
    const wchar_t upper = base::AsciiUpper(c);
    if (!(upper >= L'A' && upper <= L'Z') && !IsDigit(upper) && upper != L'_') return notCarried;
    key.text += static_cast<char>(upper);
  }
  return key;
}

bool FailRead(const platform::ElfSectionRead& read) {
  SetLastError(read.status == Status::kBadFormat ? ERROR_BAD_EXE_FORMAT : read.fileError);
  return false;
}

bool ListsName(std::string_view directory, std::string_view name) {
  while (!directory.empty()) {
    const size_t end = directory.find('\0');
    if (directory.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    directory.remove_prefix(end + 1);
  }
  return false;
}

// The resource's bytes from the ELF file `image`, or false with last-error.
bool ReadResource(const std::filesystem::path& image, const ResourceKey& type, const ResourceKey& name,
                  std::string* bytes) {
  if (!type.carried) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
  const std::string directoryName = kSectionPrefix + type.text;
  const platform::ElfSectionRead directory =
      platform::ReadElfSection(image, directoryName, kLongestDirectory);
  if (directory.status == Status::kNoSection) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
  if (directory.status != Status::kFound) return FailRead(directory);
  if (!name.carried || !ListsName(directory.bytes, name.text))
    return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, false);
  platform::ElfSectionRead data =
      platform::ReadElfSection(image, directoryName + "." + name.text, kLongestResource);
  // The linker drops empty sections: a listed id without one is an empty resource.
  if (data.status != Status::kFound && data.status != Status::kNoSection) return FailRead(data);
  *bytes = std::move(data.bytes);
  return true;
}

// The resources of the running image found so far, kept until the process
// ends; a handle is the address of its entry. Keyed by section names, so 107,
// "#107" and another case of a string find the same entry.
struct LoadedResource {
  std::string bytes;
};

struct OwnResources {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<LoadedResource>> byKey;
  std::set<const LoadedResource*> handles;
};

OwnResources& Own() {
  static OwnResources* resources = new OwnResources;  // never destroyed: handles outlive static destruction
  return *resources;
}

const LoadedResource* KnownResource(HRSRC resource) {
  OwnResources& own = Own();
  std::lock_guard lock(own.mutex);
  const auto* entry = reinterpret_cast<const LoadedResource*>(resource);
  return own.handles.count(entry) ? entry : nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (module) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, nullptr);
  const std::optional<ResourceKey> typeKey = KeyOf(type);
  const std::optional<ResourceKey> nameKey = KeyOf(name);
  if (!typeKey || !nameKey) return nullptr;
  OwnResources& own = Own();
  std::lock_guard lock(own.mutex);
  const auto key = std::make_pair(typeKey->text, nameKey->text);
  auto found = own.byKey.find(key);
  if (found == own.byKey.end()) {
    // The file the process runs, even when it was renamed or replaced since.
    auto entry = std::make_unique<LoadedResource>();
    if (!ReadResource("/proc/self/exe", *typeKey, *nameKey, &entry->bytes)) return nullptr;
    own.handles.insert(entry.get());
    found = own.byKey.emplace(key, std::move(entry)).first;
  }
  return reinterpret_cast<HRSRC>(found->second.get());
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  const LoadedResource* entry = KnownResource(resource);
  if (!entry) return Fail(ERROR_INVALID_HANDLE, nullptr);
  return const_cast<char*>(entry->bytes.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  const LoadedResource* entry = KnownResource(resource);
  if (!entry) return Fail(ERROR_INVALID_HANDLE, DWORD{0});
  return static_cast<DWORD>(entry->bytes.size());
}

namespace platform {

bool ReadFileResource(std::wstring_view file, LPCWSTR name, LPCWSTR type, std::string* bytes) {
  const std::optional<ResourceKey> typeKey = KeyOf(type);
  const std::optional<ResourceKey> nameKey = KeyOf(name);
  if (!typeKey || !nameKey) return false;
  const std::optional<std::filesystem::path> hostPath = HostPath(file);
  return hostPath && ReadResource(*hostPath, *typeKey, *nameKey, bytes);
}

}  // namespace platform
