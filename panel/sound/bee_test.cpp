#include "panel/sound/bee_test.h"

namespace panel {

BeeTest::BeeTest(SoundWindow& window, const SoundSettings& settings, Virtual71& virtual71)
    : window_(window), settings_(settings), virtual71_(virtual71) {}

// The speakers are stacked on the bee, ahead and to the right at 1.6 times
// half the radius; the bee circles backwards one degree a tick.
void BeeTest::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  const SpeakerPolar start{0, kDefaultLayoutFactor * (virtual71_.Circle().radius / 2)};
  bee_ = start;
  if (ui::TImage* bee = Find<ui::TImage>(L"BeeImage")) bee->SetVisible(checked);
  PlaceBee();
  SpeakerPolars& polars = virtual71_.Polars();
  if (checked) {
    saved_ = polars;
    polars.fill(start);
  } else {
    polars = saved_;
  }
  if (auto* player = Find<ui::TMediaPlayer>(L"MediaPlayer")) {
    player->FileName = settings_.programFolder + L"bee.wav";
    if (checked && player->Open()) player->Play();
    if (!checked) player->Close();
  }
  virtual71_.PlaceAllSpeakers(-1);
  // The device hears the speakers back where they were.
  if (!checked) {
    virtual71_.ComputeSpeakerPolar(false);
    virtual71_.SendVirtual71();
  }
  for (const wchar_t* name : {L"BeeTimer", L"BeePlayTimer"})
    if (auto* timer = Find<ui::TTimer>(name)) timer->SetEnabled(checked);
}

void BeeTest::AdvanceBee() {
  PlaceBee();
  virtual71_.PlaceAllSpeakers(-1);
  if (!window_.DeviceActive()) return;
  virtual71_.ComputeSpeakerPolar(false);
  virtual71_.SendVirtual71();
}

void BeeTest::LoopSound() {
  auto* player = Find<ui::TMediaPlayer>(L"MediaPlayer");
  if (player && player->IsOpen() && player->Position() == player->Length()) player->Play();
}

void BeeTest::PlaceBee() {
  if (ui::TImage* bee = Find<ui::TImage>(L"BeeImage")) virtual71_.PlaceSpeaker(*bee, bee_, -1);
}

void BeeTest::HidePicture() {
  if (ui::TImage* bee = Find<ui::TImage>(L"BeeImage")) bee->Hide();
}

void BeeTest::CloseSound() {
  if (auto* player = Find<ui::TMediaPlayer>(L"MediaPlayer")) player->Close();
}

}  // namespace panel
