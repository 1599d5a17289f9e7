/*
 * Pins down how controls in a form react to mouse input and to changes made by code. Mouse
 * messages enter through form->MouseInput in form coordinates, pass the application's OnMessage
 * hook, and reach the capturing control or the one under the pointer in its own coordinates.
 * Handlers from the fixture write events as text into one shared list, so a single comparison
 * checks their order and positions together. The remaining tests call lookup, sizing, notebook,
 * radio button and menu functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "ui/forms.h"
#include "ui/graphic_controls.h"
#include "ui/menus.h"
#include "ui/std_controls.h"
#include "ui/sysutils.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

struct FormFixture : uitest::AppFixture, ::testing::Test {
  TForm* form = new TForm(&app);
  std::vector<std::string> events;

  // The form owns every control made here, whatever its parent, so nested controls also count as
  // components of the form. The bounds are relative to the parent.
  template <class T>
  T* Add(int left, int top, int width, int height, int tag = 0, TWinControl* parent = nullptr) {
    auto* control = new T(form);
    control->SetParent(parent ? parent : form);
    control->SetBounds(left, top, width, height);
    control->SetTag(tag);
    return control;
  }
  // The name is captured by value because the handlers run long after this call has returned. All
  // recorded controls write to the same list, which keeps the order of events across controls.
  void Record(TControl* control, const std::string& name) {
    control->OnClick = [this, name](TObject*) { events.push_back(name + " click"); };
    control->OnMouseDown = [this, name](TObject*, TMouseButton, TShiftState, int x, int y) {
      events.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y));
    };
    control->OnMouseMove = [this, name](TObject*, TShiftState, int x, int y) {
      events.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
    };
    control->OnMouseUp = [this, name](TObject*, TMouseButton, TShiftState, int x, int y) {
      events.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y));
    };
  }
};

TEST_F(FormFixture, TagLookupReturnsTheLastMatchOfTheClassInComponentOrder) {
  auto* first = Add<TImage>(0, 0, 10, 10, 7);
  // Shares tag 7 with the images to show that the class is part of the match.
  auto* label = Add<TLabel>(0, 0, 10, 10, 7);
  auto* second = Add<TImage>(0, 0, 10, 10, 7);
  Add<TImage>(0, 0, 10, 10, 8);
  EXPECT_EQ(FindLastByTag<TImage>(*form, 7), second);
  EXPECT_EQ(FindLastByTag<TLabel>(*form, 7), label);
  EXPECT_EQ(FindLastByTag<TShape>(*form, 7), nullptr);
  EXPECT_EQ(FindLastByTag<TImage>(*form, 9), nullptr);
  // Once the later match has left the form's component list, the lookup falls back to the earlier
  // one. Four components were added, so three remain.
  form->RemoveComponent(second);
  EXPECT_EQ(FindLastByTag<TImage>(*form, 7), first);
  EXPECT_EQ(form->ComponentCount(), 3);
}

TEST_F(FormFixture, AutoSizeTakesThePicturesSizeNowAndOnEveryLoad) {
  auto* image = Add<TImage>(5, 6, 10, 10);
  image->Picture()->LoadFromFile(uitest::TempPicture("a.png", uitest::PngHeader(40, 30)));
  EXPECT_EQ(image->Width(), 10) << "auto-size is off";
  image->SetAutoSize(true);
  // The top left corner stays and the size follows the picture: 5+40=45 and 6+30=36. The next load
  // moves the far corner again, to 5+7=12 and 6+300=306, without another SetAutoSize.
  EXPECT_EQ(image->BoundsRect(), (TRect{5, 6, 45, 36}));
  image->Picture()->LoadFromFile(uitest::TempPicture("b.png", uitest::PngHeader(7, 300)));
  EXPECT_EQ(image->BoundsRect(), (TRect{5, 6, 12, 306}));
}

TEST_F(FormFixture, MissingOrForeignPictureRaisesAndKeepsThePicture) {
  auto* image = Add<TImage>(0, 0, 10, 10);
  image->Picture()->LoadFromFile(uitest::TempPicture("c.png", uitest::PngHeader(3, 4)));
  EXPECT_THROW(image->Picture()->LoadFromFile(L"/nonexistent/x.png"), EFOpenError);
  EXPECT_THROW(image->Picture()->LoadFromFile(uitest::TempPicture("t.png", {'h', 'i'})), EInvalidGraphic);
  // The width is still 3 after two failed loads, so a load may replace the picture only after it
  // has succeeded.
  EXPECT_EQ(image->Picture()->Width(), 3);
}

TEST_F(FormFixture, ClickComesBeforeMouseUpAndOnlyWhenReleasedInside) {
  auto* image = Add<TImage>(10, 10, 20, 20);
  Record(image, "image");
  // The image starts at (10,10), so (15,12) arrives as 5,2. The first release lies inside and
  // gives a click before the mouse-up. The second, at x=60, is 50 in the image's coordinates,
  // beyond its width of 20, so it gives a mouse-up without a click.
  form->MouseInput(WM_LBUTTONDOWN, {15, 12}, ssLeft);
  form->MouseInput(WM_LBUTTONUP, {16, 13}, 0);
  form->MouseInput(WM_LBUTTONDOWN, {15, 12}, ssLeft);
  form->MouseInput(WM_LBUTTONUP, {60, 13}, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"image down 5,2", "image click", "image up 6,3",
                                              "image down 5,2", "image up 50,3"}));
}

TEST_F(FormFixture, DragLeavingTheControlKeepsArrivingThroughTheHookAndTheCapture) {
  auto* slider = Add<TImage>(10, 10, 20, 20);
  Add<TImage>(100, 100, 50, 50);  // under the pointer later: must not get the drag
  Record(slider, "slider");
  std::vector<std::string> hooked;
  // The hook sees each message before the control does and in form coordinates. GET_X_LPARAM keeps
  // the sign, which the -30 below depends on; an unsigned read would give 65506.
  app.OnMessage = [&](MSG& msg, bool&) {
    hooked.push_back(std::to_string(msg.message) + " " + std::to_string(GET_X_LPARAM(msg.lParam)) + "," +
                     std::to_string(GET_Y_LPARAM(msg.lParam)));
  };
  form->MouseInput(WM_LBUTTONDOWN, {12, 12}, ssLeft);
  // This point lies over the second image, but the press gave the slider the capture, so it gets
  // the move as 120-10=110 on both axes.
  form->MouseInput(WM_MOUSEMOVE, {120, 120}, ssLeft);
  form->MouseInput(WM_MOUSEMOVE, {-30, 500}, ssLeft);
  form->MouseInput(WM_LBUTTONUP, {-30, 500}, 0);
  EXPECT_EQ(hooked, (std::vector<std::string>{"513 12,12", "512 120,120", "512 -30,500", "514 -30,500"}));
  EXPECT_EQ(events, (std::vector<std::string>{"slider down 2,2", "slider move 110,110", "slider move -40,490",
                                              "slider up -40,490"}));
}

TEST_F(FormFixture, ReleasedCaptureSendsTheRestOfTheDragWhereThePointerIs) {
  auto* image = Add<TImage>(0, 0, 20, 20);
  Record(image, "image");
  Record(form, "form");
  form->MouseInput(WM_LBUTTONDOWN, {5, 5}, ssLeft);
  // Without the capture, messages follow the pointer. (50,50) is outside the 20x20 image, so the
  // form gets the move and the release, and neither side reports a click because press and release
  // did not meet on one control.
  ReleaseCapture();
  form->MouseInput(WM_MOUSEMOVE, {50, 50}, ssLeft);
  form->MouseInput(WM_LBUTTONUP, {50, 50}, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"image down 5,5", "form move 50,50", "form up 50,50"}));
}

TEST_F(FormFixture, HandledHookMessagesNeverReachTheControl) {
  auto* image = Add<TImage>(0, 0, 20, 20);
  Record(image, "image");
  // The hook sets the flag for both messages: true for the press, which stops there, and false for
  // the release, which goes on to the image.
  app.OnMessage = [](MSG& msg, bool& handled) { handled = msg.message == WM_LBUTTONDOWN; };
  form->MouseInput(WM_LBUTTONDOWN, {5, 5}, ssLeft);
  form->MouseInput(WM_LBUTTONUP, {5, 5}, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"image up 5,5"})) << "no click without its press";
}

TEST_F(FormFixture, HitTestingPrefersWindowedControlsThenTheLastPaintedAndSkipsHiddenOnes) {
  // The order of creation is also the painting order, so front lies over back.
  auto* back = Add<TImage>(0, 0, 100, 100);
  auto* front = Add<TLabel>(0, 0, 50, 50);
  auto* group = Add<TGroupBox>(60, 60, 40, 40);
  auto* inner = Add<TShape>(5, 5, 10, 10, 0, group);
  auto* button = Add<TBitBtn>(0, 0, 10, 10);
  form->Show();
  // All of back, front and button cover this point; the windowed button wins over the two graphic
  // controls.
  EXPECT_EQ(form->ControlAtPos({5, 5}), button);
  EXPECT_EQ(form->ControlAtPos({20, 20}), front);
  front->Hide();
  EXPECT_EQ(form->ControlAtPos({20, 20}), back);
  // The group starts at (60,60) and inner at (5,5) within it, so inner covers 65 to 75 in the
  // form. back covers this point too, but the windowed group is searched first.
  EXPECT_EQ(form->ControlAtPos({66, 66}), inner);
  EXPECT_EQ(inner->FormRect(), (TRect{65, 65, 75, 75}));
  EXPECT_EQ(form->ControlAtPos({90, 90}), group);
  // A point outside all controls gives null, not the form itself.
  EXPECT_EQ(form->ControlAtPos({200, 5}), nullptr);
}

TEST_F(FormFixture, NotebookShowsOnlyTheActivePagesControls) {
  auto* book = Add<TNotebook>(0, 0, 100, 100);
  TPage* language = book->AddPage(L"Language");
  TPage* finish = book->AddPage(L"FinishPage");
  auto* combo = Add<TComboBox>(0, 0, 50, 20, 0, language);
  auto* radio = Add<TRadioButton>(0, 0, 50, 20, 0, finish);
  form->Show();
  // The first page added is active without being set.
  EXPECT_TRUE(combo->Showing());
  EXPECT_FALSE(radio->Showing());
  // The page name is matched without regard to case, while ActivePage returns it as it was added.
  book->SetActivePage(L"finishpage");
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_EQ(book->ActivePage(), L"FinishPage");
  EXPECT_FALSE(combo->Showing());
  // Combo and radio button occupy the same place on different pages, so the hit shows which page
  // is active.
  EXPECT_EQ(form->ControlAtPos({5, 5}), radio);
  // An unknown page name changes nothing and raises no error.
  book->SetActivePage(L"Nowhere");
  EXPECT_EQ(book->PageIndex(), 1);
}

TEST_F(FormFixture, RadioButtonsOfOneParentCheckExclusively) {
  auto* group = Add<TGroupBox>(0, 0, 100, 100);
  auto* a = Add<TRadioButton>(0, 0, 10, 10, 1, group);
  auto* b = Add<TRadioButton>(0, 20, 10, 10, 2, group);
  // Its parent is the form, not the group box, so it belongs to another set and keeps its check.
  auto* elsewhere = Add<TRadioButton>(200, 0, 10, 10, 3);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  a->SetChecked(true);
  elsewhere->SetChecked(true);
  b->Click();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormFixture, AutoCheckedRadioMenuItemsCheckOnePerGroup) {
  // The root has no owner and lives in this function, while the items added to it are owned by the
  // form.
  TMenuItem root(nullptr);
  std::vector<TMenuItem*> items;
  for (const wchar_t* caption : {L"&One", L"T&wo", L"Thr&&ee"}) {
    auto* item = new TMenuItem(form);
    item->SetCaption(caption);
    item->SetRadioItem(true);
    item->SetAutoCheck(true);
    root.Add(item);
    items.push_back(item);
  }
  int clicked = 0;
  // Adds 1 when the item is already checked as its handler runs and 100 when it is not.
  items[1]->OnClick = [&](TObject*) { clicked += items[1]->Checked() ? 1 : 100; };
  items[0]->Click();
  items[1]->Click();
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_EQ(clicked, 1) << "checked before OnClick";
  EXPECT_EQ(root.Find(L"Two"), items[1]);
  // Find ignores single accelerator marks, but a doubled ampersand has to be given doubled, so
  // "Three" does not match.
  EXPECT_EQ(root.Find(L"Thr&&ee"), items[2]);
  EXPECT_EQ(root.Find(L"Three"), nullptr);
  // Clear also takes the items out of the form that owns them, so the pointers in the items list
  // must not be used after this.
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(form->ComponentCount(), 0);
}

TEST(StripAcceleratorsTest, DropsMarksAndKeepsDoubledAmpersands) {
  // Characters are taken from the left: in "&&&x" the first two marks become one ampersand and the
  // third is dropped, which leaves "&x". A lone mark at the end disappears.
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"&File", L"File"}, {L"A&&B", L"A&B"}, {L"&&&x", L"&x"}, {L"end&", L"end"}, {L"", L""}};
  for (const auto& [caption, text] : cases) EXPECT_EQ(StripAccelerators(caption), text) << caption;
}

}  // namespace
