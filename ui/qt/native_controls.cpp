#include "ui/qt/native_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/list_boxes.h"
#include "ui/qt/qt_convert.h"
#include "ui/std_controls.h"

namespace ui::qt {
namespace {

// Paints the graphic controls that sit inside a windowed container.
template <class Base>
class Container : public Base {
 public:
  Container(TWinControl& model, QWidget* parent, PictureCache& cache)
      : Base(parent), model_(model), cache_(cache) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    Base::paintEvent(event);
    QPainter painter(this);
    PaintGraphicChildren(painter, model_, event->region(), cache_);
  }

 private:
  TWinControl& model_;
  PictureCache& cache_;
};

class PlainWidget : public QWidget {
 public:
  using QWidget::QWidget;
};

// Refills a combo or list widget only when its texts differ from the model's.
template <class Box>
void SyncTexts(Box& box, const std::vector<std::wstring>& texts) {
  QStringList items;
  for (const std::wstring& text : texts) items << ToQString(text);
  bool same = box.count() == items.size();
  for (int i = 0; same && i < box.count(); ++i) {
    if constexpr (std::is_same_v<Box, QComboBox>)
      same = box.itemText(i) == items[i];
    else
      same = box.item(i)->text() == items[i];
  }
  if (same) return;
  box.clear();
  box.addItems(items);
}

}  // namespace

QWidget* CreateNativeWidget(TControl& control, QWidget* parent, PictureCache& cache) {
  QWidget* widget = nullptr;
  if (dynamic_cast<TBitBtn*>(&control)) {
    widget = new QPushButton(parent);
  } else if (dynamic_cast<TCheckBox*>(&control)) {
    widget = new QCheckBox(parent);
  } else if (dynamic_cast<TRadioButton*>(&control)) {
    auto* radio = new QRadioButton(parent);
    radio->setAutoExclusive(false);  // the model keeps the groups
    widget = radio;
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    auto* box = new QComboBox(parent);
    QObject::connect(box, &QComboBox::activated, box, [combo](int index) { combo->UserSelect(index); });
    widget = box;
  } else if (dynamic_cast<TProgressBar*>(&control)) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    widget = bar;
  } else if (auto* track = dynamic_cast<TTrackBar*>(&control)) {
    auto* slider = new QSlider(parent);
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [track](int value) { track->SetPosition(value); });
    widget = slider;
  } else if (auto* list = dynamic_cast<TListBox*>(&control)) {
    auto* box = new QListWidget(parent);
    QObject::connect(box, &QListWidget::currentRowChanged, box, [list](int row) { list->UserSelect(row); });
    widget = box;
  } else if (auto* group = dynamic_cast<TGroupBox*>(&control)) {
    widget = new Container<QGroupBox>(*group, parent, cache);
  } else if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    widget = new Container<PlainWidget>(*container, parent, cache);  // notebooks and their pages
  }
  if (widget) {
    // Check and radio boxes fill their rectangle with the button face, as on Windows.
    if (dynamic_cast<TCheckBox*>(&control) || dynamic_cast<TRadioButton*>(&control)) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, ToQColor(clBtnFace));
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
    }
    widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
    SyncNativeWidget(control, *widget);
    widget->setVisible(control.Visible());
  }
  return widget;
}

void SyncNativeWidget(TControl& control, QWidget& widget) {
  const QSignalBlocker blocker(&widget);
  widget.setEnabled(control.Enabled());
  if (auto* std = dynamic_cast<TStdControl*>(&control)) {
    widget.setFont(ToQFont(*std->Font()));
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) button->setText(ToQString(std->Caption()));
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) group->setTitle(ToQString(std->Caption()));
  }
  if (auto* button = dynamic_cast<TBitBtn*>(&control)) {
    static_cast<QPushButton&>(widget).setDefault(button->Default());
  } else if (auto* check = dynamic_cast<TCheckBox*>(&control)) {
    static_cast<QCheckBox&>(widget).setChecked(check->Checked());
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
    static_cast<QRadioButton&>(widget).setChecked(radio->Checked());
  } else if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    auto& box = static_cast<QComboBox&>(widget);
    SyncTexts(box, combo->Items());
    box.setCurrentIndex(combo->ItemIndex());
  } else if (auto* list = dynamic_cast<TListBox*>(&control)) {
    auto& box = static_cast<QListWidget&>(widget);
    box.setFont(ToQFont(*list->Font()));
    SyncTexts(box, list->Items());
    box.setCurrentRow(list->ItemIndex());
  } else if (auto* bar = dynamic_cast<TProgressBar*>(&control)) {
    auto& progress = static_cast<QProgressBar&>(widget);
    progress.setRange(bar->Min(), bar->Max());
    progress.setValue(bar->Position());
  } else if (auto* track = dynamic_cast<TTrackBar*>(&control)) {
    auto& slider = static_cast<QSlider&>(widget);
    slider.setOrientation(track->Orientation() == TTrackBarOrientation::trHorizontal ? Qt::Horizontal
                                                                                     : Qt::Vertical);
    slider.setRange(track->Min(), track->Max());
    slider.setPageStep(track->PageSize());
    slider.setValue(track->Position());
  }
}

bool ModelHandlesInput(const TControl& control) {
  return dynamic_cast<const TBitBtn*>(&control) || dynamic_cast<const TCheckBox*>(&control) ||
         dynamic_cast<const TRadioButton*>(&control) || dynamic_cast<const TTrackBar*>(&control);
}

}  // namespace ui::qt
