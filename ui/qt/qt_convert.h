// Conversions between the object model's values and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "ui/graphics.h"

namespace ui::qt {

inline QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }

inline QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

inline TColor FromQColor(const QColor& color) {
  return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
             static_cast<uint8_t>(color.blue()));
}

inline QFont ToQFont(const TFont& font) {
  QFont result(ToQString(font.Name()));
  // Negative heights are character heights in pixels; positive ones include
  // the internal leading, about a fifth more.
  result.setPixelSize(std::max(1, font.Height() < 0 ? -font.Height() : font.Height() * 4 / 5));
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  return result;
}

}  // namespace ui::qt
