#include "ui/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/environment.h"
#include "ui/menus.h"
#include "ui/qt/control_painter.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/tray_icon.h"

namespace ui::qt {
namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns on every dialog that it passes no size hints
// to a window manager it does not have, and on every shaped window that it
// has no screen to cut; that says nothing about the program and stays out
// of its output.
void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support propagateSizeHints()") ||
      message == QLatin1String("This plugin does not support setting window masks"))
    return;
  qtHandler(type, context, message);
}

QApplication* EnsureQApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  if (!qtHandler) qtHandler = qInstallMessageHandler(DropPlatformNoise);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // The offscreen platform finds no fonts of its own.
  const char* dejavu = "/usr/share/fonts/truetype/dejavu";
  if (!std::getenv("QT_QPA_FONTDIR") && std::filesystem::is_directory(dejavu))
    setenv("QT_QPA_FONTDIR", dejavu, 1);
  static int argc = 1;
  static char name[] = "kv";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

QIcon IconOf(const TPicture& picture) {
  QPixmap pixmap;
  pixmap.loadFromData(picture.Data().data(), static_cast<uint>(picture.Data().size()));
  return QIcon(pixmap);
}

// The mirror of a tray icon on a desktop with a tray of its own; its clicks
// count as clicks on the icon in the machine's notification area.
class QtTray : public TrayPeer {
 public:
  explicit QtTray(TTrayIcon& model) : model_(model) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::DoubleClick) model_.DoubleClicked();
                       if (reason == QSystemTrayIcon::Context) {
                         const QPoint at = QCursor::pos();
                         model_.RightButtonReleased({at.x(), at.y()});
                       }
                     });
    Update();
  }
  void Update() override {
    icon_.setToolTip(ToQString(model_.Hint()));
    if (const TPicture& shown = model_.ShownIcon(); !shown.Empty()) icon_.setIcon(IconOf(shown));
    icon_.setVisible(model_.Visible() && Available());
  }
  bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

 private:
  TTrayIcon& model_;
  QSystemTrayIcon icon_;
};

void FillMenu(QMenu& menu, TMenuItem& items) {
  for (int i = 0; i < items.Count(); ++i) {
    TMenuItem* item = items.Items(i);
    if (!item->Visible()) continue;
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(ToQString(item->Caption()));
      FillMenu(*sub, *item);
      continue;
    }
    QAction* action = menu.addAction(ToQString(item->Caption()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked() || item->RadioItem() || item->AutoCheck());
    action->setChecked(item->Checked());
    QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
  }
}

}  // namespace

struct QtBackend::State {
  ~State() {
    if (fontWarmUp.joinable()) fontWarmUp.join();
  }

  QApplication* qapp;
  PictureCache cache;
  QTimer wakeTimer;
  std::unique_ptr<QSocketNotifier> watch;
  std::unique_ptr<QtDialogs> dialogs;
  // Fills the font database (fontconfig reads its configuration and caches,
  // a few milliseconds) while the program builds its forms; the first text
  // measured then need not wait for all of it.
  std::thread fontWarmUp;
};

QtBackend::QtBackend(TApplication& app, bool realDialogs) : app_(app), state_(std::make_unique<State>()) {
  state_->qapp = EnsureQApplication();
  state_->fontWarmUp = std::thread([] { QFontDatabase::families(); });
  state_->wakeTimer.setSingleShot(true);
  QApplication::setQuitOnLastWindowClosed(false);
  app_.SetBackend(this);
  if (realDialogs) {
    state_->dialogs = std::make_unique<QtDialogs>();
    app_.SetDialogs(state_->dialogs.get());
  }
}

QtBackend::~QtBackend() {
  if (state_->dialogs) app_.SetDialogs(nullptr);
  if (app_.GetBackend() == this) app_.SetBackend(nullptr);
}

std::unique_ptr<FormPeer> QtBackend::CreatePeer(TForm& form) {
  return std::make_unique<FormWindow>(form, state_->cache);
}

std::unique_ptr<TrayPeer> QtBackend::CreateTrayPeer(TTrayIcon& icon) {
  return std::make_unique<QtTray>(icon);
}

void QtBackend::WaitForEvents(uint64_t maxMilliseconds) {
  if (maxMilliseconds == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  if (maxMilliseconds == kNoTimeLimit) {
    state_->wakeTimer.stop();
  } else {
    state_->wakeTimer.start(static_cast<int>(std::min<uint64_t>(maxMilliseconds, INT_MAX)));
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtBackend::WatchDescriptor(int descriptor, std::function<void()> ready) {
  state_->watch.reset();
  if (descriptor < 0) return;
  state_->watch = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(state_->watch.get(), &QSocketNotifier::activated, state_->watch.get(),
                   [ready = std::move(ready)] { ready(); });
}

void QtBackend::Wake() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(state_->qapp->thread())) {
    dispatcher->wakeUp();
  }
}

TPoint QtBackend::TextExtent(const TFont& font, const std::wstring& text, int wrapWidth) {
  const QFontMetrics metrics(ToQFont(font));
  int flags = Qt::TextShowMnemonic;
  if (wrapWidth > 0) flags |= Qt::TextWordWrap;
  const QRect box =
      metrics.boundingRect(QRect(0, 0, wrapWidth > 0 ? wrapWidth : 100000, 100000), flags, ToQString(text));
  return {box.width(), std::max(box.height(), metrics.height())};
}

void QtBackend::Popup(TPopupMenu& menu, TPoint screen) {
  QMenu qmenu;
  FillMenu(qmenu, *menu.Items());
  bool open = true;
  QObject::connect(&qmenu, &QMenu::aboutToHide, &qmenu, [&open] { open = false; });
  qmenu.popup(QPoint(screen.X, screen.Y));
  // A modal loop of our own keeps timers and posted work running meanwhile.
  while (open && qmenu.isVisible() && !app_.Terminated()) app_.HandleMessage();
}

// The machine's display is the screen the program sees; Qt's own screen (the
// host's, or the offscreen platform's) only stands in without a machine.
TPoint QtBackend::ScreenSize() {
  if (const int width = GetSystemMetrics(SM_CXSCREEN); width > 0)
    return {width, GetSystemMetrics(SM_CYSCREEN)};
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {1024, 768};
  return {screen->size().width(), screen->size().height()};
}

}  // namespace ui::qt
