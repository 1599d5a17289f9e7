// The real dialogs run in the application's own modal loop: timers and
// posted work go on while they are open, and the clicked button is the answer.
#include "ui/qt/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "base/clock.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"
#include "ui/timer.h"

namespace {

using namespace ui;

QMessageBox* OpenBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

TEST(QtDialogsTest, MessageBoxAnswersWithTheClickedButtonWhileTimersRun) {
  base::ManualClock clock;
  TApplication app(clock);
  qt::QtBackend backend(app);
  auto* timer = new TTimer(&app);
  timer->SetInterval(20);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    if (++ticks < 3) return;
    QMessageBox* box = OpenBox();
    if (!box) return;
    EXPECT_EQ(box->text(), "Reboot now?");
    EXPECT_EQ(box->windowTitle(), "Setup");
    box->button(QMessageBox::No)->click();
  };
  // Each pass of the modal loop moves the manual clock on, so the timers keep firing.
  auto* driver = new TTimer(&app);
  driver->SetInterval(1);
  driver->OnTimer = [&](TObject*) { clock.Advance(20); };
  clock.Advance(1);
  EXPECT_EQ(app.MessageBox(L"Reboot now?", L"Setup", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(OpenBox(), nullptr);
}

}  // namespace
