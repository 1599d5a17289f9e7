/*
 * Keeps a native Qt window in step with a form of the model, in both directions. Changes in the
 * model arrive through ControlChanged, which reapplies the form's state, repaints a graphic
 * control or updates the native widget of a windowed one. Mouse input, on the window itself or
 * caught by an event filter on its native widgets, goes through Forward to the form as window
 * messages in form coordinates. Two maps, from control to widget and back, tie the sides together
 * and must be changed together. The Render functions draw the same content into images.
 */
#include "ui/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui/application.h"
#include "ui/qt/native_controls.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/window_frame.h"

namespace ui::qt {
namespace {

// buttons() holds the state after the event: a press includes the button just pressed, a release
// no longer includes the one let go.
TShiftState ShiftOf(const QMouseEvent* event) {
  TShiftState shift = 0;
  if (event->buttons() & Qt::LeftButton) shift |= ssLeft;
  if (event->buttons() & Qt::RightButton) shift |= ssRight;
  if (event->buttons() & Qt::MiddleButton) shift |= ssMiddle;
  if (event->modifiers() & Qt::ShiftModifier) shift |= ssShift;
  if (event->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
  if (event->modifiers() & Qt::AltModifier) shift |= ssAlt;
  return shift;
}

UINT MessageOf(const QMouseEvent* event, bool doubleClick) {
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  // Moves are answered first because button() is NoButton for them, which the default branch below
  // would report as a left button release.
  if (event->type() == QEvent::MouseMove) return WM_MOUSEMOVE;
  switch (event->button()) {
    case Qt::RightButton:
      return press ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case Qt::MiddleButton:
      return press ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default:
      return press ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
  }
}

QRegion RegionOf(const TRegion& region) {
  QRegion result;
  for (const TRect& r : region.rects) result += QRect(r.Left, r.Top, r.Width(), r.Height());
  return result;
}

// A region without rectangles hides the whole window, whereas no region at all leaves it unshaped,
// so the two must be told apart.
bool EmptyRegion(const TForm& form) { return form.Region() && form.Region()->rects.empty(); }

// A window region lies in window coordinates, frame included, as
// SetWindowRgn's does; the client area sees it moved by the frame.
QRegion ClientRegion(const TForm& form) {
  // The form must have a region, as it is dereferenced here. With a border of 4 and a caption of
  // 20, a rectangle at (10, 30) in the window lies at (6, 6) in the client area.
  const TForm::TFrameSize frame = form.FrameSize();
  return RegionOf(*form.Region()).translated(-frame.border, -(frame.border + frame.caption));
}

// Raises the shown windows `window` owns (forms in creation order, then
// dialogs, which are modal and so belong on top), and theirs in turn.
void RaiseOwnedWindows(QWidget* window, int depth = 0) {
  // The depth limit ends the recursion should windows own each other in a circle.
  if (!window->windowHandle() || depth > 32) return;
  const std::vector<TForm*>& forms = Application().Forms();
  std::vector<std::pair<size_t, QWidget*>> owned;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QWindow* handle = widget->windowHandle();
    if (!widget->isVisible() || !handle || handle->transientParent() != window->windowHandle()) continue;
    const auto* form = dynamic_cast<FormWindow*>(widget);
    // A window that is not a form gets the index past the last form: with three forms, 3. That
    // sorts it behind them, so it is raised later and ends up higher.
    const auto place = form ? std::find(forms.begin(), forms.end(), &form->Form()) : forms.end();
    owned.emplace_back(static_cast<size_t>(place - forms.begin()), widget);
  }
  std::stable_sort(owned.begin(), owned.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [place, widget] : owned) {
    // The window goes up before those it owns, which must end above it.
    widget->raise();
    RaiseOwnedWindows(widget, depth + 1);
  }
}

bool HasStackingOrder() { return QGuiApplication::platformName() != "offscreen"; }

}  // namespace

FormWindow::FormWindow(TForm& form, PictureCache& cache) : form_(form), cache_(cache) {
  // Without tracking, Qt reports moves only while a button is down, and the form would miss plain
  // hovering.
  setMouseTracking(true);
  // Qt no longer clears the background before a paint, so paintEvent has to cover the dirty pixels
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The widgets are made before the state is applied, because that may show the window, and
  // showing it shows the children it has by then.
  AddNativeWidgets(form_, this);
  ApplyFormState();
}

// The native widgets are children of this window and are destroyed after this body, when the maps
// are gone, so their filter comes off here. The QPointer is null for a widget that was deleted
// earlier.
FormWindow::~FormWindow() {
  for (auto& [control, widget] : widgets_) {
    if (widget) widget->removeEventFilter(this);
  }
}

void FormWindow::AddNativeWidgets(TWinControl& container, QWidget* parent) {
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* control = container.Controls(i);
    // Graphic controls get no widget; they are painted by whatever hosts them.
    if (!control->IsWindowed()) continue;
    QWidget* widget = CreateNativeWidget(*control, parent, cache_);
    // Without a widget there is no parent for the controls inside, so that whole branch is
    // skipped.
    if (!widget) continue;
    widgets_[control] = widget;
    controlsOfWidgets_[widget] = control;
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    if (auto* inner = dynamic_cast<TWinControl*>(control)) AddNativeWidgets(*inner, widget);
  }
}

// Gives null for a control that has no widget or whose widget has been deleted; the form itself
// stands for this window.
QWidget* FormWindow::WidgetOf(TControl* control) {
  if (control == &form_) return this;
  const auto it = widgets_.find(control);
  return it == widgets_.end() ? nullptr : it->second.data();
}

void FormWindow::ApplyFormState() {
  // The move() below triggers moveEvent, which would write the position back into the model while
  // it is being read.
  applying_ = true;
  Qt::WindowFlags flags = Qt::Window;
  switch (form_.BorderStyle()) {
    case TFormBorderStyle::bsNone:
      flags |= Qt::FramelessWindowHint;
      break;
    case TFormBorderStyle::bsDialog:
      flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      break;
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
      flags = Qt::Tool;
      break;
    default:
      break;
  }
  // Changing the flags hides the window, so it is done only on a difference and before visibility
  // is applied. Since wasVisible is read later, a window hidden this way counts as newly shown.
  if (windowFlags() != flags) setWindowFlags(flags);
  setWindowTitle(ToQString(form_.Caption()));
  // The form's own icon, else the application's.
  const TPicture& icon = form_.Icon()->Empty() ? *Application().Icon() : *form_.Icon();
  // This method runs at each change of the form, so the icon is decoded again only when its serial
  // differs.
  if (icon.Serial() != iconSerial_) {
    iconSerial_ = icon.Serial();
    QPixmap pixmap;
    pixmap.loadFromData(icon.Data().data(), static_cast<uint>(icon.Data().size()));
    setWindowIcon(QIcon(pixmap));
  }
  const bool fixed = form_.BorderStyle() != TFormBorderStyle::bsSizeable &&
                     form_.BorderStyle() != TFormBorderStyle::bsSizeToolWin;
  if (fixed) {
    setFixedSize(form_.Width(), form_.Height());
  } else {
    // An earlier setFixedSize may have left limits that would clamp the resize, so they are lifted
    // first.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(form_.Width(), form_.Height());
  }
  move(form_.Left(), form_.Top());
  ApplyRegion();
  ApplyOwner();
  const bool wasVisible = isVisible();
  if (form_.Visible() && form_.WindowState() == TWindowState::wsMinimized) {
    showMinimized();
  } else if (form_.Visible()) {
    // show() alone would keep the minimized state.
    if (isMinimized()) showNormal();
    show();
  } else {
    hide();
  }
  // A window just shown lies on top of everything, the windows it owns included.
  if (!wasVisible && isVisible() && HasStackingOrder()) RaiseOwnedWindows(this);
  applying_ = false;
  update();
}

void FormWindow::ApplyRegion() {
  if (EmptyRegion(form_)) {
    // Qt takes an empty mask for none; a mask wholly outside the window
    // leaves nothing of it to draw or to click, as an empty region does.
    setMask(QRegion(-1, -1, 1, 1));
  } else if (form_.Region()) {
    setMask(ClientRegion(form_));
  } else {
    clearMask();
  }
}

void FormWindow::ApplyOwner() {
  TForm* owner = form_.OwnerForm();
  auto* ownerWindow = owner ? dynamic_cast<FormWindow*>(owner->Peer()) : nullptr;
  // With no owner window and no native handle there is nothing to set. With a handle the code goes
  // on, so that an owner set earlier is cleared.
  if (!ownerWindow && !windowHandle()) return;
  // The window manager keeps a transient window above its parent.
  winId();
  // winId() makes Qt create the native window; until then windowHandle() is null and there is
  // nothing to link on either side.
  if (ownerWindow) ownerWindow->winId();
  windowHandle()->setTransientParent(ownerWindow ? ownerWindow->windowHandle() : nullptr);
}

// A control that moves is repainted first where it was, then where it is:
// the second repaint takes the rectangle around both places, so the window
// gets one whole rectangle to paint rather than the slivers of an L.
void FormWindow::RepaintControl(const TControl& control) {
  const TRect r = control.FormRect();
  QRect place(r.Left, r.Top, r.Width(), r.Height());
  // A 20 by 20 control moved from (0, 0) to (5, 0) gives one update of 25 by 20 at (0, 0). Only
  // the last control is remembered, so another one repainted in between leaves two separate
  // updates.
  const QRect both = lastRepainted_.first == &control ? place | lastRepainted_.second : place;
  lastRepainted_ = {&control, place};
  update(both);
  // Graphic controls inside a native container are painted by that container.
  for (TWinControl* p = control.Parent(); p && p != &form_; p = p->Parent()) {
    if (QWidget* widget = WidgetOf(p)) {
      widget->update(control.Left(), control.Top(), control.Width(), control.Height());
      break;
    }
  }
}

void FormWindow::ControlChanged(TControl& control, TChange change) {
  if (&control == &form_) {
    ApplyFormState();
    return;
  }
  if (change == TChange::Removed) {
    RepaintControl(control);
    // The control may be freed after this and a new one get its address, which would then be taken
    // for the same control.
    lastRepainted_ = {};
    const auto it = widgets_.find(&control);
    if (it != widgets_.end()) {
      // The reverse entry goes first, while the widget pointer that is its key is still at hand.
      controlsOfWidgets_.erase(it->second.data());
      delete it->second.data();
      widgets_.erase(it);
    }
    return;
  }
  if (!control.IsWindowed()) {
    RepaintControl(control);
    return;
  }
  QWidget* widget = WidgetOf(&control);
  if (!widget) {
    // Windowed controls that joined the form after the window was made.
    QWidget* parent = control.Parent() ? WidgetOf(control.Parent()) : nullptr;
    if (!parent) return;
    widget = CreateNativeWidget(control, parent, cache_);
    if (!widget) return;
    widgets_[&control] = widget;
    controlsOfWidgets_[widget] = &control;
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
  }
  // The place is relative to the parent, as Qt expects for a child widget.
  widget->setGeometry(control.Left(), control.Top(), control.Width(), control.Height());
  // A child added to a window already on screen stays hidden until it is shown explicitly.
  widget->setVisible(control.Visible());
  SyncNativeWidget(control, *widget);
}

void FormWindow::StartDragMove() {
  // The window system carries out the drag; the new positions come back through moveEvent.
  if (QWindow* window = windowHandle()) window->startSystemMove();
}

void FormWindow::BringToFront() {
  // The offscreen platform has no stacking order to change.
  if (!isVisible() || !HasStackingOrder()) return;
  raise();
  // raise() has just put this window above those it owns, so they are raised again.
  RaiseOwnedWindows(this);
  activateWindow();
}

QImage FormWindow::Render() {
  QImage image(form_.Width(), form_.Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (EmptyRegion(form_)) return image;
  QPainter painter(&image);
  if (form_.Region()) painter.setClipRegion(ClientRegion(form_));
  // render() runs paintEvent and paints the child widgets, so the image comes from the same
  // drawing code as the screen.
  render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  painter.end();
  return image;
}

QImage FormWindow::RenderWindow(bool active) {
  const TRect outer = form_.WindowRect();
  QImage image(outer.Width(), outer.Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const TForm::TFrameSize frame = form_.FrameSize();
  QPainter painter(&image);
  // A shaped window shows its frame too inside the shape only.
  if (form_.Region()) painter.setClipRegion(RegionOf(*form_.Region()));
  PaintWindowFrame(painter, image.rect(), frame, form_.BorderStyle(), ToQString(form_.Caption()),
                   windowIcon(), active);
  // The client area starts below the caption and inside the border, the reverse of the shift in
  // ClientRegion: (4, 24) for a border of 4 and a caption of 20.
  painter.drawImage(frame.border, frame.border + frame.caption, Render());
  painter.end();
  return image;
}

bool FormWindow::RenderToPng(const std::string& hostPath) {
  return Render().save(QString::fromStdString(hostPath), "PNG");
}

bool FormWindow::RenderWindowToPng(const std::string& hostPath, bool active) {
  return RenderWindow(active).save(QString::fromStdString(hostPath), "PNG");
}

void FormWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintGraphicChildren(painter, form_, event->region(), cache_, ToQColor(form_.Color()));
  firstFrame_.Painted(form_.Name());
}

void FormWindow::Forward(QMouseEvent* event, QPoint formPos, bool doubleClick) {
  form_.MouseInput(MessageOf(event, doubleClick), {formPos.x(), formPos.y()}, ShiftOf(event));
}

void FormWindow::mousePressEvent(QMouseEvent* event) { Forward(event, event->position().toPoint(), false); }

void FormWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  Forward(event, event->position().toPoint(), true);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) { Forward(event, event->position().toPoint(), false); }

void FormWindow::mouseReleaseEvent(QMouseEvent* event) { Forward(event, event->position().toPoint(), false); }

// An accepted close would let Qt hide the window without the model knowing.
void FormWindow::closeEvent(QCloseEvent* event) {
  // The model decides: it hides the window or ends the application.
  event->ignore();
  form_.Perform(WM_CLOSE, 0, 0);
}

// Moves made by ApplyFormState or while the window is hidden are not passed on. The size comes
// from the model, so a move cannot change it.
void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moved by the user (a drag of the borderless window): the model follows.
  if (!applying_ && isVisible()) form_.SetBounds(pos().x(), pos().y(), form_.Width(), form_.Height());
}

// Sees the events of the native widgets before they do. The form gets the mouse message in either
// case; returning true then keeps the event from the widget.
bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  const auto it = controlsOfWidgets_.find(watched);
  if (it == controlsOfWidgets_.end()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The position is relative to the widget, which may sit inside several others; mapTo converts it
  // through all of them.
  const QPoint formPos = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
  Forward(mouse, formPos, type == QEvent::MouseButtonDblClick);
  return ModelHandlesInput(*it->second);
}

}  // namespace ui::qt
