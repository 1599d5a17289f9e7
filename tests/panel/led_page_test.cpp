// The LED page on the chip: the speed sliders' values and drag limits, the
// colours the swatches store and send, a profile's [LED] keys, the skin's
// colour reset, the start palette sent once, and the effect thread's end.
#include "panel/lighting/led_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "panel/core/device_sdk.h"
#include "panel/lighting/led_speed.h"
#include "platform/profile.h"
#include "platform/sync.h"
#include "tests/panel/led_page_controls.h"
#include "tests/panel/sound_page_fixture.h"
#include "tests/support/dump_fields.h"
#include "ui/dialogs.h"
#include "ui/sysutils.h"

namespace test {
namespace {

constexpr int kBarLeft = kLedBarLeft;
constexpr int kBarWidth = kLedBarWidth;
constexpr int kSliderWidth = kLedSliderWidth;
// The slider's left edge can travel 220 - 16 = 204 from the bar's left, so it ends at 644.
constexpr int kRightEnd = kBarLeft + kBarWidth - kSliderWidth;

// Palette colour sends counted on their way to the SDK.
std::atomic<int> paletteSends{0};
// The library's own entry, kept while the counter takes its place. Not null also means there is
// something to put back.
int (*realColourSend)(BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, int, BYTE) = nullptr;
// Takes the place of a plain function pointer, so it can't carry state and counts in a global. The
// counter is atomic because the effect thread and the window's thread may both send.
int CountedColourSend(BYTE device, BYTE led, BYTE slot, BYTE red, BYTE green, BYTE blue, int wait, BYTE id) {
  ++paletteSends;
  return realColourSend(device, led, slot, red, green, blue, wait, id);
}

TEST(LedSpeedTest, SliderPlaceGivesTheSpeedInTheSkinsDirection) {
  const panel::LedSliderTrack track{kBarLeft, kBarWidth, kSliderWidth};
  // 37 % of 255 is 94 with the fraction dropped, and in a skin with the fast side on the right it
  // is 255 - 94 = 161. At the slow end the speed is never 0: it reads 1, or 2 when dragged to the
  // left end.
  const int at37 = kBarLeft + 76;  // 76 * 100 / 204 = 37 %
  const struct {
    const char* name;
    int left;
    bool fastRight;
    int standing;  // read back from the picture's place
    int dragged;   // while dragged there
  } cases[] = {
      {"left end", kBarLeft, false, 1, 2},
      {"left end, fast right", kBarLeft, true, 255, 253},
      {"right end", kRightEnd, false, 255, 255},
      {"right end, fast right", kRightEnd, true, 1, 1},
      {"37 %", at37, false, 94, 94},
      {"37 %, fast right", at37, true, 161, 161},
      {"drawn past the right end", kRightEnd + 3, false, 255, 255},
      {"drawn past the right end, fast right", kRightEnd + 3, true, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel::LedSpeedAt(track, c.left, c.fastRight), c.standing) << c.name;
    EXPECT_EQ(panel::LedDragSpeed(track, c.left, c.fastRight), c.dragged) << c.name;
  }
}

class LedPageTest : public SoundPageTest {
 protected:
  // The controls are added first, because the page registers its handlers on them by form. Page
  // mode 1 is what lets the effect thread start; with mode 2 nothing starts.
  LedPageTest() {
    ui::TForm& form = window.Form();
    AddLedPageControls(form);
    page.RegisterHandlers(form);
    panel::SkinNumbers numbers;
    numbers.ledPageMode = 1;
    page.TakeSkin(numbers);
  }

  ~LedPageTest() override {
    // The SDK table outlives the test, so the counting entry must not stay in it for the next one.
    if (realColourSend) panel::DeviceSdk().fnDLLKV_SetRGB_Color_ById = realColourSend;
  }

  ui::TImage* Image(const wchar_t* name) {
    return dynamic_cast<ui::TImage*>(window.Form().FindComponent(name));
  }
  ui::TShape* Swatch(const wchar_t* name) {
    return dynamic_cast<ui::TShape*>(window.Form().FindComponent(name));
  }

  // Call it once per test: a second call would store the counter as the real entry, and the
  // counter would then call itself without end.
  void CountPaletteSends() {
    realColourSend = panel::DeviceSdk().fnDLLKV_SetRGB_Color_ById;
    panel::DeviceSdk().fnDLLKV_SetRGB_Color_ById = &CountedColourSend;
    paletteSends = 0;
  }

  // A field of the chip's LED 1: the word after `field`, or item `index` of its list.
  std::string Led(const std::string& field, int index = -1) {
    return DumpField(DumpLine("sdk led master 1 "), field, index);
  }

  // The slider pressed at its place and moved by `dx` (form coordinates), then released.
  void Drag(int effect, int dx) {
    // The pointer is pressed at 540, where the tests also put the picture beforehand, so dx is the
    // distance the slider is asked to move.
    const int start = kBarLeft + 100;
    page.PressSlider(effect, start);
    page.DragSlider(effect, start + dx);
    page.ReleaseSlider(effect, true);
  }

  // Queues one answer for one opening of the colour dialog, and has to come before the press that
  // opens it.
  void AnswerColourDialog(bool accepted, ui::TColor colour) {
    app.DefaultDialogs().Queue({IDOK, accepted, L"", colour});
  }

  panel::LedPage page{window};
};

TEST_F(LedPageTest, DraggedSliderStopsAtItsEndsAndIsDrawnOffItsPlaceInside) {
  // From 540 the move by -24 ends at 516, which is 76 along the bar and gives 94. The picture is
  // drawn at an offset from that place; only at the left end is there none.
  const struct {
    const char* name;
    int dx;
    int left;
    int speed;
  } cases[] = {
      {"past the left end", -1000, kBarLeft, 2},
      {"past the right end", 1000, kRightEnd + panel::kLedSliderDrawOffset, 255},
      {"inside", -24, kBarLeft + 76 + panel::kLedSliderDrawOffset, 94},
  };
  for (const auto& c : cases) {
    // Put back for each case, since the last drag left the picture at another place.
    Image(L"ColorBreatheSliderImage")->SetLeft(kBarLeft + 100);
    Drag(panel::kLedEffectBreathe, c.dx);
    EXPECT_EQ(Image(L"ColorBreatheSliderImage")->Left(), c.left) << c.name;
    EXPECT_EQ(page.State().breatheSliderPos, c.left) << c.name;
    // The speed comes from the place before the drawing offset is added, otherwise 94 would not
    // hold for the case inside the bar.
    EXPECT_EQ(page.State().breatheSpeed, c.speed) << c.name;
  }
}

TEST_F(LedPageTest, ReleasingTheRunningEffectsSliderSendsItsNewSpeed) {
  page.SelectRainbow();
  // Mode 5 has to be confirmed first: the rest of the test depends on rainbow being the running
  // effect.
  ASSERT_EQ(Led("mode"), "5");
  Image(L"ColorBreatheSliderImage")->SetLeft(kBarLeft + 100);
  Drag(panel::kLedEffectBreathe, 1000);  // not the running effect's slider: nothing sent
  EXPECT_EQ(Led("speed"), "1");
  Image(L"ColorRainbowSliderImage")->SetLeft(kBarLeft + 100);
  Drag(panel::kLedEffectRainbow, 1000);
  EXPECT_EQ(Led("mode"), "5");
  EXPECT_EQ(Led("speed"), "255");
}

TEST_F(LedPageTest, PaletteColourChosenDuringRainbowWaitsForMultiBreathe) {
  page.SelectRainbow();
  EXPECT_EQ(Led("palette", 3), "A9F709") << "the rainbow's own fourth colour";
  AnswerColourDialog(true, 0x123456);
  page.OnShapeMouseDown(*Swatch(L"Color04Shape"));
  EXPECT_EQ(page.State().palette[3], 0x123456);
  EXPECT_EQ(Swatch(L"Color04Shape")->Brush()->Color(), 0x123456u);
  EXPECT_EQ(Led("palette", 3), "A9F709") << "stored, not sent";
  page.SelectMultiBreathe();
  EXPECT_EQ(Led("mode"), "6");
  // The page keeps colours as blue, green, red and the chip lists them as red, green, blue, so
  // 0x123456 reads 563412. The colour was kept in the page's state until this effect sent the
  // palette.
  EXPECT_EQ(Led("palette", 3), "563412");
  EXPECT_EQ(Led("palette", 0), "FF0000");
}

TEST_F(LedPageTest, SwatchColourGoesToItsEffect) {
  AnswerColourDialog(true, 0x00FF00);
  page.OnShapeMouseDown(*Swatch(L"ColorBreatheShape"));
  EXPECT_EQ(Led("colours", panel::kLedModeBreathe), "00FF00");
  AnswerColourDialog(true, 0xFF0000);
  page.OnShapeMouseDown(*Swatch(L"ColorSingleShape"));
  // 0xFF0000 is blue in the page's order. Unlike a palette colour stored during rainbow, a single
  // colour is sent at once and also makes its effect the current one.
  EXPECT_EQ(Led("colours", panel::kLedModeSingle), "0000FF");
  EXPECT_EQ(page.State().deviceMode, panel::kLedModeSingle);
  EXPECT_EQ(Swatch(L"ColorSingleShape")->Pen()->Width(), 3);
  EXPECT_EQ(Swatch(L"ColorBreatheShape")->Pen()->Width(), 1) << "the previous selection loses its outline";
}

TEST_F(LedPageTest, BlackOrCancelInTheColourDialogChangesNothing) {
  // An accepted black counts as no choice, just like a cancel.
  const struct {
    const char* name;
    bool accepted;
    ui::TColor colour;
  } cases[] = {{"black", true, ui::clBlack}, {"cancel", false, 0x123456}};
  page.SelectMultiBreathe();
  for (const auto& c : cases) {
    // The chip's whole line is compared, so any mode, speed or colour that slipped through would
    // show.
    const std::string before = DumpLine("sdk led master 1 ");
    AnswerColourDialog(c.accepted, c.colour);
    page.OnShapeMouseDown(*Swatch(L"Color02Shape"));
    // Each press opens the dialog once and uses up one answer, so the second press needs its own.
    AnswerColourDialog(c.accepted, c.colour);
    page.OnShapeMouseDown(*Swatch(L"ColorSingleShape"));
    EXPECT_EQ(page.State().palette[1], 0x00FFFF) << c.name;
    EXPECT_EQ(page.State().singleColorRgb, 0x0000FF) << c.name;
    EXPECT_EQ(page.State().deviceMode, panel::kLedModeMultiBreathe) << c.name;
    EXPECT_EQ(DumpLine("sdk led master 1 "), before) << c.name;
  }
}

TEST_F(LedPageTest, SkinLoadResetsTheColoursAndTakesItsNumbers) {
  AnswerColourDialog(true, 0x123456);
  page.OnShapeMouseDown(*Swatch(L"Color07Shape"));
  AnswerColourDialog(true, 0x654321);
  page.OnShapeMouseDown(*Swatch(L"ColorBreatheShape"));
  panel::SkinNumbers numbers;
  numbers.ledPageMode = 2;
  numbers.ledFastRightSide = 1;
  // A skin load drops the colours chosen above, for a palette entry as well as for an effect.
  page.TakeSkin(numbers);
  const auto colours = page.SwatchColours();
  // The seven palette colours come first, then the two effect swatches, which both start as red.
  const ui::TColor expected[] = {0x0000FF, 0x00FFFF, 0x008000, 0xFF0000, 0xFF00FF,
                                 0x800080, 0x00FF00, 0x0000FF, 0x0000FF};
  for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(colours[i], expected[i]) << "swatch " << i;
  EXPECT_EQ(page.PageMode(), 2);
  EXPECT_EQ(page.State().fastRightSide, 1);
}

class LedProfileTest : public LedPageTest {
 protected:
  void Write(const wchar_t* key, const wchar_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(L"LED", key, value, kProfile));
  }
  static constexpr wchar_t kProfile[] = L"C:\\led_profile.ini";
};

TEST_F(LedProfileTest, ProfileKeysAreStoredShownAndReadBackInOrder) {
  // Makes the file exist with a foreign section only, so the first load tests a missing [LED]
  // section and not a missing file.
  ASSERT_TRUE(WritePrivateProfileStringW(L"EQ", L"EQEN", L"1", kProfile));
  const auto before = panel::LedProfileValues(page.State());
  page.LoadLEDUI(kProfile);
  EXPECT_EQ(panel::LedProfileValues(page.State()), before) << "no [LED] section keeps the state";

  Write(L"LEDEffectMode", L"3");
  Write(L"LEDMultiBreatheSpeed", L"77");
  Write(L"LEDColor2RGB", L"1193046");  // 0x123456
  Write(L"LEDFastRightSide", L"1");
  page.LoadLEDUI(kProfile);
  const auto values = panel::LedProfileValues(page.State());
  // The values come in a fixed order, and the indexes below depend on it: the second palette
  // colour is entry 13 of 20.
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values.front().first, L"LEDPageMode");
  EXPECT_EQ(values.back(), (std::pair<std::wstring, int>{L"LEDFastRightSide", 1}));
  EXPECT_EQ(values[3], (std::pair<std::wstring, int>{L"LEDEffectMode", 3}));
  EXPECT_EQ(values[6], (std::pair<std::wstring, int>{L"LEDMultiBreatheSpeed", 77}));
  EXPECT_EQ(values[13], (std::pair<std::wstring, int>{L"LEDColor2RGB", 0x123456}));
  EXPECT_EQ(values[1].second, 0) << "an absent key keeps its value";
  // Loading also repaints the swatch, not just the stored value.
  EXPECT_EQ(Swatch(L"Color02Shape")->Brush()->Color(), 0x123456u);
}

TEST_F(LedProfileTest, NonNumericValueStopsTheLoadAfterTheKeysBeforeIt) {
  Write(L"LEDOff", L"1");
  Write(L"LEDBreatheSpeed", L"fast");
  Write(L"LEDRainbowSpeed", L"40");
  // Keys are read one by one in a fixed order and nothing is rolled back: LEDOff before the bad
  // value stays stored, and the 40 after it is never reached.
  EXPECT_THROW(page.LoadLEDUI(kProfile), ui::EConvertError);
  EXPECT_EQ(page.State().off, 1);
  EXPECT_EQ(page.State().breatheSpeed, 1);
  EXPECT_EQ(page.State().rainbowSpeed, 1) << "keys after the bad one are not read";
}

TEST_F(LedPageTest, StartPaletteIsSentOnceWhetherThreadOrWindowTakesIt) {
  CountPaletteSends();
  // Twenty runs, alternating which side is likely to find the palette unsent first. Each uses its
  // own page, since a page sends its start palette only once.
  for (int run = 0; run < 20; ++run) {
    panel::LedPage fresh{window};
    panel::SkinNumbers numbers;
    numbers.ledPageMode = 1;
    fresh.TakeSkin(numbers);
    // Reset just before the start, so that only sends from InitMultiColorLED on are counted.
    paletteSends = 0;
    // Every other run the window is held up among its messages until the
    // thread has woken, so the thread finds the palette unsent first.
    if (run % 2 == 1) app.Post([] { Sleep(250); });
    fresh.InitMultiColorLED();
    EXPECT_TRUE(fresh.EffectThreadRunning());
    fresh.InitMultiColorLED();  // a second activation does nothing
    // Whoever took it finishes the palette; then a while for a second sender
    // to show. Both in real time, which the sends take on a loaded host; the
    // machine's clock runs far faster.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (paletteSends < panel::kPaletteSize && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // An exact count catches both faults of a race: a palette sent twice and a palette cut short.
    EXPECT_EQ(paletteSends, panel::kPaletteSize) << "run " << run;
  }
  // The counter passes calls on, so the colours must also have reached the chip.
  EXPECT_EQ(Led("palette", 6), "00FF00");
  EXPECT_NE(DumpLine("sdk lighting master").find("palette-size 7"), std::string::npos);
}

TEST_F(LedPageTest, WithoutTheLedPageNothingStarts) {
  panel::SkinNumbers numbers;
  // Replaces the mode 1 the fixture set, which would have allowed the start.
  numbers.ledPageMode = 2;
  page.TakeSkin(numbers);
  page.InitMultiColorLED();
  EXPECT_FALSE(page.EffectThreadRunning());
}

TEST_F(LedPageTest, RemovalEndsTheThreadForTheRunAndDestructionThenSendsNothing) {
  page.InitMultiColorLED();
  ASSERT_TRUE(page.EffectThreadRunning());
  // Puts the chip in mode 4, so an off mode sent later would be seen.
  page.SelectBreathe();
  page.ForgetEffectThread();
  EXPECT_FALSE(page.EffectThreadRunning());
  page.InitMultiColorLED();
  EXPECT_FALSE(page.EffectThreadRunning()) << "started once per run";
  // Sends the off mode only if the effect thread was still there to be ended; here it is already
  // gone.
  page.SwitchLEDEffectsOff();
  EXPECT_EQ(Led("mode"), "4") << "no off mode after a removal";
}

TEST_F(LedPageTest, DestructionWithTheThreadSwitchesTheLightsOff) {
  page.InitMultiColorLED();
  page.SelectBreathe();
  // Ends the thread and then leaves the chip in mode 1 at speed 1.
  page.SwitchLEDEffectsOff();
  EXPECT_FALSE(page.EffectThreadRunning());
  EXPECT_EQ(Led("mode"), "1");
  EXPECT_EQ(Led("speed"), "1");
}

// A click that the page's own message processing lets through (a second
// click while the page refreshes) chooses the effect the lights end in: the
// refresh sends the effect chosen by then, not the one it began with.
TEST_F(LedPageTest, AnEffectChosenWhileThePageRefreshesIsTheOneThatStays) {
  // Set directly in the state and not through SelectRainbow, so the chip has been sent nothing
  // before the refresh.
  page.State().effectMode = panel::kLedEffectRainbow;
  // Let through by the refresh's second processing of messages, once the
  // pictures show the effect it began with.
  app.Post([&] { app.Post([&] { page.SelectBreathe(); }); });
  page.RefreshLEDPage();
  EXPECT_EQ(Led("mode"), "4");
  // The page's own record must agree with the chip, or later speed changes would be matched
  // against the wrong effect.
  EXPECT_EQ(page.State().deviceMode, panel::kLedModeBreathe);
}

}  // namespace
}  // namespace test
