#include "panel/look/skin_menu.h"

#include <algorithm>
#include <vector>

#include "common/config_reads.h"
#include "common/folder_tree.h"
#include "panel/look/skin_folders.h"
#include "ui/graphic_controls.h"

namespace panel {

int BuildSkinMenu(ui::TMenuItem& skinMenu, const std::wstring& skinRoot, const std::wstring& resolutionFolder,
                  const std::wstring& skinName, const ui::TNotifyEvent& onClick) {
  const std::wstring listFolder = skinRoot + resolutionFolder;
  const std::wstring settings = L"\\" + std::wstring(kSkinSettingFileName);
  std::vector<ui::TMenuItem*> added;
  for (const std::wstring& name : SubfolderNames(listFolder)) {
    if (!FileExists(listFolder + name + settings) && !FileExists(skinRoot + name + settings)) continue;
    auto* item = new ui::TMenuItem(skinMenu.Owner());
    item->SetCaption(name);
    item->OnClick = onClick;
    skinMenu.Add(item);
    added.push_back(item);
  }
  if (added.empty()) return 0;
  const auto current = std::find_if(added.begin(), added.end(),
                                    [&](ui::TMenuItem* item) { return item->Caption() == skinName; });
  (current != added.end() ? *current : added.front())->SetChecked(true);
  return static_cast<int>(added.size());
}

std::wstring SkinNameFromCaption(const std::wstring& caption) {
  return ui::StripAccelerators(caption).substr(0, kChoiceValueChars);
}

}  // namespace panel
