/*
 * Paints the icon and background pictures with QPainter and assembles two binary formats, ICO and
 * WAV, field by field. EncodeIco and BeeWave share Put for their little-endian header fields; both
 * produce the payload first, because the headers hold its sizes. The two painters take their theme
 * colours from the first theme, so Themes() must not be empty.
 */
#include "tools/skingen/extras.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>

#include "tools/skingen/painter_parts.h"
#include "tools/skingen/theme.h"

namespace {

// The size of T is the number of bytes written, so callers name it: a bare literal would be an int
// and take four bytes where the format has two.
template <typename T>
void Put(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

}  // namespace

QByteArray EncodeIco(const std::vector<QImage>& images) {
  std::vector<QByteArray> pngs;
  for (const QImage& image : images) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    pngs.push_back(png);
  }
  QByteArray out;
  Put<quint16>(out, 0);  // reserved
  Put<quint16>(out, 1);  // icon
  Put<quint16>(out, static_cast<quint16>(images.size()));
  // The first picture follows the 6-byte header and one 16-byte directory entry per image: with
  // two images it starts at 38, and if that PNG takes 500 bytes, the second starts at 538.
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].width();
    out.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');
    Put<quint16>(out, 1);   // planes
    Put<quint16>(out, 32);  // bits per pixel
    Put<quint32>(out, static_cast<quint32>(pngs[i].size()));
    Put<quint32>(out, offset);
    offset += static_cast<quint32>(pngs[i].size());
  }
  // Same order as the directory, or the offsets would point at the wrong pictures.
  for (const QByteArray& png : pngs) out.append(png);
  return out;
}

QImage PaintProgramIcon(const QString& name, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // From here on coordinates are on a 64 by 64 grid; a 32-pixel icon draws them at half size.
  p.scale(size / 64.0, size / 64.0);
  const Theme& t = Themes().front();
  const bool off = name == "kvpanel_off";
  DrawBrandMark(p, QRectF(4, 4, 56, 56), off ? QColor(0x8a, 0x95, 0xa5) : t.accent,
                off ? QColor(0x3a, 0x40, 0x4a) : t.accentDark);
  if (name == "kvinstall" || name == "kvremove") {
    // A round badge in the corner: a down arrow to install, a cross to remove.
    const bool install = name == "kvinstall";
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(install ? QColor(0x2e, 0xa0, 0x4f) : QColor(0xd9, 0x3b, 0x3b));
    p.drawEllipse(QPointF(46, 46), 15, 15);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (install) {
      p.drawLine(QPointF(46, 38), QPointF(46, 53));
      p.drawLine(QPointF(40, 47), QPointF(46, 53));
      p.drawLine(QPointF(52, 47), QPointF(46, 53));
    } else {
      p.drawLine(QPointF(40, 40), QPointF(52, 52));
      p.drawLine(QPointF(52, 40), QPointF(40, 52));
    }
  }
  return image;
}

QImage PaintSetupBackground(int width, int height) {
  const Theme& t = Themes().front();
  QImage image(width, height, QImage::Format_RGB888);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, t.windowTop);
  g.setColorAt(1, t.windowBottom);
  // A new QImage holds undefined pixels, so this fill must cover the whole picture before the
  // translucent layers go on.
  p.fillRect(image.rect(), g);
  const double s = height / 1080.0;
  QRadialGradient glow(QPointF(width * 0.78, height * 0.3), height * 0.7);
  glow.setColorAt(0, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 70));
  glow.setColorAt(1, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 0));
  p.fillRect(image.rect(), glow);
  // Sound waves across the lower half.
  for (int k = 0; k < 6; ++k) {
    QPainterPath wave;
    for (int x = 0; x <= width; x += 4) {
      const double u = static_cast<double>(x) / width;
      // The waves' centre lines run from 0.68 to 0.83 of the height. The last sine is half a
      // period across the width, so the waves flatten out at both edges.
      const double y = height * (0.68 + 0.03 * k) + height * 0.06 *
                                                        std::sin(u * 6.2831853 * (1.5 + 0.2 * k) + k) *
                                                        std::sin(u * 3.14159265);
      if (x == 0) {
        wave.moveTo(x, y);
      } else {
        wave.lineTo(x, y);
      }
    }
    p.setPen(QPen(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 110 - k * 15), 2.5 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }
  DrawBrandMark(p, QRectF(120 * s, 120 * s, 120 * s, 120 * s), t.accent, t.accentDark);
  p.setPen(t.text);
  p.setFont(ArtFont(84 * s, true));
  p.drawText(QPointF(280 * s, 200 * s), "KVN 72xx");
  p.setPen(t.textDim);
  p.setFont(ArtFont(40 * s));
  p.drawText(QPointF(284 * s, 262 * s), "USB Audio");
  return image;
}

QByteArray BeeWave() {
  constexpr int kRate = 22050;
  constexpr double kSeconds = 0.6;
  const int frames = static_cast<int>(kRate * kSeconds);
  QByteArray samples;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A wing buzz: a saw-like tone near 190 Hz, its pitch wavering, with a
    // flutter at 28 Hz and soft edges.
    const double phase = 190 * t + 1.5 * std::sin(6.2831853 * 5 * t);
    double v = 0;
    // Six harmonics at 1/h strength approach a saw. The 1.5-cycle phase swing at 5 Hz bends the
    // pitch by about 47 Hz either way.
    for (int h = 1; h <= 6; ++h) v += std::sin(6.2831853 * h * phase) / h;
    const double flutter = 0.7 + 0.3 * std::sin(6.2831853 * 28 * t);
    const double edge = std::min({1.0, t / 0.05, (kSeconds - t) / 0.08});
    // The harmonics add up to at most 2.45, and flutter and edge are at most 1, so the peak stays
    // below 2.45 * 9216, about 22,580, and fits 16 bits.
    Put<qint16>(samples, static_cast<qint16>(std::lround(v * flutter * edge * 0.45 * 32767 / 1.6)));
  }
  QByteArray out("RIFF");
  // Counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
  // header, then the samples. 13,230 frames make 26,460 sample bytes and 26,496 here.
  Put<quint32>(out, 36 + static_cast<quint32>(samples.size()));
  out.append("WAVEfmt ");
  Put<quint32>(out, 16);
  Put<quint16>(out, 1);  // PCM
  Put<quint16>(out, 1);  // mono
  Put<quint32>(out, kRate);
  Put<quint32>(out, kRate * 2);
  Put<quint16>(out, 2);
  Put<quint16>(out, 16);
  out.append("data");
  Put<quint32>(out, static_cast<quint32>(samples.size()));
  out.append(samples);
  return out;
}
