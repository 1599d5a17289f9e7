#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <filesystem>

#include "base/clock.h"
#include "base/text.h"
#include "tests/ui/forms/demo_form.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/graphic_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"
#include "ui/std_controls.h"

namespace {

using namespace ui;

using uitest::TDemoForm;

struct QtFixture : ::testing::Test {
  base::ManualClock clock;
  TApplication app{clock};
  qt::QtBackend backend{app, false};

  static QImage Render(TForm& form) { return dynamic_cast<qt::FormWindow*>(form.Peer())->Render(); }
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
  for (const Probe& p : probes) EXPECT_EQ(image.pixel(p.x, p.y), Rgb(p.color) | 0xFF000000) << p.what;

  EXPECT_FALSE(dynamic_cast<qt::FormWindow*>(form->Peer())->windowIcon().isNull()) << "the form's icon";

  auto* title = static_cast<TLabel*>(form->FindComponent(L"TitleLabel"));
  EXPECT_GT(title->Width(), 40) << "auto-size measured the text";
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
    EXPECT_GT(differing, r.Width() * r.Height() / 2) << base::WideToUtf8(name);
  }
}

TEST_F(QtFixture, ModelChangesRepaintAndNativeInputReachesTheModel) {
  auto* form = app.CreateForm<TDemoForm>(kDemoForm);
  form->Show();
  auto* circle = static_cast<TShape*>(form->FindComponent(L"CircleShape"));
  circle->Brush()->SetColor(clRed);
  static_cast<TShape*>(form->FindComponent(L"SquareShape"))->Hide();
  QImage image = Render(*form);
  EXPECT_EQ(image.pixel(120, 120), Rgb(clRed) | 0xFF000000);
  EXPECT_EQ(image.pixel(180, 120), Rgb(kBack) | 0xFF000000);

  auto* window = dynamic_cast<qt::FormWindow*>(form->Peer());
  auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  send(window, QEvent::MouseButtonPress, {45, 35});
  send(window, QEvent::MouseButtonRelease, {45, 35});
  EXPECT_EQ(form->logoClicks, 1);
  send(window, QEvent::MouseButtonPress, {300, 10});
  EXPECT_EQ(form->backDowns.size(), 1u);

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
  EXPECT_FALSE(check->Checked()) << "one toggle, by the model";
}

TEST_F(QtFixture, RegionShapedFramelessFormIsTransparentOutsideItsRegion) {
  auto* form = app.CreateForm<TForm>();
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 100, 100);
  form->SetColor(clRed);
  TRegion region;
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

}  // namespace
