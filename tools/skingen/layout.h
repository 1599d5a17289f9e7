// The panel's skin layout at the base scale (the 800 × 520 window), shared by
// every skin: skins differ in colours, not in geometry, so that one set of
// language files fits them all.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

// What a picture shows; the painter draws each kind in the skin's colours.
enum class Kind {
  Background,
  Panel,
  Logo,
  AboutLogo,
  Minimize,
  Close,
  MenuButton,
  LedButton,
  Headset,
  StatusDot,
  Tab,
  PageBadge,
  Toggle,
  Button,
  Preset,
  Track,
  TrackFill,
  Knob,
  Scale,
  Line,
  Channel,
  Link,
  Mode,
  EffectButton,
  EffectIcon,
  EffectArt,
  MicArt,
  Pill,
  ValueBox,
  LevelFill,
  Listener,
  Speaker,
  MotionButton,
  Radio,
  SpeedTrack,
  SpeedKnob,
  VoiceCard,
};

// One image key of SkinSetting.ini and the picture it names.
struct Element {
  QString section;
  QString key;
  QString file;  // picture file below the skin folder
  Kind kind;
  QRect rect;   // base-scale window coordinates (About: the About window's)
  int page;     // written as the sixth item; 0 = every page
  int variant;  // kind-specific: page, effect, channel, glyph…
  bool down;    // the pressed / selected / "on" picture
};

// Number keys of SkinSetting.ini that describe geometry rather than pictures.
struct SkinNumbers {
  int eqSliderTop, eqSliderTravel;
  int micSliderTop, micSliderTravel;
  int micProgressLength;
  int encSliderTop, encSliderTravel;
  int virtualCenterX, virtualCenterY, virtualRadius;
  int ledFastRightSide;
  struct Swatch {
    QString key;
    QRect rect;
    int shape;
  };
  std::vector<Swatch> swatches;
};

inline constexpr int kBaseWidth = 800;
inline constexpr int kBaseHeight = 520;
inline constexpr int kSpeakerSize = 40;  // speaker icons; their top-left moves on the circle

// Every image key, section by section in the engine's order.
const std::vector<Element>& SkinElements();
const SkinNumbers& BaseNumbers();
// Corner radius of the window outline at the base scale.
inline constexpr int kWindowCornerRadius = 16;
