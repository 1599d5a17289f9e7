/*
 * Describes the skin at its base size: which picture each section and key names, what kind of
 * control it is, and where it lies. SkinElements builds the list once, with the Add functions
 * writing through one Builder in a fixed order; BaseNumbers gives the slider, circle and swatch
 * figures. AddVirtual needs BaseNumbers while the list is being built, so BaseNumbers must not
 * call SkinElements. Several figures stand both in the rectangles and in BaseNumbers and have to
 * change together.
 */
#include "tools/skingen/layout.h"

#include <cmath>

namespace {

// Appends to a vector it does not own, which must outlive it. Section sets the name and page that
// later One and Twin calls use, so it has to come before them.
class Builder {
 public:
  explicit Builder(std::vector<Element>* out) : out_(out) {}

  void Section(const QString& section, int page) {
    section_ = section;
    page_ = page;
  }
  void One(const QString& key, const QString& file, Kind kind, QRect rect, int variant = 0, bool down = false,
           int page = -1) {
    // A negative page stands for the section's page; a given one counts for this element alone.
    out_->push_back({section_, key, file, kind, rect, page < 0 ? page_ : page, variant, down});
  }
  // An Up/Down pair of keys over one control.
  void Twin(const QString& upKey, const QString& downKey, const QString& stem, Kind kind, QRect rect,
            int variant = 0) {
    // Both states share rectangle and variant and differ in key, file and `down`: the stem "Close"
    // gives CloseUp.png and CloseDown.png.
    One(upKey, stem + "Up.png", kind, rect, variant, false);
    One(downKey, stem + "Down.png", kind, rect, variant, true);
  }

 private:
  std::vector<Element>* out_;
  QString section_;
  int page_ = 0;
};

void AddMain(Builder& b) {
  b.Section("Main", 0);
  b.One("MainFormImage", "MainForm.bmp", Kind::Background, {0, 0, kBaseWidth, kBaseHeight});
  b.Twin("CloseImageUp", "CloseImageDown", "Close", Kind::Close, {756, 12, 28, 24});
  b.Twin("MinimizeImageUp", "MinimizeImageDown", "Minimize", Kind::Minimize, {722, 12, 28, 24});
  b.One("DeviceActiveImage", "Headset.png", Kind::Headset, {40, 376, 100, 72});
  const char* menus[] = {"Menu1", "Menu2", "Menu3"};
  for (int i = 0; i < 3; ++i) {
    // The three menus use the same two pictures and step by 92, so their left edges are 430, 522
    // and 614.
    b.Twin(QString(menus[i]) + "ImageUp", QString(menus[i]) + "ImageDown", "Menu", Kind::MenuButton,
           {430 + i * 92, 12, 84, 26});
  }
  b.One("LogoImage", "Logo.png", Kind::Logo, {20, 12, 150, 28});
  b.Twin("LedImageUp", "LedImageDown", "Led", Kind::LedButton, {384, 12, 36, 26});
  for (int i = 1; i <= 4; ++i) {
    // Four badges in one spot; the variant is the number in the file name.
    b.One(QString("MainLeftImage%1").arg(i), QString("PageBadge%1.png").arg(i), Kind::PageBadge,
          {204, 66, 28, 28}, i);
  }
  b.Twin("DeviceActiveUpImage", "DeviceActiveDownImage", "DotIn", Kind::StatusDot, {24, 472, 12, 12}, 1);
  b.Twin("DeviceUnActiveUpImage", "DeviceUnActiveDownImage", "DotOut", Kind::StatusDot, {24, 494, 12, 12}, 0);
  // Tabs in the sidebar, top to bottom; the variant is the page they open.
  struct Tab {
    const char* name;
    int page;
    // Place in the sidebar in steps of 36 pixels, kept apart from the page because the orders
    // differ: page 7 sits in row 5, above page 6 in row 6. No tab takes row 1.
    int row;
  };
  const Tab tabs[] = {{"EQ", 1, 0},  {"Effect", 2, 2}, {"Mic", 3, 3},     {"Virtual7p1", 4, 4},
                      {"LED", 6, 6}, {"ENC", 7, 5},    {"VMEffect", 8, 7}};
  for (const Tab& t : tabs) {
    const QRect rect(12, 76 + t.row * 36, 164, 32);
    b.One(QString("Page%1UpImage").arg(t.name), QString("Tab%1Up.png").arg(t.name), Kind::Tab, rect, t.page);
    b.One(QString("Page%1DownImage").arg(t.name), QString("Tab%1Down.png").arg(t.name), Kind::Tab, rect,
          t.page, true);
  }
}

// The five band columns of the equalizer (centre x).
constexpr int kBandX[] = {300, 392, 484, 576, 668};
constexpr int kSliderTop = 130;
constexpr int kTravel = 120;
constexpr int kKnobW = 40, kKnobH = 20;

// 120 of travel plus 20 of knob: at the lowest position the knob's bottom edge meets the bar's
// end.
QRect Bar(int cx, int top) { return {cx - 4, top, 8, kTravel + kKnobH}; }
// Halfway along the travel: for top 130 the knob covers 190 to 210, centred on a bar that runs
// from 130 to 270.
QRect KnobAt(int cx, int top) { return {cx - kKnobW / 2, top + kTravel / 2, kKnobW, kKnobH}; }

void AddEq(Builder& b) {
  b.Section("EQ", 1);
  b.One("Back_EQImage", "PanelEQ.bmp", Kind::Panel, {188, 52, 600, 440}, 1);
  b.Twin("EQEQENImageUp", "EQEQENImageDown", "Toggle", Kind::Toggle, {244, 66, 96, 28});
  b.Twin("EQ3DENImageUp", "EQ3DENImageDown", "Toggle", Kind::Toggle, {348, 66, 96, 28});
  b.Twin("EQResetImageUp", "EQResetImageDown", "Button", Kind::Button, {680, 66, 92, 28});
  for (int i = 0; i < 4; ++i) {
    b.Twin(QString("EQS%1ImageUp").arg(i + 1), QString("EQS%1ImageDown").arg(i + 1), "Preset", Kind::Preset,
           {244 + i * 86, 430, 78, 28});
  }
  for (int i = 0; i < 5; ++i) {
    // Centred under each band, 10 pixels below the bars, which end at 270.
    b.One(QString("EQButtonLineImage%1").arg(i + 1), "LineShort.png", Kind::Line,
          {kBandX[i] - 30, 280, 60, 2});
  }
  b.One("EQGraduationImage", "EqScale.png", Kind::Scale, {214, kSliderTop, 44, kTravel + kKnobH}, 1);
  const char* bands[] = {"60Hz", "300Hz", "1200Hz", "3600Hz", "12000Hz"};
  for (int i = 0; i < 5; ++i)
    b.One(QString("EQ%1BarImage").arg(bands[i]), "BarLit.png", Kind::Track, Bar(kBandX[i], kSliderTop), 1);
  for (int i = 0; i < 5; ++i) {
    b.One(QString("EQ%1SliderImage").arg(bands[i]), "Knob.png", Kind::Knob, KnobAt(kBandX[i], kSliderTop));
  }
  for (int i = 0; i < 5; ++i) {
    // Same rectangle as the lit bar of that band, so the two pictures have to line up pixel for
    // pixel.
    b.One(QString("EQ%1BarDownImage").arg(bands[i]), "BarUnlit.png", Kind::TrackFill,
          Bar(kBandX[i], kSliderTop));
  }
}

void Add3D(Builder& b) {
  b.Section("3D", 5);
  b.One("Back_3DImage", "Panel3D.bmp", Kind::Panel, {188, 52, 600, 440}, 5);
  b.Twin("D33DENImageUp", "D33DENImageDown", "Toggle", Kind::Toggle, {244, 66, 96, 28});
  b.Twin("D3FBMImageUp", "D3FBMImageDown", "Toggle", Kind::Toggle, {348, 66, 96, 28});
  b.Twin("D3ResetImageUp", "D3ResetImageDown", "Button", Kind::Button, {680, 66, 92, 28});
  // The sliders' rows are the panel's own (105 for 15 down to 225 for 0),
  // so the tracks start there and the channel names sit below them.
  b.One("D3LChannelImage", "ChannelL.png", Kind::Channel, {262, 280, 156, 24}, 0);
  b.One("D3RChannelImage", "ChannelR.png", Kind::Channel, {562, 280, 156, 24}, 1);
  b.One("D3ConnectionImage", "Link.png", Kind::Link, {470, 150, 40, 40});
  const char* modes[] = {"Indep", "Dep", "Inv"};
  for (int m = 0; m < 3; ++m) {
    // The three mode pictures share one rectangle. Variants 0 to 2 are the alpha modes; the beta
    // modes below add 10, so the variant alone tells the two groups apart.
    b.One(QString("D3Alpha%1Image").arg(modes[m]), QString("Alpha%1.png").arg(modes[m]), Kind::Mode,
          {244, 430, 150, 28}, m);
  }
  for (int m = 0; m < 3; ++m) {
    b.One(QString("D3Beta%1Image").arg(modes[m]), QString("Beta%1.png").arg(modes[m]), Kind::Mode,
          {404, 430, 150, 28}, 10 + m);
  }
  b.One("D3ButtonLineImage1", "LineVShort.png", Kind::Line, {454, 70, 2, 20});
  b.One("D3ButtonLineImage2", "LineLong.png", Kind::Line, {204, 412, 568, 2});
  // Left alpha, left beta, right alpha, right beta columns.
  const int cols[] = {300, 380, 600, 680};
  const char* names[] = {"LAlpha", "LBeta", "RAlpha", "RBeta"};
  // The knob's 120 pixels of travel cover 15 steps, 8 pixels each.
  constexpr int top = 105;
  for (int i = 0; i < 4; ++i) {
    // Odd columns are the beta ones, so i % 2 picks their scale picture and variant 3.
    b.One(QString("D3%1GraduationImage").arg(names[i]), i % 2 ? "ScaleBeta.png" : "ScaleAlpha.png",
          Kind::Scale, {cols[i] - 40, top, 22, kTravel + kKnobH + 22}, i % 2 ? 3 : 2);
  }
  for (int i = 0; i < 4; ++i)
    b.One(QString("D3%1BarImage").arg(names[i]), "Bar.png", Kind::Track, Bar(cols[i], top));
  for (int i = 0; i < 4; ++i) {
    b.One(QString("D3%1SliderImage").arg(names[i]), "Knob.png", Kind::Knob, KnobAt(cols[i], top));
  }
}

void AddEffect(Builder& b) {
  b.Section("Effect", 2);
  b.One("Back_EffectImage", "PanelEffect.bmp", Kind::Panel, {188, 52, 600, 440}, 2);
  const char* effects[] = {"Non", "Theater", "Bathroom", "Livingroom", "StoneGallery"};
  for (int i = 0; i < 5; ++i) {
    b.Twin(QString("EffectButton%1ImageUp").arg(effects[i]),
           QString("EffectButton%1ImageDown").arg(effects[i]), "EffectButton", Kind::EffectButton,
           {204, 110 + i * 58, 180, 46});
  }
  for (int i = 0; i < 4; ++i) {
    // The first button ends at 156 and the next begins at 168; the 2-pixel line at 161 leaves 5
    // pixels on either side.
    b.One(QString("EffectButtonLineImage%1").arg(i + 1), "LineEffect.png", Kind::Line,
          {216, 161 + i * 58, 156, 2});
  }
  for (int i = 0; i < 5; ++i) {
    b.One(QString("EffectPic%1Image").arg(effects[i]), QString("Effect%1.png").arg(effects[i]),
          Kind::EffectArt, {400, 110, 372, 338}, i);
  }
  // The icons on the buttons, in the order the engine lists them.
  const int order[] = {0, 1, 4, 3, 2};
  for (int i : order) {
    // `order` changes just the sequence in the list. The position comes from i, so each icon stays
    // on its own button, 7 pixels from its top: (46 - 32) / 2.
    const QRect rect(214, 117 + i * 58, 32, 32);
    b.One(QString("Effect%1UpImage").arg(effects[i]), QString("EffectIcon%1Up.png").arg(effects[i]),
          Kind::EffectIcon, rect, i);
    b.One(QString("Effect%1DownImage").arg(effects[i]), QString("EffectIcon%1Down.png").arg(effects[i]),
          Kind::EffectIcon, rect, i, true);
  }
}

void AddMic(Builder& b) {
  b.Section("Mic", 3);
  b.One("Back_MicImage", "PanelMic.bmp", Kind::Panel, {188, 52, 600, 440}, 3);
  b.Twin("MicBoostImageUp", "MicBoostImageDown", "Toggle", Kind::Toggle, {244, 66, 96, 28});
  b.Twin("MicMuteImageUp", "MicMuteImageDown", "Toggle", Kind::Toggle, {348, 66, 96, 28});
  b.Twin("MicMonitorImageUp", "MicMonitorImageDown", "Toggle", Kind::Toggle, {452, 66, 96, 28});
  b.One("MicButtonLineImage", "LineLong.png", Kind::Line, {204, 106, 568, 2});
  b.One("MicPicImage", "Microphone.png", Kind::MicArt, {220, 140, 120, 200});
  // The width of 160 is also micProgressLength in BaseNumbers.
  b.One("MicProgressImage", "Level.png", Kind::LevelFill, {600, 236, 160, 12});
  b.One("MicGainImage", "PillGain.png", Kind::Pill, {388, 118, 120, 24});
  b.One("MicGraduationImage", "MicScale.png", Kind::Scale, {396, 150, 40, kTravel + kKnobH}, 4);
  // Column at 460 with top 150, the value BaseNumbers gives as micSliderTop.
  b.One("MicBarImage", "BarLit.png", Kind::Track, Bar(460, 150), 1);
  b.One("MicSliderImage", "Knob.png", Kind::Knob, KnobAt(460, 150));
  b.One("MicValueImage", "Value.png", Kind::ValueBox, {512, 204, 64, 32});
  b.One("MicBarDownImage", "BarUnlit.png", Kind::TrackFill, Bar(460, 150), 0, false, 3);
}

void AddVirtual(Builder& b) {
  b.Section("Virtual7ch1", 4);
  b.One("Back_Virtual7p1Image", "PanelVirtual.bmp", Kind::Panel, {188, 52, 600, 440}, 4);
  b.Twin("VirtualEnableImageUp", "VirtualEnableImageDown", "Toggle", Kind::Toggle, {244, 66, 96, 28});
  const char* motions[] = {"Clockwise", "Counterclockwise", "Enlarge", "Narrow"};
  for (int i = 0; i < 4; ++i) {
    b.Twin(QString("Virtual%1UpImage").arg(motions[i]), QString("Virtual%1DownImage").arg(motions[i]),
           QString("Motion%1").arg(motions[i]), Kind::MotionButton, {204 + i * 144, 446, 136, 32}, i);
  }
  b.Twin("VirtualResetUpImage", "VirtualResetDownImage", "Button", Kind::Button, {680, 66, 92, 28});
  // Its centre, (490, 270), is the one BaseNumbers derives the speakers' circle from.
  b.One("VirtualPicImage", "Listener.png", Kind::Listener, {330, 110, 320, 320});
  const char* speakers[] = {"C", "L", "LS", "LB", "RB", "RS", "R", "SUB"};
  // Default arrangement: front speakers ahead, surrounds at the sides and
  // behind, the subwoofer just in front of the listener.
  const int angles[] = {90, 120, 180, 235, 305, 0, 60, 90};
  const SkinNumbers& n = BaseNumbers();
  for (int i = 0; i < 8; ++i) {
    // Degrees run counter-clockwise from the right; y grows downwards, hence the minus sign for
    // the sine. 90 puts C straight above the centre. SUB has the same angle, so its distance of 60
    // instead of 130 is what keeps the two apart.
    const double radians = angles[i] * 3.14159265 / 180.0;
    const double distance = i == 7 ? 60.0 : n.virtualRadius;
    const int x = static_cast<int>(n.virtualCenterX + std::cos(radians) * distance);
    const int y = static_cast<int>(n.virtualCenterY - std::sin(radians) * distance);
    b.One(QString("Virtual%1Image").arg(speakers[i]), QString("Speaker%1.png").arg(speakers[i]),
          Kind::Speaker, {x, y, kSpeakerSize, kSpeakerSize}, i);
  }
  for (int i = 0; i < 3; ++i) {
    // The gaps between the motion buttons are 8 wide; the first runs from 340 to 348, with the
    // line at 343 to 345.
    b.One(QString("VirtualButtonLineImage%1").arg(i + 1), "LineV.png", Kind::Line,
          {343 + i * 144, 450, 2, 24});
  }
}

void AddLed(Builder& b) {
  b.Section("LED", 6);
  const char* bars[] = {"Breathe", "Rainbow", "Pulsating"};
  for (int i = 0; i < 3; ++i) {
    b.One(QString("Color%1BarImage").arg(bars[i]), QString("Speed%1.png").arg(bars[i]), Kind::SpeedTrack,
          {440, 177 + i * 52, 220, 10}, i);
  }
  for (int i = 0; i < 3; ++i) {
    // Knobs start at the left end of their tracks; 24 high at 170 and 10 high at 177, both centre
    // on 182.
    b.Twin(QString("Color%1SliderUpImage").arg(bars[i]), QString("Color%1SliderDownImage").arg(bars[i]),
           "SpeedKnob", Kind::SpeedKnob, {440, 170 + i * 52, 16, 24});
  }
  // Rows: single colour, breathe, rainbow, multi-breathe, off.
  const char* checks[] = {"Breathe", "Rainbow", "Pulsating", "LEDOff", "Single"};
  // Row of each name above, since the list order is not the screen order: Single is last but has
  // row 0, at y 120; LEDOff has row 4, at y 328.
  const int rows[] = {1, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) {
    b.Twin(QString("Color%1CheckUpImage").arg(checks[i]), QString("Color%1CheckDownImage").arg(checks[i]),
           "Radio", Kind::Radio, {212, 120 + rows[i] * 52, 22, 22});
  }
}

void AddEnc(Builder& b) {
  b.Section("ENC", 7);
  b.Twin("ENCFunctionUpImage", "ENCFunctionDownImage", "Toggle", Kind::Toggle, {244, 66, 96, 28});
  // There is no separate track element here: this 72-wide picture spans 412 to 484, and the knob's
  // column at 464 lies within it.
  b.One("ENCBarImage", "EncBar.png", Kind::Scale, {412, 150, 72, kTravel + kKnobH}, 5);
  b.One("ENCSliderImage", "Knob.png", Kind::Knob, KnobAt(464, 150));
  b.One("ENCValueImage", "Value.png", Kind::ValueBox, {516, 204, 64, 32});
}

void AddVoiceMagic(Builder& b) {
  b.Section("VoiceMagic", 8);
  const char* effects[] = {"None", "1", "2", "3", "4"};
  for (int i = 0; i < 5; ++i) {
    // Cards are 108 wide and step by 116, leaving gaps of 8; the fifth ends at 776.
    b.Twin(QString("VMEffect%1UpImage").arg(effects[i]), QString("VMEffect%1DownImage").arg(effects[i]),
           QString("Voice%1").arg(effects[i]), Kind::VoiceCard, {204 + i * 116, 140, 108, 120}, i);
  }
  b.Twin("VMFunctionUpImage", "VMFunctionDownImage", "Toggle", Kind::Toggle, {244, 66, 96, 28});
}

std::vector<Element> Build() {
  std::vector<Element> out;
  Builder b(&out);
  AddMain(b);
  AddEq(b);
  Add3D(b);
  AddEffect(b);
  AddMic(b);
  AddVirtual(b);
  // About has a LogoImage key as Main does; the section tells the two keys apart.
  b.Section("About", 0);
  b.One("LogoImage", "AboutLogo.png", Kind::AboutLogo, {16, 20, 57, 49});
  AddLed(b);
  AddEnc(b);
  AddVoiceMagic(b);
  return out;
}

}  // namespace

const std::vector<Element>& SkinElements() {
  // Built on the first call; later calls return the same list.
  static const std::vector<Element> elements = Build();
  return elements;
}

const SkinNumbers& BaseNumbers() {
  static const SkinNumbers numbers = [] {
    SkinNumbers n{};
    n.eqSliderTop = kSliderTop;
    n.eqSliderTravel = kTravel;
    n.micSliderTop = 150;
    n.micSliderTravel = kTravel;
    n.micProgressLength = 160;
    n.encSliderTop = 150;
    n.encSliderTravel = kTravel;
    // The icons' top-left corner moves on the circle, so the centre lies half
    // an icon up and left of the listener's head.
    n.virtualCenterX = 490 - kSpeakerSize / 2;
    n.virtualCenterY = 270 - kSpeakerSize / 2;
    n.virtualRadius = 130;
    n.ledFastRightSide = 1;
    // arg pads the number to two digits with zeros, giving Color01Shape to Color07Shape; their
    // left edges are 48 apart, from 244 to 532.
    for (int i = 0; i < 7; ++i)
      n.swatches.push_back(
          {QString("Color%1Shape").arg(i + 1, 2, 10, QChar('0')), {244 + i * 48, 420, 32, 32}, 1});
    // These two are 52 apart vertically, the row step of AddLed.
    n.swatches.push_back({"ColorSingleShape", {690, 118, 30, 30}, 4});
    n.swatches.push_back({"ColorBreatheShape", {690, 170, 30, 30}, 4});
    return n;
  }();
  return numbers;
}
