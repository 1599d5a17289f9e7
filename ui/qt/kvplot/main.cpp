// kvplot: draws a frequency response (gain in dB over a logarithmic
// frequency axis, 20 Hz to 20 kHz) for `kvmachine device response --png`,
// which keeps kvmachine itself free of Qt.
//
//   kvplot OUT.png TITLE HZ DB [HZ DB]...
//
// Exits 0 when OUT.png was written, 1 (saying why) otherwise.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// The margins leave a plot area of 710 by 390 pixels and hold the title and the axis labels.
constexpr int kLeft = 70, kRight = 20, kTop = 40, kBottom = 50;
constexpr double kLowHz = 20, kHighHz = 20000;
constexpr double kFrequencyTicks[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

int Fail(const std::string& why) {
  std::fprintf(stderr, "kvplot: %s\n", why.c_str());
  return 1;
}

struct Point {
  double hz;
  double db;
};

// Equal frequency ratios get equal widths: 200 Hz is one of three decades up from 20 Hz, so it
// lies at 70 + 710 / 3, about 307.
double X(double hz) {
  return kLeft + (kWidth - kLeft - kRight) * std::log10(hz / kLowHz) / std::log10(kHighHz / kLowHz);
}

QString HzLabel(double hz) { return hz >= 1000 ? QString("%1k").arg(hz / 1000) : QString::number(hz); }

}  // namespace

int main(int argc, char** argv) {
  // Program name, file and title make three arguments; at least one complete pair must follow.
  if (argc < 5 || (argc - 3) % 2 != 0) return Fail("usage: kvplot OUT.png TITLE HZ DB [HZ DB]...");
  std::vector<Point> points;
  for (int i = 3; i < argc; i += 2) {
    bool hzOk = false, dbOk = false;
    const Point point{QString(argv[i]).toDouble(&hzOk), QString(argv[i + 1]).toDouble(&dbOk)};
    if (!hzOk || !dbOk || point.hz < kLowHz || point.hz > kHighHz || !std::isfinite(point.db))
      return Fail(std::string("bad point ") + argv[i] + " " + argv[i + 1]);
    points.push_back(point);
  }
  // The platform is chosen when QGuiApplication is constructed, so this must come before it.
  // Offscreen needs no display, and a value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  // The dB axis covers ±12 dB, widened in 6 dB steps to hold every point.
  double top = 12, bottom = -12;
  for (const Point& point : points) {
    // Rounding goes away from zero to the next grid line: 13.5 dB gives 18 and -12.1 dB gives -18.
    top = std::max(top, std::ceil(point.db / 6) * 6);
    bottom = std::min(bottom, std::floor(point.db / 6) * 6);
  }
  // Pixels count downwards, so the distance is taken from the top: on the ±12 dB axis 0 dB lies at
  // 40 + 390 / 2 = 235. The range is at least 24, so the division is sound.
  const auto y = [&](double db) { return kTop + (kHeight - kTop - kBottom) * (top - db) / (top - bottom); };

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(220, 220, 220));
  for (double hz : kFrequencyTicks) painter.drawLine(QPointF(X(hz), kTop), QPointF(X(hz), kHeight - kBottom));
  // Both ends are multiples of 6, which doubles hold exactly, so the loop reaches the top line.
  for (double db = bottom; db <= top; db += 6)
    painter.drawLine(QPointF(kLeft, y(db)), QPointF(kWidth - kRight, y(db)));
  painter.setPen(Qt::black);
  painter.drawRect(QRectF(kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom));
  for (double hz : kFrequencyTicks)
    painter.drawText(QRectF(X(hz) - 30, kHeight - kBottom + 4, 60, 16), Qt::AlignCenter, HzLabel(hz));
  for (double db = bottom; db <= top; db += 6)
    painter.drawText(QRectF(0, y(db) - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString("%1%2 dB").arg(db > 0 ? "+" : "").arg(db));
  painter.drawText(QRectF(kLeft, kHeight - 24, kWidth - kLeft - kRight, 20), Qt::AlignCenter,
                   "frequency (Hz)");
  painter.drawText(QRectF(kLeft, 8, kWidth - kLeft - kRight, 24), Qt::AlignCenter,
                   QString::fromUtf8(argv[2]));
  QPainterPath curve;
  for (size_t i = 0; i < points.size(); ++i) {
    // Points are joined in argument order without sorting, so the curve runs left to right only if
    // the frequencies rise.
    const QPointF at(X(points[i].hz), y(points[i].db));
    if (i == 0) {
      curve.moveTo(at);
    } else {
      curve.lineTo(at);
    }
  }
  painter.setPen(QPen(QColor(30, 90, 200), 2));
  painter.drawPath(curve);
  painter.end();
  if (!image.save(QString::fromUtf8(argv[1]), "PNG")) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
