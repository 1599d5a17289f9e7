#include "ui/graphic_controls.h"

#include "ui/backend.h"

namespace ui {

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::PictureChanged() {
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Changed();
}

void TImage::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  Changed();
}

void TImage::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Changed();
}

void TImage::SetCenter(bool center) {
  center_ = center;
  Changed();
}

std::wstring StripAccelerators(const std::wstring& caption) {
  std::wstring text;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != L'&') {
      text += caption[i];
    } else if (i + 1 < caption.size()) {
      text += caption[++i];
    }
  }
  return text;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  font_.OnChange = [this] {
    AdjustSize();
    Changed();
  };
}

std::wstring TLabel::DisplayText() const { return StripAccelerators(caption_); }

void TLabel::SetCaption(std::wstring caption) {
  caption_ = std::move(caption);
  AdjustSize();
  Changed();
}

void TLabel::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Changed();
}

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  AdjustSize();
  Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  Changed();
}

void TLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  Changed();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_ || Loading()) return;
  const TPoint extent = MeasureText(font_, DisplayText(), wordWrap_ ? Width() : 0);
  SetBounds(Left(), Top(), wordWrap_ ? Width() : extent.X, extent.Y);
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 65);
  brush_.OnChange = [this] { Changed(); };
  pen_.OnChange = [this] { Changed(); };
}

void TShape::SetShape(TShapeType shape) {
  shape_ = shape;
  Changed();
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  Changed();
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  Changed();
}

}  // namespace ui
