// TLEDForm: the LED dialog, the other way to the headset's lighting besides
// the LED page. Its own palette of seven colours, brightness, seven lighting
// modes with a speed each, the LED to address and the controller's
// master/slave choice; none of it is shared with the LED page or stored.
// Speed and mode-colour changes reach the device through the command thread,
// which re-sends the chosen mode 500 ms later.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "panel/lighting/led_calls.h"
#include "panel/lighting/led_command_thread.h"
#include "ui/forms.h"

namespace panel {

class TLEDForm : public ui::TForm {
 public:
  TLEDForm(ui::TComponent* owner, const std::string& formText);
  const wchar_t* ClassName() const override { return L"TLEDForm"; }

  // From showing to closing: the main window then stays where it is and
  // leaves its sliders alone.
  bool Busy() const { return busy_; }
  bool CommandThreadRunning() const { return commandThread_.Running(); }

 private:
  static constexpr int kFirstSpeedMode = 3;
  static constexpr int kLastMode = 7;

  void RegisterHandlers();
  void FormShow(ui::TObject* sender);
  void FormClose(ui::TObject* sender, ui::TCloseAction& action);
  void FormDestroy(ui::TObject* sender);
  void ShapeMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void ButtonSetColorClick(ui::TObject* sender);
  void SingleColorShapeMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                                 int y);
  void RadioButtonOffMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                               int y);
  // Modes 2 to 7.
  void RadioButtonMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                            int y);
  void TrackBarEffectChange(ui::TObject* sender);
  void TrackBarBrightnessChange(ui::TObject* sender);
  void ButtonCloseClick(ui::TObject* sender);

  // Keeps masterChosen_ in step with the "Master" and "Slave" buttons.
  void FollowMasterChoice();
  // The calls in the master or slave form, as the dialog shows it now.
  LedCalls Calls() const;
  // Colour calls address LED 1 where the others address all LEDs (0).
  BYTE ColourLed() const;
  // The command thread's step: the chosen mode with its stored speed.
  void SendChosenMode();
  // The palette swatch of the colour slot, outlined as chosen or not.
  void OutlineColourSlot(bool chosen);
  // Runs the colour dialog; true with `colour` set when one was chosen.
  bool ChooseColour(ui::TColor& colour);
  std::atomic<int>& Speed(int mode) { return speeds_[mode - kFirstSpeedMode]; }

  // Read by the command thread as well.
  std::atomic<int> deviceNumber_{0};
  std::atomic<int> chosenMode_{0};
  std::array<std::atomic<int>, kLastMode - kFirstSpeedMode + 1> speeds_{1, 1, 1, 1, 1};
  std::atomic<int> ledNumber_{0};
  std::atomic<bool> masterChosen_{true};
  // Main thread only.
  int colourSlot_ = 1;
  bool busy_ = false;
  bool modeWaitRunning_ = false;
  LedCommandThread commandThread_{[this] { SendChosenMode(); }};
};

}  // namespace panel
