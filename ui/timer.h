// TTimer: fires OnTimer every Interval milliseconds of the application's
// clock while enabled, on the GUI thread. Late timers fire once, not once per
// missed interval, as WM_TIMER does.
#pragma once

#include <cstdint>

#include "ui/controls.h"

namespace ui {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  const wchar_t* ClassName() const override { return L"TTimer"; }
  bool Enabled() const { return enabled_; }
  // Enabling (again) starts a fresh interval.
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  // A new interval starts counting now; 0 stops the timer.
  void SetInterval(unsigned interval);
  TNotifyEvent OnTimer;

  bool Running() const { return enabled_ && interval_ > 0 && OnTimer != nullptr; }
  uint64_t NextDue() const { return nextDue_; }
  // Fires when due at `now`; true when it fired.
  bool FireIfDue(uint64_t now);

 private:
  void Restart();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  uint64_t nextDue_ = 0;
};

}  // namespace ui
