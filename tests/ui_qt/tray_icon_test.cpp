// The tray icon in the machine's notification area, in one process: what
// the area shows of it, the clicks that come back through the application
// window, and hiding to the tray where there is a tray (and minimising
// where there is none).
#include "ui/tray_icon.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/clock.h"
#include "platform/shell.h"
#include "tests/daemon/daemon_fixture.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/qt/qt_backend.h"
#include "ui/session_link.h"

namespace {

using namespace ui;
using platform::NotifyIconClick;

class TrayIconTest : public test::DaemonTest {
 protected:
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) app_.HandleMessage(5);
  }
  // The icons of this process's windows.
  static std::vector<platform::NotifyIconInfo> OurIcons() {
    std::vector<platform::NotifyIconInfo> ours;
    for (auto& icon : platform::NotificationAreaIcons()) {
      if (icon.processId == static_cast<DWORD>(getpid())) ours.push_back(std::move(icon));
    }
    return ours;
  }
  // The session's view of the form's window.
  static platform::WindowInfo WindowOf(TForm& form) {
    for (const auto& window : platform::TopLevelWindows()) {
      if (window.window == form.Handle()) return window;
    }
    ADD_FAILURE() << "the form has no window in the session";
    return {};
  }

  base::ManualClock clock_;
  TApplication app_{clock_};
};

TEST_F(TrayIconTest, TheAreaShowsTheIconWithItsHintUntilItIsDestroyed) {
  app_.Initialize();
  auto* form = app_.CreateForm<TForm>();
  auto* tray = new TTrayIcon(form);
  tray->SetHint(L"KV Audio");
  auto icons = OurIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, app_.Session()->ApplicationWindow());
  EXPECT_EQ(icons[0].window, tray->NotifyWindow());
  EXPECT_EQ(icons[0].id, tray->NotifyId());
  EXPECT_EQ(icons[0].tip, L"KV Audio");
  EXPECT_FALSE(icons[0].hidden);
  EXPECT_NE(icons[0].callbackMessage, 0u);

  tray->SetVisible(false);
  tray->SetHint(std::wstring(200, L'x'));
  icons = OurIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_TRUE(icons[0].hidden);
  EXPECT_EQ(icons[0].tip, std::wstring(127, L'x')) << "a hint is cut to what the area holds";

  auto* second = new TTrayIcon(form);
  EXPECT_EQ(OurIcons().size(), 2u);
  EXPECT_NE(second->NotifyId(), tray->NotifyId());
  form->RemoveComponent(tray);
  icons = OurIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].id, second->NotifyId());
}

TEST_F(TrayIconTest, HiddenToTheTrayTheFormsComeBackOnADoubleClickAndTheMenuOnTheRightButton) {
  app_.Initialize();
  auto* main = app_.CreateForm<TForm>();
  auto* about = app_.CreateForm<TForm>();
  auto* tray = new TTrayIcon(main);
  auto* menu = new TPopupMenu(main);
  tray->SetPopupMenu(menu);
  int popups = 0;
  int restores = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  tray->OnRestore = [&](TObject*) { ++restores; };
  main->Show();
  about->Show();

  tray->HideApplication();
  for (TForm* form : {main, about}) {
    const platform::WindowInfo window = WindowOf(*form);
    EXPECT_FALSE(window.visible) << "hidden, not minimised";
    EXPECT_FALSE(window.minimized);
  }
  EXPECT_TRUE(tray->ApplicationHidden());

  // A click of the left button is no double click.
  ASSERT_TRUE(platform::ClickNotifyIcon(tray->NotifyWindow(), tray->NotifyId(), NotifyIconClick::Click));
  ASSERT_TRUE(platform::ClickNotifyIcon(tray->NotifyWindow(), tray->NotifyId(), NotifyIconClick::RightClick));
  PumpUntil([&] { return popups > 0; });
  EXPECT_EQ(popups, 1);
  EXPECT_FALSE(main->Visible());

  ASSERT_TRUE(
      platform::ClickNotifyIcon(tray->NotifyWindow(), tray->NotifyId(), NotifyIconClick::DoubleClick));
  PumpUntil([&] { return restores > 0; });
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(WindowOf(*main).visible);
  EXPECT_FALSE(about->Visible()) << "only the main form comes back";
  EXPECT_FALSE(tray->ApplicationHidden());
}

TEST_F(TrayIconTest, WithNoTrayAtAllHidingMinimisesSoTheProgramStaysReachable) {
  // Offscreen, the desktop has no tray; the machine's area is there once the
  // application is in the session.
  qt::QtBackend backend(app_, false);
  auto* form = app_.CreateForm<TForm>();
  form->Show();
  struct Case {
    bool inSession;
    bool visible;
    TWindowState state;
  };
  for (const Case& c :
       {Case{false, true, TWindowState::wsMinimized}, Case{true, false, TWindowState::wsNormal}}) {
    if (c.inSession) app_.Initialize();
    auto* tray = new TTrayIcon(form);
    EXPECT_EQ(tray->TrayAvailable(), c.inSession);
    tray->HideApplication();
    EXPECT_EQ(form->Visible(), c.visible) << "in the session: " << c.inSession;
    EXPECT_EQ(form->WindowState(), c.state) << "in the session: " << c.inSession;
    tray->ShowApplication();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    form->RemoveComponent(tray);
  }
}

TEST_F(TrayIconTest, MinimisingTheApplicationGoesToTheTrayOnlyWhereTheIconSaysSo) {
  qt::QtBackend backend(app_, false);  // offscreen: no desktop tray
  auto* form = app_.CreateForm<TForm>();
  struct Case {
    bool inSession;  // the machine's notification area is there
    bool minimizeToTray;
    bool visible;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
    if (c.inSession && !app_.Session()) app_.Initialize();
    {
      TTrayIcon tray(nullptr);
      tray.SetMinimizeToTray(c.minimizeToTray);
      form->Show();
      app_.Minimize();
      EXPECT_EQ(form->Visible(), c.visible)
          << "in the session: " << c.inSession << ", to the tray: " << c.minimizeToTray;
      EXPECT_EQ(tray.ApplicationHidden(), !c.visible);
      EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
      tray.ShowApplication();
    }
    // With the icon gone, a minimise only minimises.
    app_.Minimize();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
    app_.Restore();
  }
}

}  // namespace
