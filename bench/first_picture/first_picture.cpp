// The yardstick of the panel's start: the smallest Qt program that shows
// one picture in a frameless window, reporting its first frame as the
// panel's windows do (ui/qt/first_frame.h).
//   first_picture PICTURE [--quit-after-first-frame]
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "ui/qt/first_frame.h"

namespace {

class PictureWindow : public QWidget {
 public:
  PictureWindow(const QString& file, bool quitAfterFirstFrame)
      : picture_(file), quitAfterFirstFrame_(quitAfterFirstFrame) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(picture_.size());
  }
  bool Loaded() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    painter.end();
    firstFrame_.Painted(L"FirstPicture");
    // Queued after the report, so the line is out before the program ends.
    if (quitAfterFirstFrame_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  QPixmap picture_;
  bool quitAfterFirstFrame_;
  ui::qt::FirstFrameReport firstFrame_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: first_picture PICTURE [--quit-after-first-frame]\n", stderr);
    return 2;
  }
  const bool quitAfterFirstFrame = argc > 2 && std::strcmp(argv[2], "--quit-after-first-frame") == 0;
  PictureWindow window(QString::fromLocal8Bit(argv[1]), quitAfterFirstFrame);
  if (!window.Loaded()) {
    std::fprintf(stderr, "first_picture: cannot read %s\n", argv[1]);
    return 1;
  }
  window.show();
  return application.exec();
}
