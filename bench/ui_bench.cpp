// A full repaint of a skinned window the size of the panel (819 × 513) with
// 300 controls: 200 pictures, 80 labels, 20 shapes, offscreen. Goal: a
// median under 8 ms.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <vector>

#include "base/clock.h"
#include "ui/application.h"
#include "ui/graphic_controls.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_backend.h"

namespace {

std::vector<uint8_t> Png(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  // The one-pixel outline stays two pixels inside each edge: a 24 by 16 picture gets it on columns
  // 2 and 21 and rows 2 and 13.
  painter.drawRect(2, 2, width - 5, height - 5);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

void BM_PanelSizedFormFullRepaint(benchmark::State& state) {
  base::ManualClock clock;
  ui::TApplication app(clock);
  ui::qt::QtBackend backend(app, false);
  auto* form = app.CreateForm<ui::TForm>();
  form->SetBorderStyle(ui::TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 819, 513);
  // The first of the 200 pictures is as large as the form; the loop below adds the other 199.
  auto* back = new ui::TImage(form);
  back->SetParent(form);
  back->Picture()->LoadFromBytes(Png(819, 513, QColor(30, 40, 60)));
  back->SetAutoSize(true);
  for (int i = 0; i < 199; ++i) {
    auto* image = new ui::TImage(form);
    image->SetParent(form);
    image->SetTag(i);
    // Five widths and three heights vary the pictures: number 7 is 24 + 2 * 12 = 48 wide and 16 +
    // 1 * 10 = 26 high, with hue 49.
    image->Picture()->LoadFromBytes(
        Png(24 + i % 5 * 12, 16 + i % 3 * 10, QColor::fromHsv(i * 7 % 360, 200, 220)));
    image->SetAutoSize(true);
    image->SetTransparent(i % 4 == 0);
    // Columns are 40 pixels apart but pictures up to 72 wide, so neighbours overlap and the
    // repaint has to draw over itself.
    image->SetLeft(i % 20 * 40);
    image->SetTop(i / 20 * 48);
  }
  for (int i = 0; i < 80; ++i) {
    auto* label = new ui::TLabel(form);
    label->SetParent(form);
    label->SetTransparent(true);
    label->Font()->SetColor(ui::clWhite);
    label->SetCaption(L"Label " + std::to_wstring(i));
    // Ten columns and eight rows; the last row starts at 7 * 60 + 20 = 440, above the shapes at
    // 480.
    label->SetLeft(i % 10 * 80);
    label->SetTop(i / 10 * 60 + 20);
  }
  for (int i = 0; i < 20; ++i) {
    auto* shape = new ui::TShape(form);
    shape->SetParent(form);
    shape->SetShape(i % 2 ? ui::TShapeType::stCircle : ui::TShapeType::stRoundRect);
    shape->Brush()->SetColor(ui::RGB(static_cast<uint8_t>(i * 12), 200, 80));
    shape->SetBounds(i * 40, 480, 22, 17);
  }
  form->Show();
  auto* window = dynamic_cast<ui::qt::FormWindow*>(form->Peer());
  window->Render();  // decodes the pictures once, as the first paint does
  for (auto _ : state) {
    QImage image = window->Render();
    // constBits reads the image without the deep copy that bits can make, so no copying is added
    // to the timing.
    benchmark::DoNotOptimize(image.constBits());
  }
  // Comes to 300: 1 + 199 + 80 + 20.
  state.counters["controls"] = form->ControlCount();
}
// The repetitions yield the median that the goal is stated in.
BENCHMARK(BM_PanelSizedFormFullRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
