/*
 * Menu items form a tree of plain pointers, kept consistent from both ends: Insert and Remove set
 * parent_ together with items_, and the destructor detaches an item from its parent and its
 * sub-items.
 */
#include "ui/menus.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/graphic_controls.h"

namespace ui {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  for (TMenuItem* item : items_) item->parent_ = nullptr;
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  if (!checked_ || !radioItem_ || !parent_) return;
  for (TMenuItem* sibling : parent_->items_) {
    if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
      sibling->checked_ = false;
  }
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Detached before the index is clamped, so a move within one parent works: with three items,
  // moving the first to index 3 clamps to 2, the new end.
  if (item->parent_) item->parent_->Remove(item);
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  std::erase(items_, item);
  item->parent_ = nullptr;
}

void TMenuItem::Clear() {
  // Ends only because a destroyed item takes itself out of items_ through its destructor.
  while (!items_.empty()) {
    TMenuItem* item = items_.back();
    if (item->Owner()) {
      item->Owner()->RemoveComponent(item);
    } else {
      delete item;
    }
  }
}

TMenuItem* TMenuItem::Find(const std::wstring& caption) const {
  for (TMenuItem* item : items_) {
    if (StripAccelerators(item->caption_) == StripAccelerators(caption)) return item;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // A radio item stays checked when clicked again.
  if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
  if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(nullptr) {}

void TPopupMenu::Popup(int x, int y) {
  // Runs first, so the handler can still fill or change the items.
  if (OnPopup) OnPopup(this);
  if (Backend* backend = Application().GetBackend()) backend->Popup(*this, {x, y});
}

}  // namespace ui
