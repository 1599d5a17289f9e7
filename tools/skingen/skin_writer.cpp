/*
 * Writes a complete skin folder at one scale: the pictures first, then the settings text that
 * names them and the region file for the window outline. The pictures and the settings text both
 * walk SkinElements, so each entry has its picture. Positions, sizes and the outline all go
 * through Scaled, which keeps them in step with one another.
 */
#include "tools/skingen/skin_writer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <cmath>
#include <map>

#include "tools/skingen/layout.h"
#include "tools/skingen/painter.h"
#include "tools/skingen/region.h"

const std::vector<Resolution>& Resolutions() {
  // Screens above 1920 × 1080, up to 1920 × 1080, up to 1366 × 768, and
  // smaller ones (the top folder).
  static const std::vector<Resolution> list = {
      {"1920x1080", 1.25}, {"1366x768", 1.0}, {"960x540", 0.85}, {"", 1.0}};
  return list;
}

// Rounds to the nearest whole pixel, halves away from zero: 10 at 1.25 is 12.5 and gives 13, while
// 5 at 0.85 is 4.25 and gives 4.
int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

namespace {

QString Numbers(std::initializer_list<int> values, double scale) {
  QStringList items;
  for (int v : values) items << QString::number(Scaled(v, scale));
  return items.join(',');
}

// Number keys written at the end of their section.
QStringList SpecialKeys(const QString& section, const Theme& theme, double scale) {
  const SkinNumbers& n = BaseNumbers();
  if (section == "Main") return {"BevelLine=0", "BevelLine2=0"};
  if (section == "EQ") return {"EQSlider=" + Numbers({n.eqSliderTop, n.eqSliderTravel}, scale)};
  if (section == "Mic") {
    return {"MicSlider=" + Numbers({n.micSliderTop, n.micSliderTravel}, scale),
            "MicProgressLength=" + Numbers({n.micProgressLength}, scale)};
  }
  if (section == "Virtual7ch1") {
    return {"VirtualCenter=" + Numbers({n.virtualCenterX, n.virtualCenterY, n.virtualRadius}, scale)};
  }
  if (section == "ENC") return {"ENCSlider=" + Numbers({n.encSliderTop, n.encSliderTravel}, scale)};
  // The fast right side and each swatch's shape number are written as they are; just the swatch
  // rectangles follow the scale.
  if (section == "LED") {
    QStringList keys = {QString("LEDPageMode=%1").arg(theme.ledPage ? 1 : 2),
                        QString("LEDFastRightSide=%1").arg(n.ledFastRightSide)};
    for (const auto& s : n.swatches) {
      keys << s.key + "=" + Numbers({s.rect.x(), s.rect.y(), s.rect.width(), s.rect.height()}, scale) + "," +
                  QString::number(s.shape);
    }
    return keys;
  }
  return {};
}

}  // namespace

QByteArray SkinSettingText(const Theme& theme, double scale) {
  QStringList lines = {"; Skin description: picture, left, top, width, height, page", ""};
  QString section;
  // Adds the section's number keys and a blank line before the next header. The first call finds
  // no open section and writes nothing.
  auto closeSection = [&] {
    if (!section.isEmpty()) lines << SpecialKeys(section, theme, scale) << "";
  };
  for (const Element& e : SkinElements()) {
    // A new header is written whenever the name changes, so elements of one section must stand
    // together in SkinElements; otherwise the section and its number keys would appear twice.
    if (e.section != section) {
      closeSection();
      section = e.section;
      lines << "[" + section + "]";
    }
    lines << QString("%1=%2,%3,%4")
                 .arg(e.key, e.file,
                      Numbers({e.rect.x(), e.rect.y(), e.rect.width(), e.rect.height()}, scale),
                      QString::number(e.page));
  }
  // The loop closes a section when the next one begins, so the last one has to be closed here.
  closeSection();
  return lines.join("\r\n").toLatin1();
}

// Stops at the first failure and leaves the files already written in place.
bool WriteSkin(const Theme& theme, double scale, const QString& dir, QString* error) {
  if (!QDir().mkpath(dir)) {
    *error = "cannot create " + dir;
    return false;
  }
  // Keys may share a picture only when they show it at the same size.
  std::map<QString, QSize> written;
  for (const Element& e : SkinElements()) {
    // Remembers the base size under which each file was first drawn. A later key with the same
    // file and size reuses that picture, so it is painted once, from the first element that names
    // it.
    const auto [known, added] = written.emplace(e.file, e.rect.size());
    if (!added) {
      if (known->second == e.rect.size()) continue;
      *error = e.file + " is named by keys of different sizes";
      return false;
    }
    const QString path = dir + "/" + e.file;
    const QImage image = PaintElement(e, theme, scale);
    if (!image.save(path, e.file.endsWith(".bmp") ? "BMP" : "PNG")) {
      *error = "cannot write " + path;
      return false;
    }
  }
  auto writeFile = [&](const QString& name, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier file intact.
    QSaveFile file(dir + "/" + name);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    *error = "cannot write " + dir + "/" + name;
    return false;
  };
  const auto bands = RoundedRectBands(Scaled(kBaseWidth, scale), Scaled(kBaseHeight, scale),
                                      Scaled(kWindowCornerRadius, scale));
  return writeFile("SkinSetting.ini", SkinSettingText(theme, scale)) &&
         writeFile("MainForm_Frame.rgn", EncodeRegionData(bands));
}
