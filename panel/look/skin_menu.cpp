#include "panel/look/skin_menu.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "common/config_reads.h"
#include "platform/files.h"
#include "ui/graphic_controls.h"

namespace panel {
namespace {

std::vector<std::wstring> SubfolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return base::CompareIgnoreCase(a, b) < 0; });
  return names;
}

}  // namespace

int BuildSkinMenu(ui::TMenuItem& skinMenu, const std::wstring& listFolder, const std::wstring& skinName,
                  const ui::TNotifyEvent& onClick) {
  std::vector<ui::TMenuItem*> added;
  for (const std::wstring& name : SubfolderNames(listFolder)) {
    auto* item = new ui::TMenuItem(skinMenu.Owner());
    item->SetCaption(name);
    item->OnClick = onClick;
    skinMenu.Add(item);
    added.push_back(item);
  }
  if (added.empty()) return 0;
  const auto current =
      std::find_if(added.begin(), added.end(), [&](ui::TMenuItem* item) { return item->Caption() == skinName; });
  (current != added.end() ? *current : added.front())->SetChecked(true);
  return static_cast<int>(added.size());
}

std::wstring SkinNameFromCaption(const std::wstring& caption) {
  return ui::StripAccelerators(caption).substr(0, kChoiceValueChars);
}

}  // namespace panel
