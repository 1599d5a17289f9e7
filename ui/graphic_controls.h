// The controls painted by their parent rather than being native widgets:
// image, label, shape and bevel. The skinned windows consist of these.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TImage"; }
  TPicture* Picture() { return &picture_; }
  const TPicture* Picture() const { return &picture_; }
  // On: the control takes the picture's size now and whenever it changes.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  // Bitmaps: the colour of the bottom-left pixel shows what lies behind.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool Center() const { return center_; }
  void SetCenter(bool center);

 private:
  void PictureChanged();
  TPicture picture_;
  bool autoSize_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool center_ = false;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TLabel"; }
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  // The caption as shown: "&x" underlines x, "&&" shows one "&".
  std::wstring DisplayText() const;
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // On: the label fits its text (keeping its width when wrapping words).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  // Fits the text now: measuring it for each property a form sets costs a
  // window's start a noticeable time.
  void Loaded() override;

 private:
  void AdjustSize();
  std::wstring caption_;
  TFont font_;
  TColor color_ = clBtnFace;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool autoSize_ = true;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
};

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TShape"; }
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType shape);
  TBrush* Brush() { return &brush_; }
  const TBrush* Brush() const { return &brush_; }
  TPen* Pen() { return &pen_; }
  const TPen* Pen() const { return &pen_; }

 private:
  TShapeType shape_ = TShapeType::stRectangle;
  TBrush brush_;
  TPen pen_;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TBevel"; }
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle style);

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

// Drops the accelerator marks of a caption: "&x" gives x, "&&" gives "&".
std::wstring StripAccelerators(const std::wstring& caption);

}  // namespace ui
