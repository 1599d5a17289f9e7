// How long a program takes to show its window is measured from outside
// (bench/panel_start.sh): with KV_REPORT_FIRST_FRAME in its environment, a
// window writes "first frame NAME" on standard error once its first paint
// is done and handed to the screen. Header-only on Qt alone, so that the
// plain Qt program the panel is compared with reports the same way.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <QString>
#include <string>

namespace ui::qt {

class FirstFrameReport {
 public:
  // Called at the end of each paint of the window `name`. The line is
  // written when the event loop is next free, that is once the whole
  // window (its child widgets too) has been painted and flushed.
  void Painted(const std::wstring& name) {
    if (done_ || !Wanted()) return;
    done_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [line = "first frame " + QString::fromStdWString(name).toStdString() + "\n"] {
          std::fputs(line.c_str(), stderr);
          std::fflush(stderr);
        },
        Qt::QueuedConnection);
  }

 private:
  static bool Wanted() {
    static const bool wanted = std::getenv("KV_REPORT_FIRST_FRAME") != nullptr;
    return wanted;
  }
  bool done_ = false;
};

}  // namespace ui::qt
