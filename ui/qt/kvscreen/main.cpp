// kvscreen: lays pictures of windows onto a plain desktop, bottom first, as
// the screen shows them. `kvmachine screenshot --screen` asks each program
// for pictures of its own windows and runs this to put them together, so
// that kvmachine itself, started hundreds of times by the tests, stays free
// of Qt.
//
//   kvscreen OUT.png WIDTH HEIGHT [LEFT TOP WINDOW.png]...
//
// Exits 0 when OUT.png was written, 1 (saying why) otherwise.
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <string>

namespace {

// Windows' plain desktop colour.
const QColor kDesktop(58, 110, 165);

int Fail(const std::string& why) {
  std::fprintf(stderr, "kvscreen: %s\n", why.c_str());
  return 1;
}

bool ToInt(const char* text, int* value) {
  bool ok = false;
  *value = QString::fromUtf8(text).toInt(&ok);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0;
  int height = 0;
  if (argc < 4 || (argc - 4) % 3 != 0 || !ToInt(argv[2], &width) || !ToInt(argv[3], &height) || width <= 0 ||
      height <= 0 || width > 16384 || height > 16384) {
    return Fail("usage: kvscreen OUT.png WIDTH HEIGHT [LEFT TOP WINDOW.png]...");
  }
  QImage screen(width, height, QImage::Format_RGB32);
  screen.fill(kDesktop);
  QPainter painter(&screen);
  for (int i = 4; i < argc; i += 3) {
    int left = 0;
    int top = 0;
    if (!ToInt(argv[i], &left) || !ToInt(argv[i + 1], &top))
      return Fail(std::string("bad place for ") + argv[i + 2]);
    const QImage window(QString::fromUtf8(argv[i + 2]));
    if (window.isNull()) return Fail(std::string("cannot read ") + argv[i + 2]);
    painter.drawImage(left, top, window);
  }
  painter.end();
  if (!screen.save(QString::fromUtf8(argv[1]), "PNG")) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
