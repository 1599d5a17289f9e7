#include "ui/std_controls.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "ui/forms.h"

namespace ui {

TStdControl::TStdControl(TComponent* owner) : TWinControl(owner) {
  font_.OnChange = [this] { Changed(TChange::State); };
}

void TStdControl::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  Changed(TChange::State);
}

TBitBtn::TBitBtn(TComponent* owner) : TStdControl(owner) { SetBounds(0, 0, 75, 25); }

void TBitBtn::SetDefault(bool isDefault) {
  default_ = isDefault;
  Changed(TChange::State);
}

void TBitBtn::Click() {
  TForm* form = ParentForm();
  TControl::Click();
  if (form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
}

TCheckBox::TCheckBox(TComponent* owner) : TStdControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(TChange::State);
  TControl::Click();
}

void TCheckBox::Click() { SetChecked(!checked_); }

TRadioButton::TRadioButton(TComponent* owner) : TStdControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(TChange::State);
  if (!checked_) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (other && other != this) other->SetChecked(false);
    }
  }
  TControl::Click();
}

void TRadioButton::Click() {
  if (checked_) {
    TControl::Click();
  } else {
    SetChecked(true);
  }
}

TComboBox::TComboBox(TComponent* owner) : TItemListControl(owner) { SetBounds(0, 0, 145, 21); }

std::wstring TComboBox::Text() const { return ItemIndex() >= 0 ? Items()[ItemIndex()] : std::wstring(); }

void TComboBox::UserSelect(int index) {
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  SetPosition(position_);
  Changed(TChange::State);
}

void TProgressBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Changed(TChange::State);
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  Changed(TChange::State);
  SetPosition(position_);
}

void TTrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Changed(TChange::State);
  if (OnChange) OnChange(this);
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation) {
  orientation_ = orientation;
  Changed(TChange::State);
}

int TTrackBar::OffsetOf(int position) const {
  const int travel = std::max(Length() - 2 * kThumbInset, 0);
  if (max_ == min_) return kThumbInset;
  return kThumbInset +
         static_cast<int>(std::lround(static_cast<double>(position - min_) * travel / (max_ - min_)));
}

int TTrackBar::PositionAt(int offset) const {
  const int travel = Length() - 2 * kThumbInset;
  if (travel <= 0) return min_;
  const double steps = static_cast<double>(offset - kThumbInset) * (max_ - min_) / travel;
  return std::clamp(min_ + static_cast<int>(std::lround(steps)), min_, max_);
}

TRect TTrackBar::ThumbRect() const {
  const int start = OffsetOf(position_) - kThumbLength / 2;
  return Horizontal() ? TRect{start, 0, start + kThumbLength, Height()}
                      : TRect{0, start, Width(), start + kThumbLength};
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    const int along = Along(x, y);
    if (ThumbRect().Contains({x, y})) {
      grab_ = along - OffsetOf(position_);
    } else {
      SetPosition(position_ + (along < OffsetOf(position_) ? -pageSize_ : pageSize_));
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

void TTrackBar::MouseMove(TShiftState shift, int x, int y) {
  if (grab_ && (shift & ssLeft)) SetPosition(PositionAt(Along(x, y) - *grab_));
  TWinControl::MouseMove(shift, x, y);
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) grab_.reset();
  TWinControl::MouseUp(button, shift, x, y);
}

TGroupBox::TGroupBox(TComponent* owner) : TStdControl(owner) { SetBounds(0, 0, 185, 105); }

TPage::TPage(TComponent* owner, std::wstring caption) : TWinControl(owner), caption_(std::move(caption)) {}

TNotebook::TNotebook(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 150); }

TPage* TNotebook::AddPage(std::wstring caption) {
  auto* page = new TPage(this, std::move(caption));
  page->SetBounds(0, 0, Width(), Height());
  page->SetVisible(pages_.empty());
  page->SetParent(this);
  pages_.push_back(page);
  if (pageIndex_ < 0) pageIndex_ = 0;
  return page;
}

void TNotebook::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  for (TPage* page : pages_) page->SetBounds(0, 0, width, height);
}

void TNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount() || index == pageIndex_) return;
  pageIndex_ = index;
  for (int i = 0; i < PageCount(); ++i) pages_[i]->SetVisible(i == index);
  if (OnPageChanged) OnPageChanged(this);
}

std::wstring TNotebook::ActivePage() const { return pageIndex_ >= 0 ? pages_[pageIndex_]->Caption() : L""; }

void TNotebook::SetActivePage(const std::wstring& caption) {
  for (int i = 0; i < PageCount(); ++i) {
    if (base::EqualsIgnoreCase(pages_[i]->Caption(), caption)) SetPageIndex(i);
  }
}

}  // namespace ui
