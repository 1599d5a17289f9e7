// What the main window's pictures and captions show besides the skin and
// the language: the page, the device and the features' switches. The skin
// engine picks each control's Up or Down picture from it, the language texts
// each label's up or down colour; the window and its features keep it
// current and ask both to show it again.
#pragma once

namespace panel {

// Pages of the main window; 0 is every page.
enum Page : int {
  kEveryPage = 0,
  kEqualizerPage = 1,
  kEffectPage = 2,
  kMicrophonePage = 3,
  kVirtual71Page = 4,
  k3DPage = 5,
  kLedPage = 6,
  kEncPage = 7,
  kVoiceMagicPage = 8,
};

struct DisplayState {
  int page = kEqualizerPage;
  bool deviceActive = false;
  bool ledOn = true;  // the LED push button's switch
  // Equalizer: on, and the selected preset 1 to 4 (0: none).
  bool eqOn = false;
  int eqPreset = 1;
  // 3D sound: on, FBM, and the alpha and beta link modes (1 dependent,
  // 2 inverse, 0 or -1 independent).
  bool d3On = false;
  bool fbmOn = false;
  int alphaMode = -1;
  int betaMode = -1;
  // Sound-field effect 1 "Nothing" to 5.
  int effect = 1;
  // Microphone switches and gain (shown as a number).
  bool micBoost = false;
  bool micMute = false;
  bool micMonitor = false;
  int micGain = 0;
  // Virtual 7.1 on, and its held motion buttons.
  bool virtualOn = false;
  bool clockwiseHeld = false;
  bool counterclockwiseHeld = false;
  bool enlargeHeld = false;
  bool narrowHeld = false;
  // Noise cancellation on, and its level (shown as a number).
  bool encOn = false;
  int encLevel = 0;
  // VoiceMagic on, and its voice 0 (none) to 4.
  bool vmOn = false;
  int vmMode = 0;
};

}  // namespace panel
