// The application and its forms in the machine's session, in one process:
// window classes and titles, messages posted from a worker thread, and a
// broadcast that reaches the sender's own form at once.
#include "ui/session_link.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/clock.h"
#include "platform/last_error.h"
#include "tests/daemon/daemon_fixture.h"
#include "ui/application.h"
#include "ui/forms.h"

namespace {

using namespace ui;

class TWizardForm : public TForm {
 public:
  using TForm::TForm;
  const wchar_t* ClassName() const override { return L"TWizardForm"; }
  std::vector<std::pair<UINT, WPARAM>> received;
  std::vector<std::thread::id> threads;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg >= WM_USER) {
      received.push_back({message.Msg, message.WParam});
      threads.push_back(std::this_thread::get_id());
      message.Result = 72;
      return;
    }
    TForm::WndProc(message);
  }
};

class SessionLinkTest : public test::DaemonTest {
 protected:
  const platform::WindowInfo* Window(const std::wstring& className) {
    windows_ = platform::TopLevelWindows();
    for (const auto& window : windows_) {
      if (window.className == className && window.processId == static_cast<DWORD>(getpid())) return &window;
    }
    return nullptr;
  }
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) app_.HandleMessage(5);
  }
  base::ManualClock clock_;
  TApplication app_{clock_};
  std::vector<platform::WindowInfo> windows_;
};

TEST_F(SessionLinkTest, WindowsCarryTheClassesAndTitlesAndFollowTheForms) {
  app_.Initialize();
  ASSERT_NE(app_.Session(), nullptr);
  auto* form = app_.CreateForm<TWizardForm>();
  form->SetCaption(L"Setup (V1.0)");
  ASSERT_NE(Window(L"TApplication"), nullptr);
  app_.SetTitle(L"KVN Audio");
  EXPECT_EQ(Window(L"TApplication")->title, L"KVN Audio");
  ASSERT_NE(Window(L"TWizardForm"), nullptr);
  EXPECT_EQ(Window(L"TWizardForm")->window, form->Handle());
  EXPECT_EQ(Window(L"TWizardForm")->title, L"Setup (V1.0)");
  EXPECT_FALSE(Window(L"TWizardForm")->visible);
  form->Show();
  EXPECT_TRUE(Window(L"TWizardForm")->visible);
  form->SetWindowState(TWindowState::wsMinimized);
  EXPECT_TRUE(Window(L"TWizardForm")->minimized);
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_FALSE(Window(L"TWizardForm")->minimized) << "restored, as from the tray";
  EXPECT_TRUE(Window(L"TWizardForm")->visible);
  app_.RemoveComponent(form);
  EXPECT_EQ(Window(L"TWizardForm"), nullptr);
}

TEST_F(SessionLinkTest, TheSessionKeepsEachFormsOwnerAndWindowRectangle) {
  app_.Initialize();
  ASSERT_NE(app_.Session(), nullptr);
  auto* background = app_.CreateForm<TForm>();
  background->SetBorderStyle(TFormBorderStyle::bsNone);
  background->SetBounds(0, 0, 1920, 1080);
  auto* wizard = app_.CreateForm<TWizardForm>();
  wizard->SetBorderStyle(TFormBorderStyle::bsSingle);
  wizard->SetBounds(745, 463, 430, 153);
  // As the setup program does: the owner is shown after the window it owns.
  wizard->Show();
  background->Show();
  const platform::WindowInfo* shown = Window(L"TWizardForm");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->owner, background->Handle());
  EXPECT_EQ(std::vector<LONG>({shown->rect.left, shown->rect.top, shown->rect.right, shown->rect.bottom}),
            std::vector<LONG>({742, 441, 1178, 619}));
  const uint32_t wizardPlace = shown->zOrder;
  EXPECT_LT(wizardPlace, Window(L"TForm")->zOrder) << "the wizard is above its background";
  EXPECT_EQ(Window(L"TForm")->rect.right, 1920);

  wizard->SetLeft(10);
  EXPECT_EQ(Window(L"TWizardForm")->rect.left, 7) << "a move follows the form";
}

TEST_F(SessionLinkTest, WorkerPostsRunInTheFormsWindowProcedureOnTheGuiThread) {
  app_.Initialize();
  auto* form = app_.CreateForm<TWizardForm>();
  const HWND window = form->Handle();
  std::thread worker([window] {
    for (WPARAM percent : {10, 50, 100}) PostMessageW(window, WM_USER + 32, percent, 0);
    PostMessageW(window, WM_USER + 33, 0, 0);
  });
  PumpUntil([&] { return form->received.size() == 4; });
  worker.join();
  EXPECT_EQ(form->received,
            (std::vector<std::pair<UINT, WPARAM>>{
                {WM_USER + 32, 10}, {WM_USER + 32, 50}, {WM_USER + 32, 100}, {WM_USER + 33, 0}}));
  for (const auto& id : form->threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SessionLinkTest, OwnBroadcastReachesTheOwnFormBeforeReturningAndWmQuitEndsTheApplication) {
  app_.Initialize();
  auto* form = app_.CreateForm<TWizardForm>();
  form->Handle();
  const UINT resume = RegisterWindowMessageW(L"WM_APP_EXIT_RESUME");
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, resume, 5, 0, SMTO_NORMAL, 1000, &result);
  ASSERT_EQ(form->received.size(), 1u);
  EXPECT_EQ(form->received[0].first, resume);

  std::thread worker([window = form->Handle()] { PostMessageW(window, WM_QUIT, 0, 0); });
  worker.join();
  PumpUntil([&] { return app_.Terminated(); });
  EXPECT_TRUE(app_.Terminated());
}

}  // namespace
