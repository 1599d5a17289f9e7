/*
 * Drives a small form program the way an outside tool would: finds controls, sends them input and
 * reads their state back as text. Early tests call the automation functions directly; later ones
 * pass tab-separated requests to AutomationServer::Handle and compare its answers, which begin
 * with "ok" or "error:". Menu clicks and track bar moves are answered at once but run in
 * app.ProcessMessages, so a test has to pump messages before it checks their effect. The fixture
 * shows one form and leaves the other hidden, and that difference decides what several lookups
 * find.
 */
#include "ui/automation.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "ui/automation_server.h"
#include "ui/graphic_controls.h"
#include "ui/image_list.h"
#include "ui/list_boxes.h"
#include "ui/menus.h"
#include "ui/std_controls.h"
#include "ui/tray_icon.h"
#include "ui_test_support.h"

namespace {

using namespace ui;

// The base AppFixture comes first so that app exists when the member initializers create the
// forms. Member order matters too: slider needs main and check needs about as its owner. main is
// created first, and the lookup with an empty name expects to get it.
struct AutomationFixture : uitest::AppFixture, ::testing::Test {
  TForm* main = app.CreateForm<TForm>();
  TForm* about = app.CreateForm<TForm>();
  TImage* slider = new TImage(main);
  TCheckBox* check = new TCheckBox(about);

  AutomationFixture() {
    main->SetName(L"MainForm");
    about->SetName(L"AboutForm");
    about->SetCaption(L"About");
    slider->SetName(L"Slider");
    slider->SetParent(main);
    slider->SetBounds(10, 10, 20, 20);
    // This is the number that lookups written as "#29" search for.
    slider->SetTag(29);
    check->SetName(L"Check");
    check->SetParent(about);
    check->SetBounds(0, 0, 50, 20);
    // about stays hidden on purpose; tests that need it visible show it themselves.
    main->Show();
  }
};

TEST_F(AutomationFixture, FindsFormsAndControlsByNameCaptionOrTag) {
  EXPECT_EQ(automation::FindForm(L""), main);
  // "about" equals neither the name AboutForm nor the exact caption About, so this match is by
  // caption with case ignored.
  EXPECT_EQ(automation::FindForm(L"about"), about);
  EXPECT_EQ(automation::FindAnyControl(L"#29"), slider);
  EXPECT_EQ(automation::FindAnyControl(L"Check"), nullptr) << "the about form is hidden";
  EXPECT_EQ(automation::FindAnyControl(L"Check", true), check) << "a check may read a hidden form";
  // Naming the form before the dot reaches into a hidden form even without the second argument.
  EXPECT_EQ(automation::FindAnyControl(L"AboutForm.Check"), check);
  about->Show();
  EXPECT_EQ(automation::FindAnyControl(L"Check"), check);
  // A "#" followed by something that is not a number finds nothing and gives null instead of
  // raising an error.
  EXPECT_EQ(automation::FindAnyControl(L"#x"), nullptr);
}

TEST_F(AutomationFixture, InputGoesThroughTheFormAndStateReadsBack) {
  about->Show();
  automation::Click(*check);
  // The box starts unchecked, so one click has to leave it checked, and the state text must agree
  // with the property.
  EXPECT_TRUE(check->Checked());
  EXPECT_NE(automation::DescribeState(*check).find("checked=1"), std::string::npos);
  std::vector<TPoint> moves;
  slider->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.push_back({x, y}); };
  // The drag starts at the middle of the 20x20 slider, (10,10) in its own coordinates. Moving by
  // 40 and -8 ends at (50,2), which is outside the control, so the moves must still reach it
  // there. Four steps give exactly four move events, so the press adds none.
  automation::Drag(*slider, 40, -8, 4);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves.back(), (TPoint{50, 2}));
  // The first 51 characters end inside the word "width", which fixes the order of the leading
  // fields without tying the test to those that follow.
  EXPECT_EQ(automation::DescribeState(*slider).substr(0, 51),
            "class=TImage name=Slider tag=29 left=10 top=10 widt");
  EXPECT_FALSE(automation::Screenshot(*main, "/tmp/x.png")) << "no renderer";
}

TEST_F(AutomationFixture, TrayHidesTheApplicationAndADoubleClickRestoresIt) {
  auto* tray = new TTrayIcon(main);
  auto* menu = new TPopupMenu(main);
  tray->SetPopupMenu(menu);
  int restores = 0;
  int popups = 0;
  // Counts 1 if the main form is already visible when the event runs and 100 if it is not. A final
  // value of 1 therefore proves both that the event fired once and that the form was shown before
  // it.
  tray->OnRestore = [&](TObject*) { restores += main->Visible() ? 1 : 100; };
  menu->OnPopup = [&](TObject*) { ++popups; };
  // Both forms must be visible beforehand, or the checks after HideApplication would prove nothing
  // about the second one.
  about->Show();
  tray->HideApplication();
  EXPECT_FALSE(main->Visible());
  EXPECT_FALSE(about->Visible());
  // The tray menu has to open while every form of the program is hidden.
  tray->RightButtonReleased({5, 5});
  EXPECT_EQ(popups, 1);
  tray->DoubleClicked();
  EXPECT_TRUE(main->Visible());
  // about was visible before the application was hidden, but restoring brings back just the main
  // form.
  EXPECT_FALSE(about->Visible());
  EXPECT_EQ(restores, 1);
}

TEST_F(AutomationFixture, StateShowsPicturesFontsColoursRegionsAndTheTrayIcon) {
  slider->Picture()->LoadFromBytes(uitest::PngHeader(20, 20));
  // Bytes carry no file name, so the source text is set by hand. The tray icon below is loaded
  // from a file instead, and its state shows the path as the source.
  slider->Picture()->SetSource(L"Skin:Knob");
  auto* title = new TLabel(main);
  title->SetName(L"Title");
  title->SetParent(main);
  title->SetCaption(L"Two words");
  title->Font()->SetName(L"DejaVu Sans");
  title->Font()->SetSize(12);
  title->Font()->SetColor(clRed);
  title->Font()->SetStyle(fsBold | fsItalic);
  auto* ring = new TShape(main);
  ring->SetName(L"Ring");
  ring->SetParent(main);
  ring->SetShape(TShapeType::stEllipse);
  ring->Pen()->SetColor(clNavy);
  // The state text prints colours with blue in the highest of the three bytes, so red 12, green
  // 34, blue 56 reads as $00563412.
  ring->Brush()->SetColor(RGB(0x12, 0x34, 0x56));
  // Two rectangles followed by the box around them. The state gives the box as region=0,0,20,20
  // and the number of rectangles as regionrects=2.
  main->SetRegion(TRegion{{{2, 0, 18, 2}, {0, 2, 20, 20}}, {0, 0, 20, 20}});
  auto* tray = new TTrayIcon(main);
  tray->SetName(L"Tray");
  tray->SetHint(L"KV Audio");
  const std::wstring icon = uitest::TempPicture("tray.png", uitest::PngHeader(16, 16));
  tray->Icon()->LoadFromFile(icon);
  // Hiding the icon makes the right-click request fail, while reading its state still works.
  tray->SetVisible(false);
  // Built once because "state Tray" and plain "tray" must give the same line. The path is
  // converted since answers are UTF-8.
  const std::string trayLine =
      "class=TCTrayIcon name=Tray visible=0 intray=0 apphidden=0 hint=\"KV Audio\" icon=\"" +
      base::WideToUtf8(icon) + "\"\n";
  struct Case {
    std::string request;
    std::string part;  // of the answer
  };
  // Each part needs to occur somewhere in the answer. Most begin with a space and end with a
  // newline, which pins them to whole fields at the end of the line and leaves the earlier fields
  // open. AboutForm is hidden here, so its case also shows that state can read a hidden form.
  const std::vector<Case> cases = {
      {"state\tSlider", " picture=20x20 source=\"Skin:Knob\"\n"},
      {"state\tTitle",
       " caption=\"Two words\" font=\"DejaVu Sans\" fontsize=12 fontcolor=$000000FF "
       "fontstyle=[fsBold,fsItalic]\n"},
      {"state\tRing", " shape=stEllipse pencolor=$00800000 brushcolor=$00563412\n"},
      {"state\tMainForm", " windowstate=wsNormal region=0,0,20,20 regionrects=2\n"},
      {"state\tAboutForm", " caption=\"About\" windowstate=wsNormal region=none\n"},
      {"state\tTray", "ok\n" + trayLine},
      {"tray", "ok\n" + trayLine},
      {"tray\trightclick", "error: the tray icon is hidden\n"},
      {"tray\twave", "error: usage: tray [dblclick|rightclick]\n"},
      {"state\tNoSuch", "error: no control NoSuch\n"},
  };
  for (const Case& c : cases) {
    const std::string answer = AutomationServer::Handle(c.request);
    EXPECT_NE(answer.find(c.part), std::string::npos) << c.request << "\n" << answer;
  }
}

TEST_F(AutomationFixture, StateShowsListBoxesAndTheTrayPictureTakenFromAnImageList) {
  auto* languages = new TListBox(main);
  languages->SetName(L"Languages");
  languages->SetParent(main);
  languages->SetItems({L"English", L"Deutsch"});
  languages->SetItemIndex(1);
  languages->Font()->SetName(L"Tahoma");
  auto* folders = new TDirectoryListBox(main);
  folders->SetName(L"Folders");
  folders->SetParent(main);
  auto* icons = new TImageList(main);
  // An empty picture takes index 0, so the source Icons:1 can appear in the answer only if the
  // tray icon really uses its index of 1.
  icons->Add(TPicture());
  TPicture second;
  second.LoadFromBytes(uitest::PngHeader(16, 16));
  second.SetSource(L"Icons:1");
  icons->Add(second);
  auto* tray = new TTrayIcon(main);
  tray->SetName(L"Tray");
  tray->SetIcons(icons);
  tray->SetIconIndex(1);
  // Folders is asked twice so that the font value between its two parts can be left open. No
  // directory was set on it, hence no items, index -1 and an empty directory.
  const struct {
    const char* request;
    const char* part;
  } cases[] = {
      {"state\tLanguages", " items=2 itemindex=1 font=\"Tahoma\""},
      {"state\tFolders", " items=0 itemindex=-1 font="},
      {"state\tFolders", " directory=\"\"\n"},
      {"state\tTray", " icon=\"Icons:1\"\n"},
  };
  for (const auto& c : cases) {
    const std::string answer = AutomationServer::Handle(c.request);
    EXPECT_NE(answer.find(c.part), std::string::npos) << c.request << "\n" << answer;
  }
}

TEST_F(AutomationFixture, ServerRequestsResolveNowAndQueueTheInput) {
  // The menu is attached to no tray icon, and its items are still found. The missing tray icon is
  // also what the "tray dblclick" case relies on.
  auto* menu = new TPopupMenu(main);
  auto* close = new TMenuItem(main);
  close->SetName(L"CloseMenu");
  close->SetCaption(L"&Close");
  menu->Items()->Add(close);
  int closes = 0;
  close->OnClick = [&](TObject*) { ++closes; };
  struct Case {
    std::string request;
    std::string answer;
  };
  // Only the first request succeeds and queues a click; its caption "&Close" is matched without
  // the accelerator mark. The others fail while being resolved, so their errors come back in the
  // answer itself.
  const std::vector<Case> cases = {
      {"menu\tClose", "ok\n"},
      {"menu\tOpen", "error: no menu item Open\n"},
      {"click\tNoSuch", "error: no control NoSuch\n"},
      {"drag\tSlider\t1", "error: drag needs two numbers\n"},
      {"press\tSlider\tx\t1", "error: 'x' is not a valid integer value\n"},
      {"tray\tdblclick", "error: the program has no tray icon\n"},
      {"dialog", "error: no dialog is open\n"},
      {"answer\tperhaps", "error: answer ok, cancel, abort, retry, ignore, yes or no\n"},
      {"fly\tSlider", "error: unknown request fly\n"},
      {"screenshot\tNoSuchForm\t/tmp/x.png", "error: no form named NoSuchForm\n"},
      {"", "error: empty request\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(AutomationServer::Handle(c.request), c.answer) << c.request;
  EXPECT_EQ(closes, 0) << "queued, not run yet";
  app.ProcessMessages();
  EXPECT_EQ(closes, 1);
  // 27 characters cover "ok", the newline and the first two fields, enough to show that "#29" led
  // to the slider.
  EXPECT_EQ(AutomationServer::Handle("state\t#29").substr(0, 27), "ok\nclass=TImage name=Slider");
}

TEST_F(AutomationFixture, SetMovesAnEnabledTrackBarWithinItsRangeAndFiresOnChangeOnce) {
  auto* track = new TTrackBar(main);
  track->SetName(L"Volume");
  track->SetParent(main);
  track->SetRange(0, 20);
  track->SetPosition(10);
  std::vector<int> changes;
  // Installed after the starting position is set, so the list holds nothing but changes made by
  // requests.
  track->OnChange = [&](TObject*) { changes.push_back(track->Position()); };
  struct Case {
    std::string request;
    std::string answer;
  };
  // Both ends of the range are allowed: 21 is refused here, while 20 is accepted further down.
  const std::vector<Case> refused = {
      {"set\tVolume\t21", "error: Volume goes from 0 to 20, not 21\n"},
      {"set\tVolume\t-1", "error: Volume goes from 0 to 20, not -1\n"},
      {"set\tVolume\tx", "error: 'x' is not a valid integer value\n"},
      {"set\tVolume", "error: usage: set TRACKBAR POSITION\n"},
      {"set\tSlider\t1", "error: Slider is not a track bar\n"},
      {"set\tNoSuch\t1", "error: no control NoSuch\n"},
  };
  for (const Case& c : refused) EXPECT_EQ(AutomationServer::Handle(c.request), c.answer) << c.request;
  track->SetEnabled(false);
  // 5 lies within the range, so the disabled state alone causes this refusal.
  EXPECT_EQ(AutomationServer::Handle("set\tVolume\t5"), "error: Volume is disabled\n");
  track->SetEnabled(true);
  // Pumping here proves that the refused requests queued nothing; without it the empty list could
  // just mean that the input had not run yet.
  app.ProcessMessages();
  EXPECT_TRUE(changes.empty());

  ASSERT_EQ(AutomationServer::Handle("set\tVolume\t20"), "ok\n");
  EXPECT_TRUE(changes.empty()) << "queued as input";
  app.ProcessMessages();
  ASSERT_EQ(AutomationServer::Handle("set\tVolume\t20"), "ok\n");  // where it is already
  app.ProcessMessages();
  // Two accepted requests leave one entry, because setting the position it already has fires no
  // OnChange.
  EXPECT_EQ(changes, (std::vector<int>{20}));
  EXPECT_NE(automation::DescribeState(*track).find("position=20"), std::string::npos);
}

// A menu is read as it opens: shown items in order, the checked ones again.
TEST_F(AutomationFixture, StateOfAMenuItemListsItsShownItemsAndTheirChecks) {
  auto* skins = new TMenuItem(main);
  skins->SetName(L"SkinMenu");
  skins->SetCaption(L"&Skin");
  for (const wchar_t* caption : {L"Ember", L"Rock&&Roll", L"Hidden", L"Graphite"}) {
    auto* item = new TMenuItem(main);
    item->SetCaption(caption);
    skins->Add(item);
  }
  skins->Items(2)->SetVisible(false);
  // The hidden item is checked as well, to show that it is left out of both lists and not just the
  // first.
  skins->Items(2)->SetChecked(true);
  skins->Items(3)->SetChecked(true);
  EXPECT_EQ(AutomationServer::Handle("state\tSkinMenu"),
            "ok\nclass=TMenuItem name=SkinMenu caption=\"&Skin\" visible=1 enabled=1 checked=0 "
            "items=[\"Ember\",\"Rock&&Roll\",\"Graphite\"] checkeditems=[\"Graphite\"]\n");
  // The stored caption "Rock&&Roll" is displayed with a single ampersand, and the lookup accepts
  // that displayed form.
  EXPECT_NE(AutomationServer::Handle("state\tRock&Roll").find("caption=\"Rock&&Roll\""), std::string::npos)
      << "found by its caption as a person reads it";
}

// Uses no AutomationFixture, since that one creates two forms. The empty field between the two
// tabs is the form name, which stands for the active or main form.
TEST(AutomationServer, AProgramWithoutFormsSaysSoForTheDefaultForm) {
  uitest::AppFixture fixture;
  EXPECT_EQ(AutomationServer::Handle("screenshot\t\t/tmp/x.png"), "error: no active or main form\n");
}

}  // namespace
