#include "ui/timer.h"

#include "ui/application.h"

namespace ui {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Application().RegisterTimer(this);
  Restart();
}

TTimer::~TTimer() {
  if (TApplication* app = TApplication::Current()) app->UnregisterTimer(this);
}

void TTimer::Restart() { nextDue_ = Application().Clock().Now() + interval_; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled && !enabled_) Restart();
  enabled_ = enabled;
}

void TTimer::SetInterval(unsigned interval) {
  interval_ = interval;
  Restart();
}

bool TTimer::FireIfDue(uint64_t now) {
  if (!Running() || now < nextDue_) return false;
  nextDue_ = now + interval_;
  OnTimer(this);
  return true;
}

}  // namespace ui
