/*
 * Checks how a loaded skin reaches the form: which picture a control shows, where it lies, and how
 * pages, window shape, bevels and swatches follow. Load writes a skin to disk and reads it into
 * `skin`; Apply then puts it on the form as `state` selects, so Load has to come first. The tests
 * of the page rule, of bad region files and of bevels and swatches call those steps directly, the
 * last with numbers filled in by hand instead of a skin file.
 */
#include "panel/look/skin_apply.h"

#include <gtest/gtest.h>

#include "panel/look/skin_pages.h"
#include "tests/panel/skin_fixture.h"
#include "tests/support/host_files.h"
#include "ui/region.h"
#include "ui/sysutils.h"

namespace panel {
namespace {

// Form, skin and state live through one test, so a test can apply the same skin again after
// changing just the state. GoogleTest builds a new object for each test, so nothing carries over
// between tests.
struct SkinApplyTest : ::testing::Test {
  // The folder written here has to match `folders` below, which names the same place in three
  // parts; otherwise the settings would be looked for elsewhere.
  void Load(const test::SkinIniSections& sections) {
    fixture.WriteSkin("1920x1080/Graphite", sections);
    LoadSkinSettings(folders, false, skin);
  }
  void Apply(bool regionCut = false) { ApplySkin(*fixture.form, skin, state, folders, regionCut); }
  // A hidden control gives "(hidden)" whatever picture it holds, so a leftover picture cannot pass
  // for a shown one.
  std::wstring Source(const wchar_t* control) const {
    return fixture.Image(control).Visible() ? fixture.Image(control).Picture()->Source() : L"(hidden)";
  }
  // Cuts the path down to the file name. Without a backslash rfind returns npos, and npos + 1
  // wraps to 0, so "(hidden)" comes back whole.
  std::wstring Shown(const wchar_t* control) const {
    const std::wstring source = Source(control);
    return source.substr(source.rfind(L'\\') + 1);
  }

  test::SkinFixture fixture;
  // The root and the screen-size part end in a backslash and the skin name does not; joined they
  // give C:\KV\Skin\1920x1080\Graphite.
  SkinFolders folders{L"C:\\KV\\Skin\\", L"1920x1080\\", L"Graphite"};
  SkinSettings skin;
  DisplayState state;
};

TEST_F(SkinApplyTest, AnEntryPlacesAndSizesItsControlOrHidesIt) {
  // An entry is a picture, then optionally left, top, width and height. The picture names carry
  // their sizes: 40x30.png at the designed place 5,6 ends at 45,36.
  Load({{"Main",
         {"MainFormImage=640x400.png,0,0", "CloseImageUp=40x30.png", "LedImageDown=40x30.png,50,60,70",
          "MainLeftImage1=40x30.png,1,2,3,4"}}});
  Apply();
  const ui::TImage& close = fixture.Image(L"CloseImage");
  EXPECT_EQ(close.Picture()->Source(), L"C:\\KV\\Skin\\1920x1080\\Graphite\\40x30.png");
  EXPECT_EQ(close.BoundsRect(), ui::TRect(5, 6, 45, 36)) << "designed place kept, picture's size taken";
  EXPECT_TRUE(close.AutoSize());

  const ui::TImage& led = fixture.Image(L"LEDImage");
  // Left 50 plus width 70 gives the right edge 120. The entry has no height, so the bottom is
  // worked out from the height the control has.
  EXPECT_EQ(led.BoundsRect(), ui::TRect(50, 60, 120, 60 + led.Height()));
  EXPECT_FALSE(led.AutoSize()) << "a width alone switches auto-size off (the LED is on: its Down entry)";
  // All four numbers are given: 1 + 3 makes the right edge 4 and 2 + 4 the bottom edge 6, whatever
  // the picture's size.
  EXPECT_EQ(fixture.Image(L"MainLeftImage").BoundsRect(), ui::TRect(1, 2, 4, 6));

  EXPECT_FALSE(fixture.Image(L"EQS1Image").Visible()) << "no entry, no picture";
  EXPECT_EQ(std::make_pair(fixture.form->ClientWidth(), fixture.form->ClientHeight()),
            std::make_pair(640, 400))
      << "without RegionCut the window takes the main picture's size";
}

TEST_F(SkinApplyTest, EachControlShowsTheEntryTheStateSelects) {
  Load({{"Main",
         {"LedImageUp=LedUp.png", "LedImageDown=LedDown.png", "PageEQUpImage=EqUp.png",
          "PageEQDownImage=EqDown.png", "PageMicUpImage=MicUp.png", "PageMicDownImage=MicDown.png",
          "MainLeftImage1=Left1.png", "MainLeftImage3=Left3.png"}},
        {"EQ",
         {"EQS1ImageUp=S1Up.png", "EQS1ImageDown=S1Down.png", "EQS2ImageUp=S2Up.png",
          "EQS2ImageDown=S2Down.png"}},
        {"3D", {"D3AlphaIndepImage=Indep.png", "D3AlphaDepImage=Dep.png", "D3AlphaInvImage=Inv.png"}},
        {"Effect",
         {"EffectPicNonImage=PicNon.png", "EffectPicBathroomImage=PicBath.png",
          "EffectButtonBathroomImageUp=BathUp.png", "EffectButtonBathroomImageDown=BathDown.png",
          "EffectButtonStoneGalleryImageUp=StoneUp.png", "EffectButtonStoneGalleryImageDown=StoneDown.png"}},
        {"Mic",
         {"MicBoostImageUp=BoostUp.png", "MicBoostImageDown=BoostDown.png",
          "MicProgressImage=Level.png,10,10,200,8"}},
        {"ENC", {"ENCFunctionUpImage=EncUp.png", "ENCFunctionDownImage=EncDown.png"}},
        {"VoiceMagic",
         {"VMEffect2UpImage=V2Up.png", "VMEffect2DownImage=V2Down.png", "VMFunctionUpImage=VmUp.png",
          "VMFunctionDownImage=VmDown.png"}}});
  // Each case sets one field and leaves the others at their defaults. A chosen button shows its
  // Down picture and the rest their Up picture, so preset 2 gives S1Up and S2Down. The skin has
  // left pictures for pages 1 and 3 alone, so page 6 hides that control, and alpha mode -1 is
  // treated like 0.
  const struct {
    const char* what;
    DisplayState state;
    // The control's name on the form, which can differ from the name of its skin entry: LEDImage
    // is fed by LedImageUp and LedImageDown.
    const wchar_t* control;
    const wchar_t* shown;
  } cases[] = {
      {"LED on", {.ledOn = true}, L"LEDImage", L"LedDown.png"},
      {"LED off", {.ledOn = false}, L"LEDImage", L"LedUp.png"},
      {"EQ page", {.page = 1}, L"PageEQImage", L"EqDown.png"},
      {"EQ page", {.page = 1}, L"PageMicImage", L"MicUp.png"},
      {"Mic page", {.page = 3}, L"PageMicImage", L"MicDown.png"},
      {"Mic page", {.page = 3}, L"MainLeftImage", L"Left3.png"},
      {"LED page", {.page = 6}, L"MainLeftImage", L"(hidden)"},
      {"preset 2", {.eqPreset = 2}, L"EQS1Image", L"S1Up.png"},
      {"preset 2", {.eqPreset = 2}, L"EQS2Image", L"S2Down.png"},
      {"alpha independent", {.alphaMode = 0}, L"D3AlphaImage", L"Indep.png"},
      {"alpha dependent", {.alphaMode = 1}, L"D3AlphaImage", L"Dep.png"},
      {"alpha inverse", {.alphaMode = 2}, L"D3AlphaImage", L"Inv.png"},
      {"alpha independent", {.alphaMode = -1}, L"D3AlphaImage", L"Indep.png"},
      {"bathroom", {.effect = 3}, L"EffectPicImage", L"PicBath.png"},
      {"nothing", {.effect = 1}, L"EffectPicImage", L"PicNon.png"},
      // The button of tag 18 (named after the stone gallery) is the bathroom's.
      {"bathroom", {.effect = 3}, L"EffectButtonStoneGalleryImage", L"BathDown.png"},
      {"bathroom", {.effect = 3}, L"EffectButtonBathroomImage", L"StoneUp.png"},
      {"stone gallery", {.effect = 5}, L"EffectButtonBathroomImage", L"StoneDown.png"},
      {"boost", {.micBoost = true}, L"MicBoostImage", L"BoostDown.png"},
      {"ENC on", {.encOn = true}, L"ENCFunctionImage", L"EncDown.png"},
      {"ENC off", {.encOn = false}, L"ENCFunctionImage", L"EncUp.png"},
      {"VoiceMagic on", {.vmOn = true}, L"VMFunctionImage", L"VmDown.png"},
      {"voice 2", {.vmMode = 2}, L"VMEffect2Image", L"V2Down.png"},
      {"no voice", {.vmMode = 0}, L"VMEffect2Image", L"V2Up.png"},
  };
  for (const auto& c : cases) {
    // The whole state is replaced, so no field stays set from the case before. The form is kept,
    // so Apply must also change or hide what the last case showed.
    state = c.state;
    Apply();
    EXPECT_EQ(Shown(c.control), c.shown) << c.what;
  }
  // The entry asks for a width of 200, so a plain placement as for other controls would fail here.
  EXPECT_EQ(fixture.Image(L"MicProgressImage").Width(), 0) << "the level bar starts empty";
}

TEST_F(SkinApplyTest, PicturesOwnedElsewhereAreLeftAlone) {
  // The skin does hold an entry for each of the three controls, so an empty picture means that
  // ApplySkin passed the control over, not that it had nothing to load.
  Load({{"Main", {"DeviceActiveUpImage=In.png"}},
        {"Effect", {"EffectTheaterUpImage=Theater.png"}},
        {"LED", {"ColorBreatheBarImage=Bar.png"}}});
  Apply();
  EXPECT_TRUE(fixture.Image(L"DeviceInImage").Picture()->Empty());
  EXPECT_TRUE(fixture.Image(L"EffectTheaterImage").Picture()->Empty());
  EXPECT_TRUE(fixture.Image(L"ColorBreatheBarImage").Picture()->Empty());
}

// A file that exists but holds no picture raises EInvalidGraphic, and one that cannot be opened
// raises EFOpenError. ApplySkin lets both through, so its callers have to expect them.
TEST_F(SkinApplyTest, APictureThatCannotBeLoadedFailsWithTheFileError) {
  Load({{"Main", {"CloseImageUp=Close.png"}}});
  fixture.WriteSkinFile("1920x1080/Graphite/Close.png", "not a picture");
  EXPECT_THROW(Apply(), ui::EInvalidGraphic);
  Load({{"Main", {"CloseImageUp=Gone.bmp"}}});
  EXPECT_THROW(Apply(), ui::EFOpenError);
}

TEST_F(SkinApplyTest, TheRegionFileShapesTheWindow) {
  Load({{"Main", {"MainFormImage=640x400.png"}}});
  ui::TRegion region;
  // Two overlapping rectangles make a 640x400 window without its 2x2 corners. The point 0,0 lies
  // above the first, which starts at y 2, and left of the second, which starts at x 2.
  region.rects = {{0, 2, 640, 398}, {2, 0, 638, 400}};
  region.bounds = {0, 0, 640, 400};
  const std::vector<uint8_t> data = ui::RegionToData(region);
  fixture.WriteSkinFile("1920x1080/Graphite/MainForm_Frame.rgn", std::string(data.begin(), data.end()));

  Apply(/*regionCut=*/true);
  ASSERT_TRUE(fixture.form->Region().has_value());
  EXPECT_EQ(fixture.form->Region()->rects.size(), 2u);
  EXPECT_FALSE(fixture.form->Region()->Contains({0, 0})) << "the corner is cut";
  EXPECT_EQ(std::make_pair(fixture.form->ClientWidth(), fixture.form->ClientHeight()),
            std::make_pair(640, 400));

  // Data too short for a region gives the same error as a missing file, so a caller cannot tell
  // the two apart by type.
  fixture.WriteSkinFile("1920x1080/Graphite/MainForm_Frame.rgn", "short");
  EXPECT_THROW(ApplyWindowRegion(*fixture.form, folders.RegionFile()), ui::EFOpenError);
  EXPECT_THROW(ApplyWindowRegion(*fixture.form, L"C:\\KV\\Skin\\none.rgn"), ui::EFOpenError);
}

TEST_F(SkinApplyTest, ThePageRuleShowsEntriesOfEveryPageAndOfTheCurrentOne) {
  // The LED's one entry is "(null)", which counts as no picture: LEDImage is in none of the
  // expected lists below.
  Load({{"Main", {"CloseImageUp=Close.png", "LedImageUp=(null)"}},
        {"EQ", {"EQS1ImageUp=S1.png", "EQS1ImageDown=S1d.png", "EQ60HzBarDownImage=Bar.png"}},
        {"Mic", {"MicBoostImageUp=Boost.png"}},
        {"Effect", {"EffectTheaterUpImage=Theater.png"}},
        {"LED", {"ColorBreatheBarImage=LedBar.png"}}});
  // The equalizer bar shows on each page tried although its entry stands in [EQ], while EQS1Image
  // from the same section shows on page 1 alone. The section therefore does not settle the page by
  // itself.
  const struct {
    int page, ledPageMode;
    std::vector<std::wstring> shown;
  } cases[] = {
      {1, 1, {L"CloseImage", L"EQS1Image", L"EQ60HzBarDownImage"}},
      {3, 1, {L"CloseImage", L"EQ60HzBarDownImage", L"MicBoostImage"}},
      {2, 1, {L"CloseImage", L"EQ60HzBarDownImage", L"EffectTheaterImage"}},
      {6, 1, {L"CloseImage", L"EQ60HzBarDownImage", L"ColorBreatheBarImage"}},
      {6, 2, {L"CloseImage", L"EQ60HzBarDownImage"}},  // the LED settings are a dialog
  };
  for (const auto& c : cases) {
    state.page = c.page;
    // The rule runs on the same form for each case, so it has to hide the controls of the page
    // before as well as show the new ones.
    ApplyPageRule(*fixture.form, skin, state, c.ledPageMode);
    std::vector<std::wstring> shown;
    // Names are collected in this order, and the expected lists have to keep it because vectors
    // compare element by element.
    for (const wchar_t* control : {L"CloseImage", L"LEDImage", L"EQS1Image", L"EQ60HzBarDownImage",
                                   L"MicBoostImage", L"EffectTheaterImage", L"ColorBreatheBarImage"}) {
      if (fixture.Image(control).Visible()) shown.push_back(control);
    }
    EXPECT_EQ(shown, c.shown) << "page " << c.page << ", LEDPageMode " << c.ledPageMode;
    // The colour swatches go with the LED page: shown on page 6 in mode 1, hidden in mode 2 and on
    // other pages.
    const bool swatches = c.page == 6 && c.ledPageMode == 1;
    EXPECT_EQ(dynamic_cast<ui::TShape&>(*fixture.form->FindComponent(L"Color01Shape")).Visible(), swatches);
  }
}

TEST_F(SkinApplyTest, BevelLinesAndSwatchesFollowTheSkinNumbers) {
  SkinNumbers numbers;
  numbers.bevelLine = true;
  // The flag says that the skin gives a place; left, top, width, height and shape follow. So 10 +
  // 12 gives the right edge 22, 11 + 13 the bottom edge 24, and shape 4 is the rounded rectangle.
  numbers.swatches[0] = {true, 10, 11, 12, 13, 4};
  // With the flag off the four 90s must be ignored; this slot belongs to ColorSingleShape.
  numbers.swatches[7] = {false, 90, 90, 90, 90, 2};
  std::array<ui::TColor, kSwatchKeys.size()> colours{};
  colours[0] = 0x0000FF;
  ApplyBevelLines(*fixture.form, numbers);
  PlaceSwatches(*fixture.form, numbers, colours);

  EXPECT_TRUE(dynamic_cast<ui::TBevel&>(*fixture.form->FindComponent(L"Bevel2")).Visible());
  // The bevel flag does not reach all bevels: Bevel5 stays hidden although the flag is on.
  EXPECT_FALSE(dynamic_cast<ui::TBevel&>(*fixture.form->FindComponent(L"Bevel5")).Visible());
  auto& first = dynamic_cast<ui::TShape&>(*fixture.form->FindComponent(L"Color01Shape"));
  EXPECT_EQ(first.BoundsRect(), ui::TRect(10, 11, 22, 24));
  EXPECT_EQ(first.Shape(), ui::TShapeType::stRoundRect);
  EXPECT_EQ(first.Pen()->Color(), ui::clBlack);
  EXPECT_EQ(first.Brush()->Color(), 0x0000FFu);
  auto& single = dynamic_cast<ui::TShape&>(*fixture.form->FindComponent(L"ColorSingleShape"));
  EXPECT_EQ(single.BoundsRect(), ui::TRect(1, 2, 4, 6)) << "not given: designed place kept";

  // Shape numbers outside 1 to 6, here 0 and 9, fall back to the circle that 1 stands for.
  const struct {
    int shape;
    ui::TShapeType type;
  } shapes[] = {{1, ui::TShapeType::stCircle},    {2, ui::TShapeType::stEllipse},
                {3, ui::TShapeType::stRectangle}, {5, ui::TShapeType::stRoundSquare},
                {6, ui::TShapeType::stSquare},    {0, ui::TShapeType::stCircle},
                {9, ui::TShapeType::stCircle}};
  // `first` refers to the control on the form, so it shows each new placement without being looked
  // up again.
  for (const auto& s : shapes) {
    numbers.swatches[0].shape = s.shape;
    PlaceSwatches(*fixture.form, numbers, colours);
    EXPECT_EQ(first.Shape(), s.type) << s.shape;
  }
}

}  // namespace
}  // namespace panel
