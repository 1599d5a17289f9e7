// Virtual 7.1: eight speaker icons around a listener, switched on and off by
// 7ch1-EN, turned clockwise or counter-clockwise, narrowed or enlarged one
// step per timer tick, dragged one by one, and reset. Every change goes to
// the device as on/off plus the 68-byte block of distances and angles.
#pragma once

#include <array>
#include <string>

#include "panel/sound/sound_window.h"
#include "panel/sound/virtual71_geometry.h"
#include "ui/graphic_controls.h"

namespace panel {

inline constexpr int kVirtual71EnableTag = 47;
inline constexpr int kVirtual71ResetTag = 48;
inline constexpr int kRotateCwTag = 49;
inline constexpr int kRotateCcwTag = 50;
inline constexpr int kNarrowTag = 52;
inline constexpr int kEnlargeTag = 53;

// The held motion; at most one is on at a time.
enum class SpeakerMotion { None, RotateCw, RotateCcw, Narrow, Enlarge };

using SpeakerPolars = std::array<SpeakerPolar, kSpeakerChannels>;

class Virtual71 {
 public:
  Virtual71(SoundWindow& window, const SoundSettings& settings);

  // Construction: the polar state from where the icons stand.
  void TakeIconPositions() { ComputeSpeakerPolar(true); }
  // RESET and construction: the default profile's positions (DefaultIni 1)
  // or the default arrangement, then sent.
  void LayoutVirtual71();
  // Each icon at a profile's [Virtual7ch1] "left,top"; one whose entry is
  // missing or not two numbers stays where it is.
  void PlaceIconsFrom(const std::wstring& profile);

  // 7ch1-EN: the switch turned; true when it is now on. ApplyEnable then
  // sends it (the window switches 3D sound off in between when the two
  // exclude each other) and stops the rotation when it went off.
  bool ToggleEnable();
  void ApplyEnable();
  // CW and CCW act only with virtual 7.1 on; each motion button switches
  // the other three off.
  void ToggleMotion(int tag);
  // One 20 ms step of the held motion, then the new positions sent.
  void AdvanceMotion();
  SpeakerMotion Motion() const { return motion_; }
  // The 20 ms timer runs only while a motion is held and no icon is: a tick
  // without a motion does nothing, and an idle panel should not wake for it.
  void UpdateSpeakerTimer();

  // An icon's drag, by the cursor in window pixels: true when the press
  // took an icon (only with a device).
  bool PressIcon(int tag, ui::TPoint cursor);
  void DragTo(ui::TPoint cursor);
  void EndDrag();

  // Where the icons stand as polar pairs (with `keepPolar`, into the polar
  // state too) and what is sent.
  void ComputeSpeakerPolar(bool keepPolar);
  // With a device: on/off and the block; the block's SDK result.
  int SendVirtual71();
  int SendScalar();
  int SendOnOff(bool on);
  // The icon at `polar`, whose angle then moves one step back (-1), on
  // (+1) or stays (any other step).
  void PlaceSpeaker(ui::TImage& icon, SpeakerPolar& polar, int step);
  void PlaceAllSpeakers(int step);
  // After a skin change: every distance times `factor`, at the new centre.
  void Rescale(double factor);

  // 3D sound was switched on and the two exclude each other: 7.1 off on the
  // device, 7ch1-EN and a held rotation off and hidden.
  void SwitchOffFor3D();
  bool Enabled() const { return enable_; }
  void SetEnabled(bool on) { enable_ = on; }
  // 7ch1-EN in the switch's state, or off while the device is gone.
  void ShowEnable();
  void ShowOff();

  SpeakerPolars& Polars() { return polar_; }
  SpeakerCircle Circle() const;
  // Looked up once: the icons live as long as the window, and a tick
  // would otherwise search the whole form for each of them twice.
  ui::TImage* Icon(int channel) const;

 private:
  void ShowMotion();
  void StopRotation();
  // Narrow and Enlarge: every distance by `change` while all stay in range.
  void ChangeDistances(double change);
  void MoveIcon(ui::TImage& icon, IconPosition position);

  struct IconGrab {
    int channel = -1;
    IconPosition start;
    ui::TPoint cursor;
  };

  SoundWindow& window_;
  const SoundSettings& settings_;
  bool enable_ = false;
  SpeakerMotion motion_ = SpeakerMotion::None;
  SpeakerPolars polar_{};
  std::array<SpeakerSend, kSpeakerChannels> send_{};
  IconGrab grab_;
  mutable std::array<ui::TImage*, kSpeakerChannels> icons_{};
};

}  // namespace panel
