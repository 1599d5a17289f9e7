/*
 * Multiplies chosen numbers in a language file by `scale` and writes the file back in its own
 * encoding. ScaleLanguageFile walks the decoded lines, tracks the current section, and rewrites
 * the first item of one font setting and items 5 to 9 in the panel sections; other lines pass
 * through as decoded.
 */
#include "tools/skingen/language_scale.h"

#include <QRegularExpression>
#include <cmath>

#include "tools/skingen/ini_text.h"

namespace {

bool IsPanelSection(const QString& section) {
  static const QStringList panel = {"Main",        "EQ",  "3D",  "Effect",    "Mic",
                                    "Virtual7ch1", "LED", "ENC", "VoiceMagic"};
  return panel.contains(section, Qt::CaseInsensitive);
}

// Rounds halves away from zero: 13 at 1.5 is 19.5 and becomes 20. Items that are not plain whole
// numbers, even those with a space beside the digits, come back unchanged.
QString ScaleNumber(const QString& item, double scale) {
  static const QRegularExpression number("^-?\\d+$");
  if (!number.match(item).hasMatch()) return item;
  return QString::number(std::lround(item.toInt() * scale));
}

}  // namespace

QByteArray ScaleLanguageFile(const QByteArray& bytes, double scale) {
  IniText text = IniText::Decode(bytes);
  QString section;
  for (QString& line : text.lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith('[') && trimmed.contains(']')) {
      section = trimmed.mid(1, trimmed.lastIndexOf(']') - 1);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (trimmed.startsWith(';') || eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // Raw items keep their quotes, so joining them again leaves quoted text with commas intact.
    QStringList items = SplitItems(line.mid(eq + 1), true);
    if (section.compare("GlobalFont", Qt::CaseInsensitive) == 0 &&
        key.compare("FontSize", Qt::CaseInsensitive) == 0) {
      if (!items.isEmpty()) items[0] = ScaleNumber(items[0], scale);
    } else if (IsPanelSection(section)) {
      // Items 5 to 9: font size, left, top, width, height.
      for (qsizetype i = 4; i < std::min<qsizetype>(items.size(), 9); ++i)
        items[i] = ScaleNumber(items[i], scale);
    } else {
      continue;
    }
    line = line.left(eq + 1) + items.join(',');
  }
  return text.Encode();
}
