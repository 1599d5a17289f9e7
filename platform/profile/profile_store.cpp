#include "platform/profile/profile_store.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"

namespace platform::profile {
namespace {

// What identifies one version of a file without reading it.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

struct Entry {
  Stamp stamp;
  std::shared_ptr<const ProfileFile> file;
};

// File times advance in clock ticks (milliseconds apart), so a file rewritten
// in place with the same size within one tick keeps its stamp. A file changed
// this recently is therefore also compared byte for byte.
constexpr int64_t kTrustAfterNs = 2'000'000'000;
// Programs read a handful of INI files; past this many, start over.
constexpr size_t kMaxEntries = 64;

std::mutex cacheMutex;
std::unordered_map<std::string, Entry> cache;

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::optional<Stamp> StampOf(const std::filesystem::path& host) {
  struct stat info {};
  if (stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return Stamp{info.st_dev, info.st_ino, info.st_size,
               int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

std::optional<std::filesystem::path> ProfileHostPath(LPCWSTR file) {
  std::wstring name = file ? file : L"win.ini";
  if (name.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  const bool bare =
      name.find_first_of(L"\\/") == std::wstring::npos && !(name.size() >= 2 && name[1] == L':');
  if (bare) {
    WCHAR folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    name = std::wstring(folder, length) + L"\\" + name;
  }
  return HostPath(name);
}

std::wstring UnixName(const std::filesystem::path& host) {
  return L"\\\\?\\unix\\" + base::Utf8ToWide(host.string());
}

std::shared_ptr<const ProfileFile> LoadProfile(const std::filesystem::path& host) {
  const std::optional<Stamp> stamp = StampOf(host);
  std::lock_guard lock(cacheMutex);
  const auto found = cache.find(host.native());
  if (!stamp) {
    if (found != cache.end()) cache.erase(found);
    return nullptr;
  }
  const bool sameStamp = found != cache.end() && found->second.stamp == *stamp;
  if (sameStamp && NowNs() - stamp->mtimeNs >= kTrustAfterNs) return found->second.file;

  std::optional<std::string> bytes = ReadWholeFile(UnixName(host));
  if (!bytes) return nullptr;
  if (sameStamp && *bytes == found->second.file->Bytes()) return found->second.file;
  auto parsed = std::make_shared<const ProfileFile>(std::move(*bytes));
  if (found == cache.end() && cache.size() >= kMaxEntries) cache.clear();
  cache[host.native()] = {*stamp, parsed};
  return parsed;
}

void ForgetProfile(const std::filesystem::path& host) {
  std::lock_guard lock(cacheMutex);
  cache.erase(host.native());
}

void ForgetAllProfiles() {
  std::lock_guard lock(cacheMutex);
  cache.clear();
}

}  // namespace platform::profile
