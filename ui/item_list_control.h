// Texts with at most one of them selected: the part the combo box and the
// list boxes share, on top of the control class each of them needs.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

template <class Control>
class TItemListControl : public Control {
 public:
  using Control::Control;

  const std::vector<std::wstring>& Items() const { return items_; }
  // New items clear the selection.
  void SetItems(std::vector<std::wstring> items) {
    items_ = std::move(items);
    itemIndex_ = -1;
    this->Changed(TChange::Items);
  }
  void AddItem(std::wstring item) {
    items_.push_back(std::move(item));
    this->Changed(TChange::Items);
  }
  void ClearItems() { SetItems({}); }
  int Count() const { return static_cast<int>(items_.size()); }
  // -1 for no selection; out-of-range values select nothing.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index) {
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    this->Changed(TChange::State);
  }

 private:
  std::vector<std::wstring> items_;
  int itemIndex_ = -1;
};

}  // namespace ui
