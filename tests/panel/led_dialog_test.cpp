// The LED dialog on a machine with the headset and the real SDK: the calls
// each control makes (recorded on their way to the library), what the chip's
// lighting controllers got, and the command thread's delayed mode calls.
#include "panel/lighting/led_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "tests/panel/forms_test_support.h"
#include "tests/panel/lighting_call_log.h"
#include "tests/panel/sound_page_fixture.h"
#include "tests/support/dump_fields.h"
#include "ui/dialogs.h"
#include "ui/graphic_controls.h"
#include "ui/std_controls.h"

namespace test {
namespace {

using std::chrono::milliseconds;
using Texts = std::vector<std::string>;

// Machine time runs at a tenth: the 500 ms waits take 50 ms.
constexpr double kTimeScale = 0.1;
constexpr auto kSendDelay = milliseconds(50);
// Long enough for any delayed call to have been made.
constexpr auto kQuiet = 4 * kSendDelay;
constexpr auto kPatience = milliseconds(3000);

class LedDialogTest : public SoundPageTest {
 protected:
  // The scripted dialogs are set before any form exists, so no colour dialog can open for real.
  // The members are built before this body runs, so the call log is in place before the dialog is
  // created.
  LedDialogTest() : SoundPageTest(FastSpec(kTimeScale)) {
    app.SetDialogs(&dialogs);
    // The main form comes first, as in the program: closing the dialog then only hides it.
    app.CreateForm<ui::TForm>();
    dialog = app.CreateForm<panel::TLEDForm>(panelforms::PanelFormText("TLEDForm.json"));
  }
  // The dialog and its thread go before the recording entries do.
  ~LedDialogTest() override {
    app.RemoveComponent(dialog);
    app.SetDialogs(nullptr);
  }

  template <class T>
  T& Control(const wchar_t* name) {
    // A missing name and a control of another type both end in the exception, which names the
    // control, instead of a null reference further on.
    auto* control = dynamic_cast<T*>(dialog->FindComponent(name));
    if (!control) throw std::runtime_error("no " + base::WideToUtf8(name));
    return *control;
  }
  // Runs only the mouse-down handler. The control's checked state is not set here, so a test that
  // finds it changed knows the handler did it.
  void Press(const wchar_t* name) {
    auto& control = Control<ui::TControl>(name);
    control.OnMouseDown(&control, ui::TMouseButton::mbLeft, 0, 2, 2);
  }
  void Click(const wchar_t* name) { Control<ui::TControl>(name).Click(); }
  // Shows the dialog and forgets the palette size it sends.
  void Show() {
    dialog->SetVisible(true);
    // A failing ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(log.Texts(), Texts{"SetRGB_Step 58 7 500"});
    log.Clear();
  }
  // What was sent once every delayed call had its time.
  Texts SettledCalls() {
    // Sleeps four send delays, so calls that are late, doubled or unwanted are in the log before
    // it is read.
    std::this_thread::sleep_for(kQuiet);
    return log.Texts();
  }
  // Answers are queued ahead and must be there before the click that opens the dialog. Colours are
  // written blue, green, red: 0x00332211 is sent as 17 34 51.
  void ChooseColour(ui::TColor colour) { dialogs.Queue({.accepted = true, .fileName = {}, .color = colour}); }
  void CancelColour() { dialogs.Queue({.accepted = false, .fileName = {}}); }

  ui::ScriptedDialogs dialogs;
  LightingCallLog log;
  panel::TLEDForm* dialog = nullptr;
};

TEST_F(LedDialogTest, ShowingStartsAtTheFirstSwatchAndOffModeAndClosingEndsBusy) {
  Show();
  EXPECT_TRUE(dialog->Busy());
  EXPECT_EQ(Control<ui::TShape>(L"Shape1").Pen()->Color(), 0xF0CAA6u);
  EXPECT_EQ(Control<ui::TShape>(L"Shape1").Pen()->Width(), 2);
  Press(L"Shape3");
  EXPECT_EQ(Control<ui::TShape>(L"Shape1").Pen()->Width(), 1);
  EXPECT_EQ(Control<ui::TShape>(L"Shape3").Pen()->Width(), 2);
  // Leaves a mode other than off and a swatch other than the first behind, so that the second
  // showing has something to reset.
  Press(L"RadioButtonBreathe");
  Click(L"ButtonClose");
  EXPECT_FALSE(dialog->Busy());
  EXPECT_FALSE(dialog->Visible());
  log.Clear();

  Show();
  EXPECT_EQ(Control<ui::TShape>(L"Shape3").Pen()->Color(), ui::clBlack);
  EXPECT_EQ(Control<ui::TShape>(L"Shape3").Pen()->Width(), 1);
  EXPECT_EQ(Control<ui::TShape>(L"Shape1").Pen()->Width(), 2);
  // Off again: a mode button now sends the off mode after it.
  Press(L"RadioButtonRainbow");
  // The log is read without a wait: the handler returns only after the off mode has been sent. The
  // third number is the mode and the fourth the speed, so this is mode 5 at speed 1, then mode 1
  // at speed 0.
  EXPECT_EQ(log.Texts(), (Texts{"SetRGB_Mode 58 0 5 1 500", "SetRGB_Mode 58 0 1 0 500"}));
  EXPECT_EQ(SettledCalls().size(), 2u);
  EXPECT_EQ(Control<ui::TTrackBar>(L"TrackBarBreathe").Left(), 16 + 96);
  EXPECT_EQ(Control<ui::TShape>(L"ShapeBreatheColor").Left(), 16 + 360);
  EXPECT_EQ(Control<ui::TShape>(L"ShapeBreatheColor").Top(),
            Control<ui::TRadioButton>(L"RadioButtonBreathe").Top());
}

TEST_F(LedDialogTest, ColourCallsAddressLed1WhereModeAndBrightnessAddressAll) {
  // With all LEDs chosen, mode and brightness go to LED 0, meaning all, but a colour goes to LED
  // 1.
  const struct {
    const wchar_t* ledButton;
    int colourLed;
    int led;
  } cases[] = {{L"RadioButtonAllLED", 1, 0}, {L"RadioButtonLED1", 1, 1}, {L"RadioButtonLED2", 2, 2}};
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(base::WideToUtf8(c.ledButton));
    log.Clear();
    // Choosing an LED sends nothing by itself; it only decides where the following calls go.
    Control<ui::TRadioButton>(c.ledButton).SetChecked(true);
    EXPECT_TRUE(log.Texts().empty());
    ChooseColour(0x00332211);
    Click(L"ButtonSetColor");
    // Gives 3, 4 and 5 in turn, so each case really moves the bar and its call can be told from
    // the others.
    Control<ui::TTrackBar>(L"TrackBarBrightness").SetPosition(c.led + 3);
    // Pressing off while already off sends one mode call with speed 1. The off that follows
    // another mode carries speed 0.
    Press(L"RadioButtonOff");
    const std::string colourLed = std::to_string(c.colourLed), led = std::to_string(c.led);
    EXPECT_EQ(SettledCalls(), (Texts{"SetRGB_Color 58 " + colourLed + " 1 17 34 51 500",
                                     "SetRGB_Brightness 58 " + led + " " + std::to_string(c.led + 3) + " 500",
                                     "SetRGB_Mode 58 " + led + " 1 1 500"}));
  }
}

TEST_F(LedDialogTest, AllLedsOnTheChipTakeTheModeButOnlyLed1ThePaletteColour) {
  Show();
  // Red and blue are both F5, so the text on the chip reads the same in either byte order.
  ChooseColour(0x00F50AF5);
  Press(L"Shape4");
  Click(L"ButtonSetColor");
  Press(L"RadioButtonRainbow");
  const std::string led1 = DumpLine("sdk led master 1 "), led2 = DumpLine("sdk led master 2 ");
  // The chip's palette is counted from 0, so Shape4 is entry 3.
  EXPECT_EQ(DumpField(led1, "palette", 3), "F50AF5") << led1;
  EXPECT_NE(DumpField(led2, "palette", 3), "F50AF5") << led2;
  // The off mode follows the rainbow on both LEDs.
  for (const std::string& line : {led1, led2})
    EXPECT_NE(line.find(" mode 1 speed 0 "), std::string::npos) << line;
  EXPECT_NE(DumpLine("sdk lighting master").find("palette-size 7"), std::string::npos);
}

TEST_F(LedDialogTest, EachCallTakesTheControllerChosenWhenItIsMade) {
  // Shown without the Show helper, because the palette size call has to stay in the log: it goes
  // to the master, which is still the chosen controller at that moment.
  dialog->SetVisible(true);
  Control<ui::TRadioButton>(L"RadioButtonSlave").SetChecked(true);
  ChooseColour(0x00010203);
  Click(L"ButtonSetColor");
  Control<ui::TTrackBar>(L"TrackBarBrightness").SetPosition(6);
  Press(L"RadioButtonOff");
  Press(L"RadioButtonBreathe");
  Control<ui::TTrackBar>(L"TrackBarBreathe").SetPosition(33);
  // Waits for the palette size, the colour, the brightness, off, breathe with its off, and the
  // delayed speed call. Switching to the master earlier would send that last call to the wrong
  // controller, since a delayed call takes the controller chosen when it is made.
  ASSERT_TRUE(log.WaitForCount(7, kPatience)) << testing::PrintToString(log.Texts());
  Control<ui::TRadioButton>(L"RadioButtonMaster").SetChecked(true);
  // Off pressed from breathe is a single call, and the master gets speed 1 where the slave got 0.
  Press(L"RadioButtonOff");
  EXPECT_EQ(SettledCalls(),
            (Texts{"SetRGB_Step 58 7 500", "UsbHidSlave_SetRGB_Color_Ex 1 1 3 2 1 500",
                   "UsbHidSlave_SetRGB_Brightness_Ex 0 6 500", "UsbHidSlave_SetRGB_Mode_Ex 0 1 0 500",
                   "UsbHidSlave_SetRGB_Mode_Ex 0 4 1 500", "UsbHidSlave_SetRGB_Mode_Ex 0 1 0 500",
                   "UsbHidSlave_SetRGB_Mode_Ex 0 4 33 500", "SetRGB_Mode 58 0 1 1 500"}));
  EXPECT_NE(DumpLine("sdk led slave 1 ").find("brightness 6 "), std::string::npos);
}

TEST_F(LedDialogTest, LeavingOffSendsTheModeThenOffWithSpeed0HalfASecondLater) {
  Show();
  // Not the chosen mode: stored nowhere, sent never.
  Control<ui::TTrackBar>(L"TrackBarBreathe").SetPosition(200);
  EXPECT_TRUE(SettledCalls().empty());
  Press(L"RadioButtonBreathe");
  const auto calls = log.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The press takes the speed from the bar's position, so the 200 set while breathe was not chosen
  // goes out now.
  EXPECT_EQ(calls[0].text, "SetRGB_Mode 58 0 4 200 500");
  EXPECT_EQ(calls[1].text, "SetRGB_Mode 58 0 1 0 500");
  EXPECT_GE(calls[1].at - calls[0].at, kSendDelay);
  log.Clear();
  // From a mode other than off, no off call follows.
  Press(L"RadioButtonOn");
  EXPECT_EQ(SettledCalls(), Texts{"SetRGB_Mode 58 0 2 0 500"});
}

TEST_F(LedDialogTest, SpeedChangesOfTheChosenModeReachTheDeviceAsOneDelayedModeCall) {
  Show();
  // Leaves off first; the two calls this makes are cleared so that only the speed changes are
  // counted.
  Press(L"RadioButtonMultiBreathe");
  log.Clear();
  auto& bar = Control<ui::TTrackBar>(L"TrackBarMultiBreathe");
  // Taken before the first move, so the measured time includes all three moves and can't come out
  // shorter than the delay.
  const auto moved = std::chrono::steady_clock::now();
  for (int position : {10, 20, 30}) bar.SetPosition(position);
  ASSERT_TRUE(log.WaitForCount(1, kPatience));
  EXPECT_GE(log.Calls()[0].at - moved, kSendDelay);
  // The positions 10 and 20 are never sent: one call carries the last one.
  EXPECT_EQ(SettledCalls(), Texts{"SetRGB_Mode 58 0 6 30 500"});
  // The keyboard's choice of another mode button changes nothing.
  log.Clear();
  Control<ui::TRadioButton>(L"RadioButtonSingleRandom").SetChecked(true);
  Control<ui::TRadioButton>(L"RadioButtonOn").SetChecked(true);
  EXPECT_TRUE(SettledCalls().empty());
}

TEST_F(LedDialogTest, ModeSwatchChoosesItsModeEvenWhenTheColourDialogIsCancelled) {
  Show();
  CancelColour();
  Press(L"ShapeBreatheColor");
  EXPECT_TRUE(SettledCalls().empty());
  // The chosen mode and the checked button part here: breathe is chosen, yet off stays checked
  // because no colour was accepted.
  EXPECT_TRUE(Control<ui::TRadioButton>(L"RadioButtonOff").Checked());
  EXPECT_EQ(Control<ui::TShape>(L"ShapeBreatheColor").Brush()->Color(), ui::clWhite);
  // Breathe is the chosen mode now: its track bar counts.
  Control<ui::TTrackBar>(L"TrackBarBreathe").SetPosition(77);
  EXPECT_EQ(SettledCalls(), Texts{"SetRGB_Mode 58 0 4 77 500"});

  log.Clear();
  ChooseColour(0x000000FF);
  Press(L"ShapeBlinkingColor");
  // The colour goes out before the mode. No off call follows, because the mode left behind is
  // breathe and not off.
  EXPECT_EQ(SettledCalls(), (Texts{"SetRGB_SingleColor 58 1 3 255 0 0 500", "SetRGB_Mode 58 0 3 1 500"}));
  EXPECT_TRUE(Control<ui::TRadioButton>(L"RadioButtonBlinking").Checked());
  EXPECT_EQ(Control<ui::TShape>(L"ShapeBlinkingColor").Brush()->Color(), 0x000000FFu);
}

TEST_F(LedDialogTest, PaletteColoursAreSentAtOnceWithoutAModeCall) {
  Show();
  Press(L"RadioButtonBreathe");
  log.Clear();
  // Pressing a palette swatch only selects it as the target of the colour button.
  Press(L"Shape7");
  EXPECT_TRUE(log.Texts().empty());
  ChooseColour(0x00C08040);
  Click(L"ButtonSetColor");
  // 0x00C08040 is red 64, green 128 and blue 192, for slot 7. The log is read at once, so the call
  // can't have come from a delayed send.
  EXPECT_EQ(log.Texts(), Texts{"SetRGB_Color 58 1 7 64 128 192 500"});
  EXPECT_EQ(SettledCalls().size(), 1u);
  EXPECT_EQ(Control<ui::TShape>(L"Shape7").Brush()->Color(), 0x00C08040u);
  CancelColour();
  Click(L"ButtonSetColor");
  EXPECT_EQ(SettledCalls().size(), 1u);
}

TEST_F(LedDialogTest, EveryShowingSharesOneCommandThread) {
  // Closing only hides the dialog, and its thread stays alive across showings.
  for (int showing = 0; showing < 3; ++showing) {
    Show();
    EXPECT_TRUE(dialog->CommandThreadRunning());
    dialog->Close();
    EXPECT_TRUE(dialog->CommandThreadRunning());
  }
  Show();
  Press(L"RadioButtonRainbow");
  log.Clear();
  // A second thread left over from an earlier showing could send this speed again; exactly one
  // call is expected.
  Control<ui::TTrackBar>(L"TrackBarRainbow").SetPosition(42);
  EXPECT_EQ(SettledCalls(), Texts{"SetRGB_Mode 58 0 5 42 500"});
}

TEST_F(LedDialogTest, TheWindowHandlesMessagesWhileAModeButtonWaitsAndIgnoresAnotherPress) {
  Show();
  Texts duringWait;
  // The posted code runs while the press below is still waiting to send its off mode. It sees only
  // the first call, and its own press of rainbow must leave no trace in the log.
  app.Post([&] {
    duringWait = log.Texts();
    Press(L"RadioButtonRainbow");
  });
  Press(L"RadioButtonBreathe");
  EXPECT_EQ(duringWait, Texts{"SetRGB_Mode 58 0 4 1 500"});
  EXPECT_EQ(SettledCalls(), (Texts{"SetRGB_Mode 58 0 4 1 500", "SetRGB_Mode 58 0 1 0 500"}));
}

TEST_F(LedDialogTest, DestroyingTheDialogEndsAPendingModeCall) {
  Show();
  Press(L"RadioButtonBreathe");
  log.Clear();
  // Leaves a mode call waiting for its delay when the dialog is removed.
  Control<ui::TTrackBar>(L"TrackBarBreathe").SetPosition(9);
  app.RemoveComponent(dialog);
  // The destructor of the fixture passes this pointer to RemoveComponent again, so it must no
  // longer point to the removed dialog.
  dialog = nullptr;
  EXPECT_TRUE(SettledCalls().empty());
}

}  // namespace
}  // namespace test
