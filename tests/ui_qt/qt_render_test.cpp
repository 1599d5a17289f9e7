/*
 * Draws forms through the Qt backend inside the test process and compares single pixels, and sends
 * mouse events to the native widgets to see what the model makes of them. Each test gets a manual
 * clock, an application and a backend from the fixture, creates a form, shows it and then reaches
 * the Qt window through Peer(). Render() gives the client area as an image, while RenderWindow()
 * adds the border and caption where the form has them. Changes are made on the model and looked
 * for in the image, or made on the widget and looked for in the model.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <filesystem>

#include "base/clock.h"
#include "base/text.h"
#include "tests/ui/forms/demo_form.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/window_frame.h"
#include "ui/std_controls.h"

namespace {

using namespace ui;

using uitest::TDemoForm;

// The order of the members matters: the application is built with the clock and the backend with
// the application, and they go in reverse.
struct QtFixture : ::testing::Test {
  base::ManualClock clock;
  TApplication app{clock};
  qt::QtBackend backend{app, false};

  // The form must have a peer that is a FormWindow, since the cast's result is used unchecked.
  static QImage Render(TForm& form) { return dynamic_cast<qt::FormWindow*>(form.Peer())->Render(); }
  // A TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb: 0x604020 has
  // red 0x20, green 0x40 and blue 0x60 and becomes 0xFF204060.
  static QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
};

constexpr TColor kBack = 0x604020;  // #204060
const std::filesystem::path kDemoForm =
    std::filesystem::path(KV_SOURCE_DIR) / "tests/ui/forms/TDemoForm.json";

TEST_F(QtFixture, DemoFormRendersPicturesShapesTextAndNativeControls) {
  auto* form = app.CreateForm<TDemoForm>(kDemoForm);
  EXPECT_EQ(form->created, 1);
  form->Show();
  const QImage image = Render(*form);
  ASSERT_EQ(image.size(), QSize(400, 300));
  image.save(QString::fromStdString((std::filesystem::temp_directory_path() / "kv_demo_form.png").string()));
  struct Probe {
    int x, y;
    TColor color;
    const char* what;
  };
  const std::vector<Probe> probes = {
      {5, 5, kBack, "background picture"},
      {21, 21, kBack, "the logo's key colour shows what lies behind"},
      {40, 35, clRed, "the logo's opaque part"},
      {120, 120, clLime, "circle fill"},
      {102, 102, kBack, "outside the circle, inside its box"},
      {180, 120, clYellow, "square fill"},
      {160, 120, clBlack, "square outline"},
      {20, 180, 0x808080, "lowered bevel line"},
  };
  // All 32 bits are compared, so a pixel of the right colour that is not fully opaque fails as
  // well.
  for (const Probe& p : probes) EXPECT_EQ(image.pixel(p.x, p.y), Rgb(p.color) | 0xFF000000) << p.what;

  EXPECT_FALSE(dynamic_cast<qt::FormWindow*>(form->Peer())->windowIcon().isNull()) << "the form's icon";

  auto* title = static_cast<TLabel*>(form->FindComponent(L"TitleLabel"));
  EXPECT_GT(title->Width(), 40) << "auto-size measured the text";
  // Counts only pure white pixels; the blended edges of the letters do not count, so the limit of
  // 20 is low.
  int white = 0;
  for (int y = title->Top(); y < title->Top() + title->Height(); ++y) {
    for (int x = title->Left(); x < title->Left() + title->Width(); ++x)
      white += image.pixel(x, y) == 0xFFFFFFFF;
  }
  EXPECT_GT(white, 20) << "white text drawn";

  // Native widgets cover their rectangles with something other than the back picture.
  for (const wchar_t* name : {L"NextBitBtn", L"ProgressBar", L"EnableCheckBox", L"LanguageComboBox"}) {
    const TRect r = static_cast<TControl*>(form->FindComponent(name))->FormRect();
    int differing = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
      for (int x = r.Left; x < r.Right; ++x) differing += image.pixel(x, y) != (Rgb(kBack) | 0xFF000000);
    }
    // More than half of the rectangle must differ, so a widget that draws just a thin outline
    // would not pass.
    EXPECT_GT(differing, r.Width() * r.Height() / 2) << base::WideToUtf8(name);
  }
}

TEST_F(QtFixture, ModelChangesRepaintAndNativeInputReachesTheModel) {
  auto* form = app.CreateForm<TDemoForm>(kDemoForm);
  form->Show();
  auto* circle = static_cast<TShape*>(form->FindComponent(L"CircleShape"));
  circle->Brush()->SetColor(clRed);
  // With the square hidden, its former place must show the background picture again.
  static_cast<TShape*>(form->FindComponent(L"SquareShape"))->Hide();
  QImage image = Render(*form);
  EXPECT_EQ(image.pixel(120, 120), Rgb(clRed) | 0xFF000000);
  EXPECT_EQ(image.pixel(180, 120), Rgb(kBack) | 0xFF000000);

  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  // sendEvent delivers before it returns, so the model can be checked on the next line and the
  // event may live on the stack. A release reports no button as still held, as Qt does for real
  // input.
  auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  // The logo is clicked through the form's window, which has to find the control under the point
  // itself.
  send(window, QEvent::MouseButtonPress, {45, 35});
  send(window, QEvent::MouseButtonRelease, {45, 35});
  EXPECT_EQ(form->logoClicks, 1);
  send(window, QEvent::MouseButtonPress, {300, 10});
  EXPECT_EQ(form->backDowns.size(), 1u);

  // The button is a native widget of its own: childAt finds it by the window's coordinates, and
  // the events then use the button's, hence 5, 5.
  QWidget* button = window->childAt(310, 270);
  ASSERT_NE(button, nullptr);
  send(button, QEvent::MouseButtonPress, {5, 5});
  send(button, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(form->nextClicks, 1);

  auto* check = static_cast<TCheckBox*>(form->FindComponent(L"EnableCheckBox"));
  QWidget* box = window->childAt(25, 205);
  ASSERT_NE(box, nullptr);
  send(box, QEvent::MouseButtonPress, {3, 3});
  send(box, QEvent::MouseButtonRelease, {3, 3});
  // The box starts checked. If both the widget and the model toggled it, it would end up checked
  // again.
  EXPECT_FALSE(check->Checked()) << "one toggle, by the model";

  // The track bar's thumb dragged natively moves it once, by the model:
  // 31 pixels along the 150-pixel bar from 0 to 20 are five steps.
  auto* track = static_cast<TTrackBar*>(form->FindComponent(L"VolumeTrackBar"));
  QWidget* slider = window->childAt(track->FormRect().Left + 1, track->FormRect().Top + 1);
  ASSERT_NE(slider, nullptr);
  // Read before the press, because the drag moves the thumb; the middle of this rectangle is where
  // it is grabbed.
  const TRect thumb = track->ThumbRect();
  const QPoint grab((thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2);
  send(slider, QEvent::MouseButtonPress, grab);
  send(slider, QEvent::MouseMove, grab + QPoint(31, 0));
  send(slider, QEvent::MouseButtonRelease, grab + QPoint(31, 0));
  EXPECT_EQ(track->Position(), 15);
  // A single move event jumps from 10 to 15, so there is one change and not one for each step.
  EXPECT_EQ(form->volumeChanges, 1);
  // Lets pending updates run before the widget's own value is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(static_cast<QSlider*>(slider)->value(), 15) << "the widget shows the model's place";
}

// A picture and a shape apart from it, moved a few pixels at a time over
// the background picture, are repainted only where they were and are; the
// window then shows what a whole new paint draws: no trail, no part left out.
TEST_F(QtFixture, MovedControlsLeaveTheWindowAsAWholePaintDrawsIt) {
  auto* form = app.CreateForm<TDemoForm>(kDemoForm);
  form->Show();
  QCoreApplication::processEvents();
  auto* logo = static_cast<TImage*>(form->FindComponent(L"LogoImage"));
  auto* square = static_cast<TShape*>(form->FindComponent(L"SquareShape"));
  for (int step = 0; step < 6; ++step) {
    for (TControl* control : std::initializer_list<TControl*>{logo, square})
      control->SetBounds(control->Left() + 3, control->Top() + 2, control->Width(), control->Height());
    // Paints each step by itself. Without this the six moves could merge into one repaint, and
    // trails from the steps between would go unseen.
    QCoreApplication::processEvents();
  }
  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  // Takes what the window already shows. Render() would not do, as the test is about what the
  // partial repaints have left there.
  const auto grab = [window] { return window->screen()->grabWindow(window->winId()).toImage(); };
  const QImage shown = grab();
  window->repaint();
  const QImage whole = grab();
  // Two null images compare equal, so a failed grab would otherwise pass the comparison below.
  ASSERT_FALSE(whole.isNull());
  EXPECT_TRUE(shown == whole) << "the window differs from a whole paint";
}

TEST_F(QtFixture, RegionShapedFramelessFormIsTransparentOutsideItsRegion) {
  auto* form = app.CreateForm<TForm>();
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 100, 100);
  form->SetColor(clRed);
  TRegion region;
  // A T shape: the full width down to y = 50, and below that only x from 25 up to 75. The points
  // 10, 75 and 90, 99 lie beside its stem, 50, 75 within it.
  region.rects = {{0, 0, 100, 50}, {25, 50, 75, 100}};
  region.bounds = {0, 0, 100, 100};
  form->SetRegion(region);
  form->Show();
  const QImage image = Render(*form);
  EXPECT_EQ(qAlpha(image.pixel(10, 75)), 0);
  EXPECT_EQ(qAlpha(image.pixel(90, 99)), 0);
  EXPECT_EQ(image.pixel(50, 75), Rgb(clRed) | 0xFF000000);
  EXPECT_EQ(image.pixel(10, 10), Rgb(clRed) | 0xFF000000);
  EXPECT_FALSE(dynamic_cast<qt::FormWindow*>(form->Peer())->mask().isEmpty());
}

TEST_F(QtFixture, ACaptionedWindowIsDrawnFramedAndTitledAroundItsClientArea) {
  auto* form = app.CreateForm<TForm>();
  form->SetBorderStyle(TFormBorderStyle::bsSingle);
  form->SetCaption(L"Setup Wizard");
  form->SetColor(clLime);
  form->SetBounds(50, 60, 200, 100);
  form->Show();
  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  for (const bool active : {true, false}) {
    const QImage image = window->RenderWindow(active);
    // 200 + 2 x 3 = 206 wide and 100 + 19 + 2 x 3 = 125 high.
    ASSERT_EQ(image.size(), QSize(206, 125)) << "3-pixel border, 19-pixel caption";
    const QColor start = image.pixelColor(3, 12);
    const QColor expected = qt::CaptionColor(active);
    EXPECT_LE(std::abs(start.red() - expected.red()) + std::abs(start.blue() - expected.blue()), 3)
        << "the caption bar's left end";
    // The client area starts at 3, 22: the border, then border plus caption (3 + 19). The probe is
    // its middle.
    EXPECT_EQ(image.pixel(3 + 100, 22 + 50), Rgb(clLime) | 0xFF000000) << "the client area below the caption";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << "the frame is opaque";
    int white = 0;
    // Covers caption rows inside the border, and starts at x = 20 to stay clear of the left end.
    for (int y = 3; y < 21; ++y) {
      for (int x = 20; x < 150; ++x) white += image.pixel(x, y) == 0xFFFFFFFF;
    }
    if (active) {
      EXPECT_GT(white, 30) << "the title in white";
    } else {
      EXPECT_EQ(white, 0) << "an inactive title is grey";
    }
  }
}

TEST_F(QtFixture, AFramelessOrShapedWindowIsDrawnAsItsClientAreaAndAnEmptyRegionAsNothing) {
  auto* form = app.CreateForm<TForm>();
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetColor(clRed);
  form->SetBounds(0, 0, 80, 60);
  form->Show();
  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  EXPECT_EQ(window->RenderWindow(true), window->Render());
  EXPECT_EQ(window->RenderWindow(true).pixel(40, 30), Rgb(clRed) | 0xFF000000);

  // A region without rectangles differs from having no region: the form still counts as visible,
  // yet nothing of it is drawn.
  form->SetRegion(TRegion{});
  EXPECT_TRUE(form->Visible());
  for (const QImage& image : {window->RenderWindow(true), window->Render()}) {
    ASSERT_EQ(image.size(), QSize(80, 60));
    int opaque = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) opaque += qAlpha(image.pixel(x, y)) != 0;
    }
    EXPECT_EQ(opaque, 0) << "nothing of a window with an empty region is drawn";
  }
  // An empty QRegion given to setMask would remove the mask and show the whole window, so the mask
  // must hold something even here.
  EXPECT_FALSE(window->mask().isEmpty()) << "Qt takes an empty mask for none";
}

}  // namespace
