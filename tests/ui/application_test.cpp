#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/std_controls.h"
#include "ui/sysutils.h"
#include "ui/timer.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

struct AppTest : uitest::AppFixture, ::testing::Test {};

DialogAnswer Reply(int result) {
  DialogAnswer answer;
  answer.result = result;
  return answer;
}

TEST_F(AppTest, TimerFiresOncePerDueCheckUnderTheManualClock) {
  auto* timer = new TTimer(&app);
  timer->SetInterval(20);
  int fired = 0;
  timer->OnTimer = [&](TObject*) { ++fired; };
  app.ProcessMessages();
  clock.Advance(19);
  app.ProcessMessages();
  EXPECT_EQ(fired, 0);
  clock.Advance(1);
  app.ProcessMessages();
  EXPECT_EQ(fired, 1);
  clock.Advance(100);  // late: one WM_TIMER, not five
  app.ProcessMessages();
  app.ProcessMessages();
  EXPECT_EQ(fired, 2);
  timer->SetEnabled(false);
  clock.Advance(100);
  app.ProcessMessages();
  timer->SetEnabled(true);  // a fresh interval from now
  clock.Advance(19);
  app.ProcessMessages();
  EXPECT_EQ(fired, 2);
  clock.Advance(1);
  app.ProcessMessages();
  EXPECT_EQ(fired, 3);
}

TEST_F(AppTest, TimerDestroyedByAnotherTimersHandlerDoesNotFire) {
  auto* first = new TTimer(&app);
  auto* second = new TTimer(&app);
  int secondFired = 0;
  first->OnTimer = [&](TObject*) { app.RemoveComponent(second); };
  second->OnTimer = [&](TObject*) { ++secondFired; };
  clock.Advance(1000);
  app.ProcessMessages();
  EXPECT_EQ(secondFired, 0);
}

TEST(AppScaledClockTest, TimersKeepMachineTimeOnAFastMachine) {
  base::ScaledClock clock(0.01);  // 100 ms of real time are 10 s of machine time
  TApplication app(clock);
  auto* timer = new TTimer(&app);
  timer->SetInterval(100);
  int fired = 0;
  timer->OnTimer = [&](TObject*) { ++fired; };
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() < end) app.HandleMessage();
  EXPECT_GT(fired, 30) << "about 100 intervals of 100 machine ms";
  EXPECT_LE(fired, 101);
}

TEST_F(AppTest, PostedWorkRunsOnTheGuiThreadAndSendWaitsForIt) {
  std::thread::id ranOn;
  std::atomic<bool> sent{false};
  std::thread worker([&] {
    app.Post([&] { ranOn = std::this_thread::get_id(); });
    int value = 0;
    EXPECT_TRUE(app.Send([&] { value = 42; }));
    EXPECT_EQ(value, 42);
    sent = true;
  });
  while (!sent) app.HandleMessage(10);
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// With no timer and no limit nothing but work ends the wait.
TEST_F(AppTest, AWaitWithoutLimitEndsWhenAnotherThreadPostsWork) {
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app.Post([&] { ran = true; });
  });
  app.HandleMessage();
  worker.join();
  EXPECT_TRUE(ran);
}

// A worker's message box is a posted task with a modal loop; work posted
// right behind it (an automation request asking for the open dialog) must
// run inside that loop, not after it.
TEST_F(AppTest, WorkPostedBehindAModalTaskRunsInsideItsLoop) {
  std::atomic<bool> answered{false};
  bool ranInside = false;
  app.Post([&] {
    for (int round = 0; round < 100 && !answered; ++round) app.HandleMessage(1);
    ranInside = answered;
  });
  app.Post([&] { answered = true; });
  app.HandleMessage(10);
  EXPECT_TRUE(ranInside);
}

TEST(AppLifetimeTest, SendFailsInsteadOfHangingWhenTheApplicationEnds) {
  base::ManualClock clock;
  auto app = std::make_unique<TApplication>(clock);
  std::atomic<int> result{-1};
  std::thread worker([&] { result = app->Send([] {}) ? 1 : 0; });
  while (result == -1) {
    if (app) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      app.reset();
    }
  }
  worker.join();
  EXPECT_EQ(result, 0);
}

TEST_F(AppTest, MessageBoxFromAWorkerBlocksItUntilAnswered) {
  std::atomic<int> answer{0};
  std::thread worker(
      [&] { answer = MessageBoxW(nullptr, L"Install failed", L"Setup", MB_YESNO | MB_ICONERROR); });
  std::atomic<bool> checkedBlocked{false};
  std::thread user([&] {
    while (!app.DefaultDialogs().OpenDialog()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    checkedBlocked = answer == 0;
    app.DefaultDialogs().Answer(Reply(IDNO));
  });
  while (answer == 0) app.HandleMessage(10);
  worker.join();
  user.join();
  EXPECT_TRUE(checkedBlocked);
  EXPECT_EQ(answer, IDNO);
  const auto shown = app.DefaultDialogs().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Install failed");
  EXPECT_EQ(shown[0].caption, L"Setup");
  EXPECT_EQ(shown[0].flags, MB_YESNO | MB_ICONERROR);
}

TEST_F(AppTest, ShowExceptionAddsAFullStopAndUsesTheTitle) {
  app.SetTitle(L"Audio");
  app.DefaultDialogs().Queue(Reply(IDOK));
  app.DefaultDialogs().Queue(Reply(IDOK));
  app.ShowException(EConvertError(L"'x' is not a valid integer value"));
  app.ShowException(EConvertError(L"Done."));
  const auto shown = app.DefaultDialogs().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, L"'x' is not a valid integer value.");
  EXPECT_EQ(shown[0].caption, L"Audio");
  EXPECT_EQ(shown[0].flags, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(shown[1].text, L"Done.");
}

TEST_F(AppTest, ShowModalEndsWithTheButtonsResultAndRunsOnClose) {
  auto* main = app.CreateForm<TForm>();
  auto* dialog = app.CreateForm<TForm>();
  auto* ok = new TBitBtn(dialog);
  ok->SetParent(dialog);
  ok->SetModalResult(mrOk);
  int closes = 0;
  dialog->OnClose = [&](TObject*, TCloseAction& action) {
    if (++closes == 1) action = TCloseAction::caNone;  // refuse the first time
  };
  main->Show();
  EXPECT_EQ(app.MainForm(), main);
  app.Post([&] { ok->Click(); });
  app.Post([&] { app.Post([&] { dialog->Close(); }); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(app.ActiveForm(), main);
}

TEST(AppLifetimeTest, ClosingTheMainFormEndsTheApplicationAndFormsGetOnDestroyOnce) {
  base::ManualClock otherClock;
  int destroyed = 0;
  {
    TApplication local(otherClock);
    auto* main = local.CreateForm<TForm>();
    auto* other = local.CreateForm<TForm>();
    main->OnDestroy = [&](TObject*) { ++destroyed; };
    other->OnDestroy = [&](TObject*) { ++destroyed; };
    local.Post([&] { main->Perform(WM_CLOSE, 0, 0); });
    local.Run();
    EXPECT_TRUE(local.Terminated());
    EXPECT_TRUE(main->Visible()) << "the main form is not hidden, the application ends";
  }
  EXPECT_EQ(destroyed, 2);
}

TEST_F(AppTest, FormHandlersFireInTheVclOrder) {
  std::vector<std::string> order;
  auto* form = app.CreateForm<TForm>();
  form->OnShow = [&](TObject*) { order.push_back("show"); };
  form->OnActivate = [&](TObject*) { order.push_back("activate"); };
  form->OnHide = [&](TObject*) { order.push_back("hide"); };
  form->Show();
  form->Show();
  form->Hide();
  form->Show();
  EXPECT_EQ(order, (std::vector<std::string>{"show", "activate", "hide", "show", "activate"}));
}

TEST_F(AppTest, MainWindowHooksAnswerInOrderUntilOneHandles) {
  std::vector<int> seen;
  const int first = app.HookMainWindow([&](TMessage& m) {
    seen.push_back(1);
    return m.Msg == WM_USER;
  });
  app.HookMainWindow([&](TMessage&) {
    seen.push_back(2);
    return false;
  });
  TMessage user{WM_USER, 0, 0, 0};
  TMessage other{WM_USER + 1, 0, 0, 0};
  EXPECT_TRUE(app.MainWindowMessage(user));
  EXPECT_FALSE(app.MainWindowMessage(other));
  app.UnhookMainWindow(first);
  app.MainWindowMessage(other);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2}));
}

}  // namespace
