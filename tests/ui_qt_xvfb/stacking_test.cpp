// Forms on a real display, an Xvfb server of this test program's own with
// no window manager: an owned form stays above its owner however the two
// are shown and raised, and a form with an empty region shows nothing and
// takes no clicks while it stays visible to the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "tests/support/xvfb.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"

namespace {

using namespace ui;

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<test::XvfbDisplay>(640, 480);
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display_->Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  // Qt's connection goes before the server does, which Qt would take for a crash.
  void TearDown() override {
    delete QCoreApplication::instance();
    display_.reset();
  }

 private:
  std::unique_ptr<test::XvfbDisplay> display_;
};

[[maybe_unused]] testing::Environment* const xvfb = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class XvfbFormsTest : public testing::Test {
 protected:
  TForm* PlainForm(TColor color, int left, int top, int width, int height) {
    auto* form = app_.CreateForm<TForm>();
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetColor(color);
    form->SetBounds(left, top, width, height);
    return form;
  }
  static QWindow* WindowOf(TForm* form) {
    return dynamic_cast<qt::FormWindow*>(form->Peer())->windowHandle();
  }

  // The screen's pixel at `x`, `y` once it is `expected`, or what it still
  // is after a few seconds of letting the server map, stack and paint.
  QRgb PixelSettlingOn(int x, int y, TColor expected) {
    QRgb pixel = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      app_.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pixel = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) | 0xFF000000;
    } while (pixel != Rgb(expected) && std::chrono::steady_clock::now() < deadline);
    return pixel;
  }

  base::ManualClock clock_;
  TApplication app_{clock_};
  qt::QtBackend backend_{app_, false};
};

TEST_F(XvfbFormsTest, AnOwnedFormStaysAboveItsOwnerHoweverTheOwnerComesUp) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  auto* background = PlainForm(clRed, 0, 0, 400, 300);  // the main form owns the others
  auto* wizard = PlainForm(clLime, 100, 100, 200, 100);
  // As the setup program does: the owner's show handler shows the wizard first.
  wizard->Show();
  background->Show();
  EXPECT_EQ(PixelSettlingOn(150, 150, clLime), Rgb(clLime)) << "the wizard opens above its background";
  EXPECT_EQ(PixelSettlingOn(50, 50, clRed), Rgb(clRed));
  EXPECT_EQ(WindowOf(wizard)->transientParent(), WindowOf(background)) << "a window manager is told too";

  background->Activate();
  EXPECT_EQ(PixelSettlingOn(150, 150, clLime), Rgb(clLime)) << "raising the owner raises the wizard with it";
  wizard->Hide();
  background->Activate();
  wizard->Show();
  EXPECT_EQ(PixelSettlingOn(150, 150, clLime), Rgb(clLime));
}

TEST_F(XvfbFormsTest, AFormWithAnEmptyRegionShowsNothingAndTakesNoClicks) {
  auto* behind = PlainForm(clYellow, 0, 0, 300, 300);
  auto* hollow = PlainForm(clBlue, 0, 0, 300, 300);
  behind->Show();
  hollow->SetRegion(TRegion{});
  hollow->Show();
  EXPECT_EQ(PixelSettlingOn(150, 150, clYellow), Rgb(clYellow)) << "nothing of the window is drawn";
  EXPECT_TRUE(hollow->Visible()) << "the program still sees it shown";
  EXPECT_EQ(QGuiApplication::topLevelAt(QPoint(150, 150)), WindowOf(behind))
      << "a click goes to what is behind";

  // A region with something in it shows that part only.
  hollow->SetRegion(TRegion{{{0, 0, 100, 100}}, {0, 0, 100, 100}});
  EXPECT_EQ(PixelSettlingOn(50, 50, clBlue), Rgb(clBlue));
  EXPECT_EQ(PixelSettlingOn(150, 150, clYellow), Rgb(clYellow));
  EXPECT_EQ(QGuiApplication::topLevelAt(QPoint(50, 50)), WindowOf(hollow));
  hollow->SetRegion(std::nullopt);
  EXPECT_EQ(PixelSettlingOn(150, 150, clBlue), Rgb(clBlue)) << "no region: the whole window";
}

}  // namespace
