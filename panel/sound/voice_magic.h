// The VoiceMagic page: the voice changer's on/off button and its five
// voices, kept in the registry (on/off and the voice as its pitch + 12) and
// sent as one command of the on/off and the pitch.
#pragma once

#include "panel/sound/sound_window.h"
#include "platform/win_types.h"

namespace panel {

inline constexpr int kVoiceCount = 5;

// A voice's pitch (0 for a voice that is not one), and the voice of a
// stored level (0 for a level no voice stores).
int VoicePitch(int mode);
int VoiceOfLevel(DWORD level);

class VoiceMagic {
 public:
  explicit VoiceMagic(SoundWindow& window) : window_(window) {}

  // Activation: on/off and the voice from the registry, sent.
  void InitVoiceMagic();
  // On/off stored; with `apply`, sent with the voice.
  void SetVoiceMagic(bool on, bool apply);
  // The voice stored and sent with the on/off.
  void SetVoiceMode(int mode);

  // The page's controls (the window checks the device and availability).
  void ToggleFunction();
  void SelectVoice(int mode);

  void ShowVoiceMagic();
  // With a device that has noise cancellation InitVoiceMagic, then shown.
  void Refresh(bool encAvailable);
  // The device is gone: shown and stored off, nothing sent.
  void SwitchOffForRemoval();

  bool On() const { return on_; }
  int Mode() const { return mode_; }

 private:
  void ShowFunction();
  void ShowVoices();

  SoundWindow& window_;
  bool on_ = false;
  int mode_ = 0;
};

}  // namespace panel
