// `kvmachine mic-signal`: what it accepts, what it refuses, and that the
// microphones then hear it, a WAV file sample for sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/audio.h"
#include "platform/daemon/audio_client.h"
#include "tests/audio/audio_machine.h"
#include "tests/support/run_tool.h"

namespace {

// A PCM WAV file of 8-bit mono samples at `rate`.
void WriteWav(const std::filesystem::path& path, const std::string& samples, uint32_t rate,
              uint16_t bits = 8) {
  // WAV header fields are little-endian, so the low byte goes first whatever the host's order:
  // le(8000, 2) gives the bytes 40 1F.
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
  };
  // Bytes per sample. With one channel this is also the block alignment, so 16000 Hz at 8 bits
  // gives a byte rate of 16000.
  const uint32_t block = bits / 8;
  std::ofstream file(path, std::ios::binary);
  // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
  // data header make 36, plus the samples.
  file << "RIFF" << le(36 + static_cast<uint32_t>(samples.size()), 4) << "WAVE"
       << "fmt " << le(16, 4) << le(1, 2) << le(1, 2) << le(rate, 4) << le(rate * block, 4) << le(block, 2)
       << le(bits, 2) << "data" << le(static_cast<uint32_t>(samples.size()), 4) << samples;
}

class MicSignalTest : public testing::Test {
 protected:
  MicSignalTest() {
    machine_.Plug(test::Headset());
    // Full volume leaves the signal unscaled, which the exact sample values expected below depend
    // on. The headset is the only device plugged, so its endpoint is the first.
    platform::audio::SetEndpointControl(machine_.State().audio.endpoints.at(0).guid,
                                        platform::audio::Control::Volume, platform::audio::kFullScale);
  }
  test::ToolResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"mic-signal"};
    all.insert(all.end(), args.begin(), args.end());
    return test::RunKvmachineOn(machine_.Root(), all);
  }
  // One 8-bit buffer of `size` bytes from the headset.
  std::string Record(DWORD size) {
    // One byte per sample, so a byte offset in the result is also a sample index.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    std::string data(size, 0);
    WAVEHDR header{data.data(), size, 0, 0, 0, 0, nullptr, 0};
    HWAVEIN in = nullptr;
    EXPECT_EQ(waveInOpen(&in, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    waveInPrepareHeader(in, &header, sizeof(header));
    waveInAddBuffer(in, &header, sizeof(header));
    waveInStart(in);
    // Gives up after about five seconds without reporting it; the caller sees a timeout as a
    // result shorter than `size`.
    for (int i = 0; i < 5000 && !(header.dwFlags & WHDR_DONE); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reset takes back a buffer that is still queued after a timeout; a queued header cannot be
    // unprepared, and it points into this function's locals.
    waveInReset(in);
    waveInUnprepareHeader(in, &header, sizeof(header));
    waveInClose(in);
    return data.substr(0, header.dwBytesRecorded);
  }

  test::AudioMachine machine_;
};

TEST_F(MicSignalTest, RefusesWhatItCannotPlayWithAReason) {
  const auto folder = machine_.Root() / "host";
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // tool reads it.
  std::ofstream(folder / "text.wav") << "hello";
  WriteWav(folder / "empty.wav", "", 8000);
  // `says` is a part of the expected error output. Malformed arguments, "-5" among them, get the
  // usage text, while "0" parses and is refused for its range.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "usage"},
      {{"tone"}, "usage"},
      {{"tone", "-5"}, "usage"},
      {{"tone", "0"}, "1 to 20000 Hz"},
      {{"noise", "extra"}, "usage"},
      {{"hum"}, "usage"},
      {{"file", (folder / "missing.wav").string()}, "cannot read"},
      {{"file", (folder / "text.wav").string()}, "not a WAV file"},
      {{"file", (folder / "empty.wav").string()}, "no samples"},
  };
  for (const Case& c : cases) {
    const auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(c.args);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

TEST_F(MicSignalTest, TheMicrophoneHearsTheChosenSignalAndTheChoiceIsKept) {
  ASSERT_EQ(Run({"noise"}).exitCode, 0);
  const std::string noise = Record(400);
  ASSERT_EQ(noise.size(), 400u);
  // 0x80 is the midpoint of unsigned 8-bit samples, that is, silence.
  EXPECT_NE(noise, std::string(400, '\x80'));

  // A WAV file at twice the device's rate plays every second sample, in a loop.
  std::string samples;
  // The values 20, 22 up to 218 are all different, so a skipped or repeated sample shows. At two
  // file samples per recorded one the loop restarts every 50, and 400 samples cover eight rounds.
  for (int i = 0; i < 100; ++i) samples.push_back(static_cast<char>(i * 2 + 20));
  WriteWav(machine_.Root() / "ramp.wav", samples, 16000);
  ASSERT_EQ(Run({"file", (machine_.Root() / "ramp.wav").string()}).exitCode, 0);
  const std::string heard = Record(400);
  ASSERT_EQ(heard.size(), 400u);
  for (size_t i = 0; i < heard.size(); ++i) {
    // The file's sample is centred, divided by 128 and scaled to 127: 20 becomes -108, then -107
    // after rounding, and is heard as 21.
    const int expected = 128 + static_cast<int>(std::lround(
                                   (static_cast<unsigned char>(samples[(i * 2) % 100]) - 128) / 128.0 * 127));
    ASSERT_EQ(static_cast<unsigned char>(heard[i]), expected) << "sample " << i;
  }

  ASSERT_EQ(Run({"silence"}).exitCode, 0);
  EXPECT_EQ(Record(400), std::string(400, '\x80'));
  // The choice is also written under the machine's root, where its first line names the signal
  // chosen last.
  std::ifstream kept(machine_.Root() / "devices" / "mic-signal");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "silence");
}

}  // namespace
