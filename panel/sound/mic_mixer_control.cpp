// The page's microphone on the mixer path: each call finds the device's
// mixer again, so there is nothing to keep between calls.
#include "panel/sound/mic_mixer.h"

namespace panel {
namespace {

constexpr DWORD kFullVolume = 65535;

class MixerMic : public MicControl {
 public:
  bool Lookup(WORD vendorId, WORD productId) override {
    // Only the IDs are stored; whether a mixer matches them shows in the later calls.
    vendorId_ = vendorId;
    productId_ = productId;
    return true;
  }
  void Release() override {}

  bool ReadVolume(int* percent) override {
    DWORD value = 0, minimum = 0, maximum = 0;
    // Equal bounds would divide by zero; *percent then stays untouched, as after a failed read.
    if (!MixerControl(kMixerReadVolume, &value, &minimum, &maximum, vendorId_, productId_) ||
        maximum == minimum)
      return false;
    *percent = static_cast<int>(static_cast<double>(value) / (maximum - minimum) * 100);
    return true;
  }
  void SetVolume(int percent) override {
    // Multiplied before dividing, since 50 / 100 alone would be 0: 50 gives 3276750 / 100 = 32767,
    // which on bounds 0 to 65535 reads back as 49, because both conversions cut the fraction.
    DWORD value = static_cast<DWORD>(percent) * kFullVolume / 100;
    MixerControl(kMixerSetVolume, &value, nullptr, nullptr, vendorId_, productId_);
  }
  bool ReadBoost(bool* on) override { return Read(kMixerReadBoost, on); }
  void SetBoost(bool on) override { Set(kMixerSetBoost, on); }
  bool ReadMute(bool* on) override { return Read(kMixerReadMute, on); }
  void SetMute(bool on) override { Set(kMixerSetMute, on); }

 private:
  bool Read(int kind, bool* on) {
    DWORD value = 0;
    // A value other than 0 counts as on; after a failure *on keeps what it had.
    if (!MixerControl(kind, &value, nullptr, nullptr, vendorId_, productId_)) return false;
    *on = value != 0;
    return true;
  }
  void Set(int kind, bool on) {
    DWORD value = on ? 1 : 0;
    MixerControl(kind, &value, nullptr, nullptr, vendorId_, productId_);
  }

  WORD vendorId_ = 0;
  WORD productId_ = 0;
};

}  // namespace

std::unique_ptr<MicControl> MakeMixerMic() { return std::make_unique<MixerMic>(); }

}  // namespace panel
