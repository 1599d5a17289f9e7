// Just enough INI reading for the build tools: the skin and language files
// we generate and ship (ANSI, or UTF-16LE with its byte-order mark).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct IniText {
  bool utf16 = false;
  QStringList lines;  // without line ends

  static IniText Decode(const QByteArray& bytes);
  QByteArray Encode() const;  // CR LF line ends, same encoding
  // Section → key → value, names as written; the first of duplicates wins.
  QMap<QString, QMap<QString, QString>> Values() const;
};

// Splits a value at commas; a quoted item may hold commas, and "" inside
// stands for one quote. Items keep their spaces. With `raw`, the quotes stay.
QStringList SplitItems(const QString& value, bool raw = false);
