/*
 * Composes one page of the panel into an image from a skin's settings and, if given, a language
 * file. The element list is first reduced to one entry per control, the one its first state shows;
 * those pictures are then painted in layers, followed by the colour swatches on page 6 and the
 * texts on top. Places and sizes come straight from the files, and page 0 in an entry means every
 * page. A picture that cannot be loaded ends the work with a null image, while incomplete entries
 * are skipped.
 */
#include "tools/skingen/preview.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <set>

#include "tools/skingen/ini_text.h"
#include "tools/skingen/layout.h"

namespace {

using Ini = QMap<QString, QMap<QString, QString>>;

Ini ReadIni(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty map. For the skin this shows up as the missing
  // MainFormImage error in ComposePage; for the language file it means no texts.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return IniText::Decode(file.readAll()).Values();
}

// The control an image key drives.
QString ControlOf(const QString& key) {
  // These patterns are tried before the general rule below, and the first match wins. An empty
  // control name means the key is a control of its own: without the BarDownImage entry, the
  // general rule would strip "Down" and merge the unlit part of a bar with the bar itself.
  static const QList<QPair<QRegularExpression, QString>> fixed = {
      {QRegularExpression("^LedImage(Up|Down)$"), "LEDImage"},
      {QRegularExpression("^MainLeftImage\\d$"), "MainLeftImage"},
      {QRegularExpression("^DeviceActive(Up|Down)Image$"), "DeviceInImage"},
      {QRegularExpression("^DeviceUnActive(Up|Down)Image$"), "DeviceOutImage"},
      {QRegularExpression("^D3Alpha(Indep|Dep|Inv)Image$"), "D3AlphaImage"},
      {QRegularExpression("^D3Beta(Indep|Dep|Inv)Image$"), "D3BetaImage"},
      {QRegularExpression("^EffectPic\\w+Image$"), "EffectPicImage"},
      {QRegularExpression("BarDownImage$"), ""},
  };
  for (const auto& [pattern, control] : fixed) {
    if (pattern.match(key).hasMatch()) return control.isEmpty() ? key : control;
  }
  QString control = key;
  static const QRegularExpression state("(Up|Down)(?=Image$)|(Up|Down)$");
  // Strips the state so both pictures of a control get one name: "EQS1ImageDown" becomes
  // "EQS1Image" and "ENCFunctionDownImage" becomes "ENCFunctionImage".
  return control.remove(state);
}

// The entries shown in the first state of the page; other controls show
// their first (Up) entry.
std::set<QString> ChosenKeys(int page) {
  // Indexed by page number; the empty names at 0 and 5 mean that no tab key is chosen there. Page
  // 4, for example, adds "PageVirtual7p1DownImage".
  const char* tabs[] = {"", "EQ", "Effect", "Mic", "Virtual7p1", "", "LED", "ENC", "VMEffect"};
  std::set<QString> chosen = {
      "EQS1ImageDown",         "EffectButtonNonImageDown", "EffectNonDownImage",
      "EffectPicNonImage",     "DeviceActiveDownImage",    "DeviceUnActiveUpImage",
      "D3AlphaIndepImage",     "D3BetaIndepImage",         "ColorSingleCheckDownImage",
      "VMEffectNoneDownImage", "EQEQENImageDown",          "VirtualEnableImageDown",
      "ENCFunctionDownImage"};
  if (page >= 1 && page <= 8 && *tabs[page]) chosen.insert(QString("Page%1DownImage").arg(tabs[page]));
  if (page >= 1 && page <= 4) chosen.insert(QString("MainLeftImage%1").arg(page));
  return chosen;
}

// The entry picked for one control. `items` holds picture, left, top, width, height and page as
// text; an empty Placed draws nothing.
struct Placed {
  QString key;
  QStringList items;
};

bool DrawPictures(QPainter& p, const QString& skinDir, const Ini& skin, int page, QString* error) {
  // Group the keys by control, keeping the engine's order.
  const std::set<QString> chosen = ChosenKeys(page);
  QMap<QString, Placed> byControl;
  QStringList order;
  for (const Element& e : SkinElements()) {
    if (e.section == "About") continue;
    const QString control = ControlOf(e.key);
    // A key the skin does not have yields no usable picture name, and the drawing loop passes over
    // it.
    const Placed entry{e.key, SplitItems(skin.value(e.section).value(e.key))};
    if (!byControl.contains(control)) {
      order << control;
      // MainLeftImage is hidden on pages without a picture of its own.
      byControl[control] = control == "MainLeftImage" ? Placed{} : entry;
    }
    // A chosen key replaces whatever entry came first but keeps the control's place in `order`, so
    // pressing a control does not change its layer.
    if (chosen.count(e.key)) byControl[control] = entry;
  }
  // The background first, then the page panels, then the rest in order.
  std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
    // Bars go under their knobs.
    auto rank = [&](const QString& c) {
      const QString& key = byControl[c].key;
      if (c == "MainFormImage") return 0;
      if (key.startsWith("Back_")) return 1;
      // Gives bars rank 2 and the remaining controls 3, after the background at 0 and the panels
      // at 1. The sort is stable, so controls of equal rank keep the order of SkinElements.
      return key.contains("BarImage") || key.contains("BarDown") ? 2 : 3;
    };
    return rank(a) < rank(b);
  });
  for (const QString& control : order) {
    const Placed& entry = byControl[control];
    if (entry.items.isEmpty() || entry.items[0].isEmpty()) continue;
    // A missing or non-numeric page reads as 0 and so shows on every page.
    const int itemPage = entry.items.value(5).toInt();
    if (itemPage != 0 && itemPage != page) continue;
    const QString path = skinDir + "/" + entry.items[0];
    QImage picture(path);
    if (picture.isNull()) {
      *error = "cannot read " + path;
      return false;
    }
    QRect target(entry.items.value(1).toInt(), entry.items.value(2).toInt(), entry.items.value(3).toInt(),
                 entry.items.value(4).toInt());
    if (entry.key.endsWith("BarDownImage")) {
      // The unlit part reaches from the top of the bar to the knob's bottom, uncut.
      const QString slider = QString(entry.key).replace("BarDownImage", "SliderImage");
      // The entry does not carry its section, so the matching slider key is looked up in all of
      // them.
      for (auto section = skin.begin(); section != skin.end(); ++section) {
        const QStringList knob = SplitItems(section.value().value(slider));
        // The height runs from the bar's top to the knob's bottom: a bar at 40 with a 20-pixel
        // knob at 60 gives 60 + 20 - 40 = 40. The knob's top and height are fields 2 and 4, hence
        // the check for five.
        if (knob.size() >= 5) target.setHeight(knob[2].toInt() + knob[4].toInt() - target.top());
      }
      // Copies the upper part of the picture pixel for pixel. Drawing it into `target` as below
      // would squeeze the whole picture into the shorter height.
      p.drawImage(target.topLeft(), picture, QRect(QPoint(0, 0), target.size()));
      continue;
    }
    // An entry without a width or height is drawn at the picture's own size; otherwise the picture
    // is stretched to the given one.
    p.drawImage(target.size().isEmpty() ? QRect(target.topLeft(), picture.size()) : target, picture);
  }
  return true;
}

// Swatches have no picture, just left, top, width, height and shape in the LED section, so they
// are painted here: seven fixed colours, then the single and breathe samples in red.
void DrawSwatches(QPainter& p, const Ini& skin) {
  const QColor palette[] = {Qt::red,     Qt::yellow,          QColor(0, 128, 0), Qt::blue,
                            Qt::magenta, QColor(128, 0, 128), Qt::green};
  const QMap<QString, QString>& led = skin.value("LED");
  for (int i = 0; i < 9; ++i) {
    // The number is padded to two digits, so the keys run from Color01Shape to Color07Shape.
    const QString key = i < 7    ? QString("Color%1Shape").arg(i + 1, 2, 10, QChar('0'))
                        : i == 7 ? "ColorSingleShape"
                                 : "ColorBreatheShape";
    const QStringList items = SplitItems(led.value(key));
    if (items.size() < 4 || items[0].isEmpty()) continue;
    const QRectF r(items[0].toInt(), items[1].toInt(), items[2].toInt(), items[3].toInt());
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(i < 7 ? palette[i] : QColor(Qt::red));
    // Shape 4 is a rounded square; other values, or none, give an ellipse.
    if (items.value(4).toInt() == 4) {
      p.drawRoundedRect(r, 6, 6);
    } else {
      p.drawEllipse(r);
    }
  }
}

// Section → default page of the language file's panel texts.
const QMap<QString, int>& TextSections() {
  static const QMap<QString, int> sections = {{"Main", 0},   {"EQ", 1},  {"3D", 5},
                                              {"Effect", 2}, {"Mic", 3}, {"Virtual7ch1", 4},
                                              {"LED", 6},    {"ENC", 7}, {"VoiceMagic", 8}};
  return sections;
}

// The files store colours with red in the lowest byte, the reverse of the usual RRGGBB order: 255
// is pure red and 16711680 is pure blue.
QColor FromColorRef(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// An entry lists text, normal colour, pressed colour, font, size, left, top, width, height and
// page. Empty colour, font and size fields fall back to GlobalFont, and an empty page to the
// default of its section.
void DrawTexts(QPainter& p, const Ini& language, int page) {
  const QString font = language.value("GlobalFont").value("Font");
  const int fontSize = SplitItems(language.value("GlobalFont").value("FontSize")).value(0, "9").toInt();
  const int colorUp = SplitItems(language.value("GlobalFont").value("ColorUp")).value(0).toInt();
  const int colorDown = SplitItems(language.value("GlobalFont").value("ColorDown")).value(0).toInt();
  const char* pageLabels[] = {"",
                              "LabelPageEQ",
                              "LabelPageEffect",
                              "LabelPageMic",
                              "LabelPageVirtual7ch1",
                              "LabelPage3D",
                              "LabelPageLED",
                              "LabelPageENC",
                              "LabelPageVMEffect"};
  // `page` indexes the table directly, so it must be 0 to 8. Page 0 adds an empty name, which
  // marks no real label as pressed.
  const std::set<QString> downLabels = {"LabelEQS1",        "LabelEffectNothing", "VMEffectNoneLabel",
                                        "ColorSingleLabel", "LabelEQEnable",      "Label7ch1Enable",
                                        "ENCFunctionLabel", pageLabels[page]};
  for (auto section = TextSections().begin(); section != TextSections().end(); ++section) {
    const QMap<QString, QString>& keys = language.value(section.key());
    for (auto key = keys.begin(); key != keys.end(); ++key) {
      const QStringList items = SplitItems(key.value());
      // Seven fields reach as far as the top coordinate; width, height and page may be left out.
      if (items.value(0).isEmpty() || items.value(0) == "(null)" || items.size() < 7) continue;
      if (key.key() == "LabelUnactive" || key.key() == "LabelUnDriver")
        continue;  // a device is shown as active
      const int itemPage = items.value(9).isEmpty() ? section.value() : items.value(9).toInt();
      if (itemPage != 0 && itemPage != page) continue;
      QString text = items[0];
      // The two value labels get sample numbers in place of the text in the file.
      if (key.key() == "LabelMicValue") text = "50";
      if (key.key() == "LabelENCValue") text = "12";
      const bool down = downLabels.count(key.key()) > 0;
      const QString up = items.value(1), dn = items.value(2);
      const int color =
          down ? (dn.isEmpty() ? colorDown : dn.toInt()) : (up.isEmpty() ? colorUp : up.toInt());
      QFont f(items.value(3).isEmpty() ? font : items.value(3));
      // Turns points into pixels at 96 dpi in whole numbers: 9 points become 12 pixels, and 10
      // become 13.
      f.setPixelSize((items.value(4).isEmpty() ? fontSize : items.value(4).toInt()) * 96 / 72);
      p.setFont(f);
      p.setPen(FromColorRef(color));
      const QRect r(items.value(5).toInt(), items.value(6).toInt(), items.value(7).toInt(),
                    items.value(8).toInt());
      // A label without a size gets a 400 by 40 box at its place, because an empty rectangle has
      // no room to lay the text out in.
      p.drawText(r.size().isEmpty() ? QRect(r.topLeft(), QSize(400, 40)) : r, Qt::AlignLeft | Qt::AlignTop,
                 text);
    }
  }
}

}  // namespace

QImage ComposePage(const QString& skinDir, const QString& languageFile, int page, QString* error) {
  const Ini skin = ReadIni(skinDir + "/SkinSetting.ini");
  const QStringList background = SplitItems(skin.value("Main").value("MainFormImage"));
  // The canvas size comes from fields 3 and 4 of the background entry, so nothing can be drawn
  // without them.
  if (background.size() < 5) {
    *error = "no MainFormImage in " + skinDir + "/SkinSetting.ini";
    return {};
  }
  QImage image(background[3].toInt(), background[4].toInt(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!DrawPictures(p, skinDir, skin, page, error)) return {};
  if (page == 6) DrawSwatches(p, skin);
  if (!languageFile.isEmpty()) DrawTexts(p, ReadIni(languageFile), page);
  return image;
}
