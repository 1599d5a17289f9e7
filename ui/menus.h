// Menu items and the popup menu. Captions keep their "&" accelerator marks;
// radio items of one group index check exclusively.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  const wchar_t* ClassName() const override { return L"TMenuItem"; }
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption) { caption_ = std::move(caption); }
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool radioItem) { radioItem_ = radioItem; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { groupIndex_ = index; }
  // On: a click checks the item (radio items) or toggles it before OnClick.
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Sub-items (the item does not own them; their owner does).
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  // Removes and destroys every sub-item.
  void Clear();
  // A sub-item by its caption with accelerators dropped; nullptr for none.
  TMenuItem* Find(const std::wstring& caption) const;

  TNotifyEvent OnClick;
  void Click();

 private:
  std::wstring caption_;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool autoCheck_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TPopupMenu"; }
  TMenuItem* Items() { return &items_; }
  // Shows the menu at screen coordinates (through the renderer; without one
  // nothing is shown).
  void Popup(int x, int y);
  TNotifyEvent OnPopup;

 private:
  TMenuItem items_;
};

}  // namespace ui
