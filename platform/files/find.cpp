// FindFirstFileW / FindNextFileW / FindClose: folder listings in NTFS order.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "base/text.h"
#include "platform/files.h"
#include "platform/files/host_entry.h"
#include "platform/files/path_map.h"
#include "platform/last_error.h"

using namespace platform::files;

namespace {

// A listing taken when the search starts, handed out one entry per call.
struct FindState {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

std::mutex findMutex;
std::set<FindState*> openSearches;

// Windows matches patterns after turning them into its DOS wildcards: '?'
// becomes DOS_QM, a '.' before '?', '*' or the end becomes DOS_DOT, and a '*'
// before '.' becomes DOS_STAR. These characters cannot occur in a name.
constexpr wchar_t kDosStar = L'<';  // any run, but not past the name's last '.'
constexpr wchar_t kDosQm = L'>';    // one character; nothing at a '.' or the end
constexpr wchar_t kDosDot = L'"';   // a '.', or nothing at the end

std::wstring ToDosPattern(std::wstring_view pattern) {
  std::wstring dos(pattern);
  for (size_t i = 0; i < dos.size(); ++i) {
    const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
    if (pattern[i] == L'?') {
      dos[i] = kDosQm;
    } else if (pattern[i] == L'.' && (next == L'?' || next == L'*' || next == L'\0')) {
      dos[i] = kDosDot;
    } else if (pattern[i] == L'*' && next == L'.') {
      dos[i] = kDosStar;
    }
  }
  return dos;
}

// Case-insensitive match of `name` from `n` against the DOS pattern from `p`.
bool MatchesFrom(std::wstring_view name, size_t n, std::wstring_view pattern, size_t p) {
  while (p < pattern.size()) {
    const wchar_t c = pattern[p];
    if (c == L'*' || c == kDosStar) {
      size_t limit = name.size();
      if (c == kDosStar) {
        const size_t lastDot = name.rfind(L'.');
        if (lastDot != std::wstring_view::npos && lastDot >= n) limit = lastDot;
      }
      for (size_t k = n; k <= limit; ++k) {
        if (MatchesFrom(name, k, pattern, p + 1)) return true;
      }
      return false;
    }
    const bool atEnd = n == name.size();
    if (c == kDosQm) {
      if (!atEnd && name[n] != L'.') {
        ++n;
        ++p;
      } else {
        while (p < pattern.size() && pattern[p] == kDosQm) ++p;
      }
    } else if (c == kDosDot) {
      if (!atEnd && name[n] == L'.') {
        ++n;
      } else if (!atEnd) {
        return false;
      }
      ++p;
    } else if (!atEnd && base::UpcaseChar(c) == base::UpcaseChar(name[n])) {
      ++n;
      ++p;
    } else {
      return false;
    }
  }
  return n == name.size();
}

bool MatchesPattern(std::wstring_view name, std::wstring_view dosPattern) {
  return MatchesFrom(name, 0, dosPattern, 0);
}

WIN32_FIND_DATAW MakeFindData(std::wstring_view name, const std::filesystem::path& host,
                              const HostEntry& entry) {
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = AttributesOf(host, entry);
  data.ftCreationTime = entry.Created();
  data.ftLastAccessTime = entry.Accessed();
  data.ftLastWriteTime = entry.Written();
  if (!entry.IsFolder()) {
    data.nFileSizeHigh = static_cast<DWORD>(entry.sx.stx_size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(entry.sx.stx_size);
  }
  const size_t length = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::wmemcpy(data.cFileName, name.data(), length);
  data.cFileName[length] = L'\0';
  return data;
}

// Every entry of `folder` whose name matches `pattern`, sorted as NTFS sorts.
void ListMatches(const std::filesystem::path& folder, std::wstring_view pattern,
                 std::vector<WIN32_FIND_DATAW>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::pair<std::wstring, WIN32_FIND_DATAW>> found;
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view hostName = item->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::wstring name = base::Utf8ToWide(hostName);
    if (!MatchesPattern(name, pattern)) continue;
    const std::optional<HostEntry> entry = StatHost(item->d_name, ::dirfd(dir));
    if (!entry) continue;  // vanished meanwhile, or a dangling link
    WIN32_FIND_DATAW data = MakeFindData(name, folder / item->d_name, *entry);
    found.emplace_back(std::move(name), data);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return base::CompareIgnoreCase(a.first, b.first) < 0; });
  for (auto& [name, data] : found) out.push_back(data);
}

bool HasWildcards(std::wstring_view name) { return name.find_first_of(L"*?") != std::wstring_view::npos; }

std::vector<WIN32_FIND_DATAW> Search(const WindowsPathParts& resolved, const std::filesystem::path& folder) {
  const std::wstring pattern = ToDosPattern(resolved.components.back());
  std::vector<WIN32_FIND_DATAW> entries;
  if (!HasWildcards(resolved.components.back())) {
    const std::filesystem::path host = MatchOnHost(resolved, resolved.components.size());
    if (std::optional<HostEntry> entry = StatHost(host)) {
      entries.push_back(MakeFindData(base::Utf8ToWide(host.filename().string()), host, *entry));
    }
    return entries;
  }
  // A drive root has no "." and ".." entries; every other folder lists them first.
  const bool atRoot = resolved.components.size() == 1;
  if (!atRoot) {
    for (const auto& [name, host] : {std::pair{L".", folder}, std::pair{L"..", folder.parent_path()}}) {
      const std::optional<HostEntry> entry = StatHost(host);
      if (entry && MatchesPattern(name, pattern)) entries.push_back(MakeFindData(name, host, *entry));
    }
  }
  ListMatches(folder, pattern, entries);
  return entries;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, WIN32_FIND_DATAW* findData) {
  if (!fileName || !findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::optional<WindowsPathParts> resolved = ResolveWindowsPath(fileName, true);
  if (!resolved) return INVALID_HANDLE_VALUE;
  if (resolved->components.empty() || resolved->trailingSeparator) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::filesystem::path folder = MatchOnHost(*resolved, resolved->components.size() - 1);
  const std::optional<HostEntry> folderEntry = StatHost(folder);
  if (!folderEntry || !folderEntry->IsFolder()) {
    // Windows opens the folder as a directory: a file there is "not a directory".
    SetLastError(folderEntry ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto state = std::make_unique<FindState>();
  state->entries = Search(*resolved, folder);
  if (state->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findData = state->entries[state->next++];
  std::lock_guard lock(findMutex);
  openSearches.insert(state.get());
  return state.release();
}

BOOL FindNextFileW(HANDLE findFile, WIN32_FIND_DATAW* findData) {
  std::lock_guard lock(findMutex);
  const auto found = openSearches.find(static_cast<FindState*>(findFile));
  if (found == openSearches.end()) return Fail(ERROR_INVALID_HANDLE);
  if (!findData) return Fail(ERROR_INVALID_PARAMETER);
  FindState& state = **found;
  if (state.next >= state.entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *findData = state.entries[state.next++];
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  std::lock_guard lock(findMutex);
  const auto found = openSearches.find(static_cast<FindState*>(findFile));
  if (found == openSearches.end()) return Fail(ERROR_INVALID_HANDLE);
  delete *found;
  openSearches.erase(found);
  return TRUE;
}
