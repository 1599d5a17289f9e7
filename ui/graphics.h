// Fonts, brushes, pens and pictures. Each tells its owner about changes so
// the control can repaint; pictures keep the file's bytes for the renderer
// and read their size from the file header themselves, so auto-size works
// without a rendering backend.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

class TPersistent : public TObject {
 public:
  // Called after every change; the owning control repaints.
  std::function<void()> OnChange;

 protected:
  void Changed() const {
    if (OnChange) OnChange();
  }
};

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

class TFont : public TPersistent {
 public:
  const std::wstring& Name() const { return name_; }
  void SetName(std::wstring name);
  // Height in pixels: negative is the character height, as the VCL keeps it.
  int Height() const { return height_; }
  void SetHeight(int height);
  // Size in points at 96 pixels per inch.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  // Takes every attribute of `other`, with one change notice.
  void Assign(const TFont& other);

 private:
  std::wstring name_ = L"Tahoma";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TPersistent {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
};

enum class TPenStyle { psSolid, psDash, psDot, psClear };

class TPen : public TPersistent {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = TPenStyle::psSolid;
};

enum class TPictureFormat { None, Bmp, Png, Jpeg, Icon };

class PictureBytes;

struct TPictureHeader {
  TPictureFormat format = TPictureFormat::None;
  int width = 0;
  int height = 0;
  int image = 0;  // of an icon file: the image shown (see ReadPictureHeader)
};

// The encoded picture and its size; renderers decode `Data()` and may cache
// by `Serial()`, which changes with every new content.
class TPicture : public TPersistent {
 public:
  // A Windows path of the machine ("C:\..."), or an absolute host path.
  // Raises EFOpenError when the file cannot be read and EInvalidGraphic when
  // it is not a BMP, PNG, JPEG or icon file; the picture is unchanged then.
  // The path becomes the picture's source. The load reads the file's header;
  // the rest is read when `Data()` is first asked for (a skin loads every
  // page's pictures, a window shows one page). Should the file then no
  // longer hold that picture, `Data()` is empty and nothing is drawn.
  void LoadFromFile(const std::wstring& fileName);
  // The same from bytes already in memory (EInvalidGraphic on bad data),
  // with no source.
  void LoadFromBytes(std::vector<uint8_t> bytes);
  void Assign(const TPicture& other);
  void Clear();

  // Where the picture came from, for whoever checks what is on screen: the
  // file it was loaded from, or what the loader names it by (a skin key).
  const std::wstring& Source() const { return source_; }
  void SetSource(std::wstring source) { source_ = std::move(source); }

  bool Empty() const { return format_ == TPictureFormat::None; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TPictureFormat Format() const { return format_; }
  int IconImage() const { return iconImage_; }  // which image of an icon file shows
  const std::vector<uint8_t>& Data() const;
  uint64_t Serial() const { return serial_; }

 private:
  void Take(std::shared_ptr<const PictureBytes> data, const TPictureHeader& header, std::wstring source);
  std::shared_ptr<const PictureBytes> data_;  // nullptr: no picture
  TPictureFormat format_ = TPictureFormat::None;
  int width_ = 0;
  int height_ = 0;
  int iconImage_ = 0;
  uint64_t serial_ = 0;
  std::wstring source_;
};

// Format and size from the first bytes of an encoded picture; format None
// when the data is not a complete header of a known format. An icon file
// shows one of its images as Windows shows an icon at its default size: the
// 32x32 one, else the smallest larger one, else the largest.
TPictureHeader ReadPictureHeader(const std::vector<uint8_t>& bytes);

}  // namespace ui
