// The standard controls, shown as native widgets by the renderer and kept in
// step with these objects: buttons, check and radio boxes, combo box,
// progress bar, track bar, group box and the notebook with named pages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/item_list_control.h"

namespace ui {

// Windowed controls with a caption and a font.
class TStdControl : public TWinControl {
 public:
  explicit TStdControl(TComponent* owner);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }

 private:
  std::wstring caption_;
  TFont font_;
};

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

class TBitBtn : public TStdControl {
 public:
  explicit TBitBtn(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TBitBtn"; }
  // A non-zero result closes the modal form with it after OnClick.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  void Click() override;

 private:
  int modalResult_ = mrNone;
  bool default_ = false;
};

class TCheckBox : public TStdControl {
 public:
  explicit TCheckBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TCheckBox"; }
  bool Checked() const { return checked_; }
  // A change fires OnClick, as a click does.
  void SetChecked(bool checked);
  void Click() override;

 private:
  bool checked_ = false;
};

// Radio buttons with the same parent form one group.
class TRadioButton : public TStdControl {
 public:
  explicit TRadioButton(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TRadioButton"; }
  bool Checked() const { return checked_; }
  // Checking unchecks the others of the group and fires OnClick.
  void SetChecked(bool checked);
  void Click() override;

 private:
  bool checked_ = false;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TItemListControl<TStdControl> {
 public:
  explicit TComboBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TComboBox"; }
  std::wstring Text() const;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style) { style_ = style; }
  // The user picked an entry (programmatic changes stay silent).
  TNotifyEvent OnChange;
  void UserSelect(int index);

 private:
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
};

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Kept within Min..Max.
  void SetPosition(int position);
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step; }
  void StepIt() { SetPosition(position_ + step_); }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool smooth) { smooth_ = smooth; }

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  bool smooth_ = false;
};

enum class TTrackBarOrientation { trHorizontal, trVertical };

// A track bar follows the mouse as a Windows one does: the thumb pressed
// with the left button moves with the pointer along the bar until the
// release, and a press beside the thumb moves it by PageSize towards the
// pointer. The thumb's centre travels between kThumbInset pixels from either
// end (Min at the left, or at the top of a vertical bar).
class TTrackBar : public TWinControl {
 public:
  static constexpr int kThumbInset = 13;
  static constexpr int kThumbLength = 11;  // along the bar

  explicit TTrackBar(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TTrackBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Kept within Min..Max; a change fires OnChange.
  void SetPosition(int position);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int pageSize) { pageSize_ = pageSize; }
  TTrackBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation orientation);
  TNotifyEvent OnChange;

  // The thumb in control coordinates, across the whole bar.
  TRect ThumbRect() const;
  // The position whose thumb centre lies nearest `offset` pixels along the bar.
  int PositionAt(int offset) const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool Horizontal() const { return orientation_ == TTrackBarOrientation::trHorizontal; }
  int Along(int x, int y) const { return Horizontal() ? x : y; }
  int Length() const { return Horizontal() ? Width() : Height(); }
  // The thumb centre's offset along the bar for `position`.
  int OffsetOf(int position) const;

  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int pageSize_ = 2;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
  std::optional<int> grab_;  // while the thumb is dragged: the pointer's distance from its centre
};

class TGroupBox : public TStdControl {
 public:
  explicit TGroupBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TGroupBox"; }
};

// One named page of a notebook; shown only while it is the active one.
class TPage : public TWinControl {
 public:
  TPage(TComponent* owner, std::wstring caption);
  const wchar_t* ClassName() const override { return L"TPage"; }
  const std::wstring& Caption() const { return caption_; }

 private:
  std::wstring caption_;
};

class TNotebook : public TWinControl {
 public:
  explicit TNotebook(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TNotebook"; }
  // Adds a page (owned by the notebook) and returns it.
  TPage* AddPage(std::wstring caption);
  // Pages always fill the notebook.
  void SetBounds(int left, int top, int width, int height) override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPage* Pages(int index) const { return pages_.at(index); }
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int index);
  std::wstring ActivePage() const;
  // By caption, without regard to case; an unknown name changes nothing.
  void SetActivePage(const std::wstring& caption);
  TNotifyEvent OnPageChanged;

 private:
  std::vector<TPage*> pages_;
  int pageIndex_ = -1;
};

}  // namespace ui
