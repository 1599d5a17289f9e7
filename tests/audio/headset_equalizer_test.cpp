// What the machine plays passes the plugged headset's equalizer on its way to
// the sink: a tone changes its level as the equalizer's response says while
// the equalizer is on, and nothing changes while it is off.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "machine/chip/equalizer_model.h"
#include "machine/daemon/devices.h"
#include "platform/audio.h"
#include "platform/sync.h"
#include "tests/audio/audio_machine.h"
#include "tests/chip/pcm16.h"

namespace {

constexpr DWORD kRate = 48000;
constexpr size_t kBufferSamples = kRate / 4;  // 250 ms of machine time each

struct ToneCase {
  const char* name;
  bool equalizerOn;
  double hz;
};

class HeadsetEqualizerTest : public testing::TestWithParam<ToneCase> {
 protected:
  HeadsetEqualizerTest() : machine_(0.05) {
    std::lock_guard lock(machine_.State().mutex);
    kvdaemon::PhysicalDevice& headset = machine_.State().devices.devices.emplace_back();
    headset.serial = "KV721F-0001";
    headset.chip = std::make_unique<kvchip::Chip>();
    chip_ = headset.chip.get();
  }

  // Plays `samples` 16-bit mono samples in buffers of kBufferSamples; returns what reached the sink.
  std::string Play(const std::string& samples) {
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, 2 * kRate, 2, 16, 0};
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT),
              MMSYSERR_NOERROR);
    std::vector<WAVEHDR> headers(samples.size() / (2 * kBufferSamples));
    std::string buffer = samples;
    for (size_t i = 0; i < headers.size(); ++i) {
      headers[i] = {buffer.data() + i * 2 * kBufferSamples, 2 * kBufferSamples, 0, 0, 0, 0, nullptr, 0};
      waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR));
      waveOutWrite(out, &headers[i], sizeof(WAVEHDR));
    }
    while (!(headers.back().dwFlags & WHDR_DONE)) EXPECT_EQ(WaitForSingleObject(done, 100000), WAIT_OBJECT_0);
    for (WAVEHDR& header : headers) waveOutUnprepareHeader(out, &header, sizeof(WAVEHDR));
    waveOutClose(out);
    CloseHandle(done);
    std::ifstream file(machine_.Root() / "run" / "wave-out.pcm", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  test::AudioMachine machine_;
  kvchip::Chip* chip_ = nullptr;
};

TEST_P(HeadsetEqualizerTest, APlayedToneChangesLevelAsTheResponseSays) {
  const ToneCase& c = GetParam();
  {
    // The 60 Hz band at 0x9FF (about +12 dB), the others flat.
    std::lock_guard lock(machine_.State().mutex);
    chip_->WriteRegister(0x0120, 0xFF);
    chip_->WriteRegister(0x0121, 0x09);
    if (c.equalizerOn) chip_->WriteRegister(0x0100, 0x04);
  }
  const std::string tone = test::Tone16(c.hz, kRate, 4 * kBufferSamples, 6000);
  const std::string played = Play(tone);
  ASSERT_EQ(played.size(), tone.size());
  if (!c.equalizerOn) {
    EXPECT_EQ(played, tone);
    return;
  }
  // Past the filters' settling, across buffer boundaries.
  const double gainDb =
      20 * std::log10(test::Rms16(played, kBufferSamples) / test::Rms16(tone, kBufferSamples));
  const double expected = kvchip::ResponseDb(chip_->EqualizerCodes(), c.hz, kRate);
  EXPECT_NEAR(gainDb, expected, 0.2);
  EXPECT_NEAR(gainDb, c.hz == 60 ? 12.0 : 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Tones, HeadsetEqualizerTest,
                         testing::Values(ToneCase{"BoostedBand", true, 60}, ToneCase{"FarBand", true, 12000},
                                         ToneCase{"EqualizerOff", false, 60}),
                         [](const testing::TestParamInfo<ToneCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
