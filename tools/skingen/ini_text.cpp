/*
 * Turns INI bytes into lines and back, and reads values out of them. Decode notes the encoding and
 * drops the line ends, which Encode puts back as CR LF. Values parses the lines without changing
 * them, and SplitItems takes one value apart.
 */
#include "tools/skingen/ini_text.h"

IniText IniText::Decode(const QByteArray& bytes) {
  IniText text;
  QString all;
  if (bytes.startsWith("\xFF\xFE")) {
    text.utf16 = true;
    all =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  } else {
    all = QString::fromLatin1(bytes);  // bytes round-trip unchanged
  }
  all.replace("\r\n", "\n");
  text.lines = all.split('\n');
  // The final line end leaves an empty last piece; as Encode ends the last line itself, keeping it
  // would add a blank line each round.
  if (!text.lines.isEmpty() && text.lines.back().isEmpty()) text.lines.removeLast();
  return text;
}

QByteArray IniText::Encode() const {
  const QString all = lines.join("\r\n") + "\r\n";
  if (!utf16) return all.toLatin1();
  QByteArray out("\xFF\xFE", 2);
  out.append(reinterpret_cast<const char*>(all.utf16()), all.size() * 2);
  return out;
}

QMap<QString, QMap<QString, QString>> IniText::Values() const {
  QMap<QString, QMap<QString, QString>> values;
  QString section;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith('[') && line.contains(']')) {
      section = line.mid(1, line.lastIndexOf(']') - 1);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // eq <= 0 skips lines without "=" and lines with nothing before it.
    if (line.startsWith(';') || eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!values[section].contains(key)) values[section][key] = line.mid(eq + 1).trimmed();
  }
  return values;
}

QStringList SplitItems(const QString& value, bool raw) {
  QStringList items;
  if (value.isEmpty()) return items;
  qsizetype i = 0;
  while (true) {
    QString item;
    if (i < value.size() && value[i] == '"') {
      const qsizetype start = i++;
      while (i < value.size()) {
        if (value[i] == '"') {
          if (i + 1 < value.size() && value[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += value[i++];
      }
      // Copies the item as written: `"a""b"` keeps all six characters, while the plain form gives
      // a"b.
      if (raw) item = value.mid(start, i - start);
      while (i < value.size() && value[i] != ',') ++i;  // text after the closing quote is dropped
    } else {
      while (i < value.size() && value[i] != ',') item += value[i++];
    }
    items << item;
    if (i >= value.size()) break;
    ++i;  // the comma
    // A comma at the very end means one more, empty item: `a,` gives two items, while an empty
    // value gives none.
    if (i == value.size()) {
      items << QString();
      break;
    }
  }
  return items;
}
