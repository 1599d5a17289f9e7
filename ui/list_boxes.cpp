/*
 * A directory list is one flat run of items: the drive root, the folders down to the current one,
 * then its subfolders. SetDirectory builds that run and records in directoryIndex_ where the way
 * down ends; GetItemPath uses the index to turn an item back into a full path.
 */
#include "ui/list_boxes.h"

#include <algorithm>

#include "base/text.h"
#include "platform/files.h"

namespace ui {
namespace {

// "C:\a\b" → "C:\a\b", "C:\a\" → "C:\a", "c:\" → "c:\"; empty when the
// path does not name a drive's folder.
std::wstring FullFolderPath(const std::wstring& path) {
  WCHAR buffer[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
  // When the buffer is too small the call returns the size it needs, so a large value is a failure
  // too.
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring full(buffer, length);
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return L"";
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return full;
}

std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  // A drive root keeps its backslash, so a second one is not added. The folder must not be empty.
  const std::wstring pattern = folder + (folder.back() == L'\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
      names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return base::CompareIgnoreCase(a, b) < 0; });
  return names;
}

}  // namespace

TListBox::TListBox(TComponent* owner) : TItemListControl(owner) {
  SetBounds(0, 0, 121, 97);
  font_.OnChange = [this] { Changed(TChange::State); };
}

void TListBox::UserSelect(int index) {
  // Selected first, so the click handler reads the new ItemIndex.
  SetItemIndex(index);
  Click();
}

bool TDirectoryListBox::SetDirectory(const std::wstring& path) {
  const std::wstring full = FullFolderPath(path);
  const DWORD attributes = full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(full.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test by itself.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    directory_.clear();
    directoryIndex_ = -1;
    ClearItems();
    return false;
  }
  std::vector<std::wstring> items = {full.substr(0, 3)};
  // "C:\a\b" gives "C:\", "a", "b" and directoryIndex_ 2; for "C:\" the loop does not run and the
  // index is 0.
  for (size_t start = 3; start < full.size();) {
    const size_t end = std::min(full.find(L'\\', start), full.size());
    items.push_back(full.substr(start, end - start));
    start = end + 1;
  }
  // Set before SetItems, whose change notice may lead to a call of GetItemPath. SetItems also
  // clears the selection, so selecting comes last.
  directory_ = full;
  directoryIndex_ = static_cast<int>(items.size()) - 1;
  for (std::wstring& name : Subfolders(full)) items.push_back(std::move(name));
  SetItems(std::move(items));
  SetItemIndex(directoryIndex_);
  return true;
}

std::wstring TDirectoryListBox::GetItemPath(int index) const {
  if (index < 0 || index >= Count()) return L"";
  if (index == 0) return Items()[0];
  std::wstring path = Items()[0];
  // Subfolders are siblings, so only the items down to the folder are joined, then the one asked
  // for. With "C:\", "a", "b", "x", "y" and directoryIndex_ 2, index 4 gives "C:\a\b\y".
  const int last = std::min(index, directoryIndex_);
  for (int i = 1; i <= last; ++i) path += (i > 1 ? L"\\" : L"") + Items()[i];
  if (index > directoryIndex_) path += (directoryIndex_ > 0 ? L"\\" : L"") + Items()[index];
  return path;
}

}  // namespace ui
