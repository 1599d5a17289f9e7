// Which form owns which, as the VCL makes Windows keep them stacked, and the
// window rectangle a form's frame gives it on the screen.
#include <gtest/gtest.h>

#include "ui/forms.h"
#include "ui/std_controls.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

struct FormOwnerTest : uitest::AppFixture, ::testing::Test {};

TEST_F(FormOwnerTest, EveryOtherFormIsOwnedByTheMainFormUnlessItNamesAPopupParent) {
  auto* main = app.CreateForm<TForm>();
  auto* wizard = app.CreateForm<TForm>();
  auto* tip = app.CreateForm<TForm>();
  EXPECT_EQ(main->OwnerForm(), nullptr);
  EXPECT_EQ(wizard->OwnerForm(), main);
  EXPECT_EQ(tip->OwnerForm(), main);
  tip->SetPopupParent(wizard);
  EXPECT_EQ(tip->OwnerForm(), wizard);

  // Nothing ends up owning itself: the parent that would close a loop is refused.
  wizard->SetPopupParent(tip);
  EXPECT_EQ(wizard->PopupParent(), nullptr);
  EXPECT_EQ(wizard->OwnerForm(), main);
  main->SetPopupParent(main);
  EXPECT_EQ(main->OwnerForm(), nullptr);
  // The main form may be given an owner; a form it owns can then not own it back.
  main->SetPopupParent(tip);
  EXPECT_EQ(main->OwnerForm(), nullptr) << "tip -> wizard -> main would lead back";

  // A popup parent that goes leaves the default owner behind.
  delete wizard;
  EXPECT_EQ(tip->PopupParent(), nullptr);
  EXPECT_EQ(tip->OwnerForm(), main);
}

TEST_F(FormOwnerTest, AModalFormIsOwnedByTheFormActiveWhenItOpened) {
  auto* main = app.CreateForm<TForm>();
  auto* settings = app.CreateForm<TForm>();
  auto* dialog = app.CreateForm<TForm>();
  auto* ok = new TBitBtn(dialog);
  ok->SetParent(dialog);
  ok->SetModalResult(mrOk);
  main->Show();
  settings->Show();
  ASSERT_EQ(app.ActiveForm(), settings);
  TForm* ownerWhileModal = nullptr;
  app.Post([&] {
    ownerWhileModal = dialog->OwnerForm();
    ok->Click();
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(ownerWhileModal, settings);
  EXPECT_EQ(dialog->OwnerForm(), main) << "once closed it is an ordinary form again";

  // With nothing shown, the main form owns it.
  settings->Hide();
  main->Hide();
  app.Post([&] {
    ownerWhileModal = dialog->OwnerForm();
    ok->Click();
  });
  dialog->ShowModal();
  EXPECT_EQ(ownerWhileModal, main);
}

TEST_F(FormOwnerTest, TheFrameOfEachBorderStyleLiesAroundTheClientArea) {
  struct Case {
    TFormBorderStyle style;
    TRect window;  // for the client area 100, 50, 200 x 80
  };
  const Case cases[] = {
      {TFormBorderStyle::bsNone, {100, 50, 300, 130}},
      {TFormBorderStyle::bsSingle, {97, 28, 303, 133}},
      {TFormBorderStyle::bsDialog, {97, 28, 303, 133}},
      {TFormBorderStyle::bsSizeable, {96, 27, 304, 134}},
      {TFormBorderStyle::bsToolWindow, {97, 31, 303, 133}},
      {TFormBorderStyle::bsSizeToolWin, {96, 30, 304, 134}},
  };
  auto* form = app.CreateForm<TForm>();
  form->SetBounds(100, 50, 200, 80);
  for (const Case& c : cases) {
    form->SetBorderStyle(c.style);
    EXPECT_EQ(form->WindowRect(), c.window) << static_cast<int>(c.style);
  }
}

}  // namespace
