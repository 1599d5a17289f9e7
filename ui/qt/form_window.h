// The native window of a form: paints the graphic controls in component
// order over the form's colour, hosts the native widgets, turns Qt's mouse
// input into the form's mouse messages, and applies caption, border, shape,
// owner, place and window state from the model. An owned window is kept
// above its owner here too, since a display without a window manager
// (Xvfb) stacks windows only as they are shown and raised.
#pragma once

#include <QPointer>
#include <QWidget>
#include <unordered_map>

#include "ui/backend.h"
#include "ui/forms.h"
#include "ui/qt/control_painter.h"
#include "ui/qt/first_frame.h"

namespace ui::qt {

class FormWindow : public QWidget, public FormPeer {
 public:
  FormWindow(TForm& form, PictureCache& cache);
  ~FormWindow() override;
  TForm& Form() const { return form_; }

  void ControlChanged(TControl& control, TChange change) override;
  void StartDragMove() override;
  void BringToFront() override;
  bool RenderToPng(const std::string& hostPath) override;
  bool RenderWindowToPng(const std::string& hostPath, bool active) override;
  // The client area as the screen would show it: outside the region transparent.
  QImage Render();
  // The whole window rectangle: the frame, then the client area.
  QImage RenderWindow(bool active);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFormState();
  void ApplyOwner();
  void ApplyRegion();
  void AddNativeWidgets(TWinControl& container, QWidget* parent);
  QWidget* WidgetOf(TControl* control);
  void Forward(QMouseEvent* event, QPoint formPos, bool doubleClick);
  void RepaintControl(const TControl& control);

  TForm& form_;
  PictureCache& cache_;
  std::unordered_map<TControl*, QPointer<QWidget>> widgets_;
  std::unordered_map<QObject*, TControl*> controlsOfWidgets_;
  // The control repainted last and its place then.
  std::pair<const TControl*, QRect> lastRepainted_{nullptr, QRect()};
  bool applying_ = false;
  uint64_t iconSerial_ = 0;
  FirstFrameReport firstFrame_;
};

}  // namespace ui::qt
