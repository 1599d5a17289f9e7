#include "ui/graphics.h"

#include <atomic>

#include "base/text.h"
#include "ui/host_path.h"
#include "ui/sysutils.h"

namespace ui {

void TFont::SetName(std::wstring name) {
  name_ = std::move(name);
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}

int TFont::Size() const { return (-height_ * 72 + (height_ < 0 ? 48 : -48)) / 96; }

void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }

void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Changed();
}

void TBrush::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  style_ = style;
  Changed();
}

void TPen::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TPen::SetWidth(int width) {
  width_ = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  style_ = style;
  Changed();
}

namespace {

std::atomic<uint64_t> nextSerial{1};

}  // namespace

void TPicture::LoadFromFile(const std::wstring& fileName) {
  std::optional<std::vector<uint8_t>> file = ReadHostFile(HostPathOf(fileName));
  if (!file) {
    throw EFOpenError(L"Cannot open file \"" + fileName + L"\". The system cannot find the file specified");
  }
  std::vector<uint8_t> bytes = std::move(*file);
  if (ReadPictureHeader(bytes).format == TPictureFormat::None) {
    throw EInvalidGraphic(L"Unknown picture file format (" + fileName + L")");
  }
  Take(std::move(bytes), fileName);
}

void TPicture::LoadFromBytes(std::vector<uint8_t> bytes) { Take(std::move(bytes), L""); }

void TPicture::Take(std::vector<uint8_t> bytes, std::wstring source) {
  const TPictureHeader header = ReadPictureHeader(bytes);
  if (header.format == TPictureFormat::None) throw EInvalidGraphic(L"Invalid picture data");
  data_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  source_ = std::move(source);
  format_ = header.format;
  width_ = header.width;
  height_ = header.height;
  iconImage_ = header.image;
  serial_ = nextSerial++;
  Changed();
}

void TPicture::Assign(const TPicture& other) {
  data_ = other.data_;
  format_ = other.format_;
  width_ = other.width_;
  height_ = other.height_;
  iconImage_ = other.iconImage_;
  serial_ = other.serial_;
  source_ = other.source_;
  Changed();
}

void TPicture::Clear() {
  data_ = std::make_shared<const std::vector<uint8_t>>();
  format_ = TPictureFormat::None;
  width_ = height_ = 0;
  serial_ = nextSerial++;
  source_.clear();
  Changed();
}

}  // namespace ui
