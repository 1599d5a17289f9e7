// The microphone level meter: the width a buffer of samples gives, and real
// wave-in buffers of the machine's microphone signal reported to a window.
#include "panel/sound/level_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/session.h"
#include "tests/panel/sound_page_fixture.h"

namespace {

struct WidthCase {
  BYTE low, high;  // the samples alternate between the two
  int progressLength;
  int width;
};

TEST(MeterWidthTest, WidensInStepsOfFourFromTenUpToTheMetersLength) {
  // level = (2 * length * average) >> 7 with the average distance from 128
  // cut to a whole number; the width is the last 4j + 10 for j < level that
  // still fits the length.
  const WidthCase cases[] = {
      {128, 128, 200, 0},    // silence
      {128, 129, 200, 0},    // an average of 1/2 is cut to 0
      {127, 129, 200, 18},   // average 1: level 3, j = 2
      {120, 136, 200, 106},  // average 8: level 25, j = 24
      {124, 132, 160, 46},   // average 4 on a shorter meter: level 10, j = 9
      {0, 255, 200, 198},    // full scale, average 127: level 396, the length stops it at j = 47
      {0, 255, 10, 10},      // only the first step fits
      {0, 255, 9, -1},       // a level, but no step fits: the width stays as it was
  };
  for (const WidthCase& c : cases) {
    std::vector<BYTE> samples(panel::kMeterBufferBytes);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? c.high : c.low;
    EXPECT_EQ(panel::MeterWidth(samples.data(), static_cast<DWORD>(samples.size()), c.progressLength),
              c.width)
        << int(c.low) << "/" << int(c.high) << " on " << c.progressLength;
  }
}

class LevelMeterTest : public test::SoundPageTest {
 protected:
  LevelMeterTest() : window_(platform::CreateTopLevelWindow(L"KvMeterTest", L"Meter", DefWindowProcW)) {}
  ~LevelMeterTest() override {
    meter_.Stop();
    DestroyWindow(window_);
  }

  // The width the `count`-th buffer reported after now gives (-1: none came).
  int WidthAfter(int count) {
    int width = -1;
    for (int waits = 0; count > 0 && waits < 1000; ++waits) {
      MSG message;
      if (!PeekMessageW(&message, window_, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      width = meter_.BufferDone(reinterpret_cast<const WAVEHDR*>(message.lParam), 200);
      --count;
    }
    return count == 0 ? width : -1;
  }
  void Signal(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"mic-signal"};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_EQ(test::RunKvmachineOn(machine_.Root(), command).exitCode, 0);
  }

  HWND window_;
  panel::LevelMeter meter_;
};

TEST_F(LevelMeterTest, NoiseFillsTheMeterAndSilenceEmptiesIt) {
  ASSERT_NE(window_, nullptr);
  Signal({"noise"});
  meter_.Start(window_);
  ASSERT_TRUE(meter_.Recording());
  EXPECT_EQ(WidthAfter(4), 198);
  Signal({"silence"});
  EXPECT_EQ(WidthAfter(4), 0);
  meter_.Stop();
  EXPECT_FALSE(meter_.Recording());
  EXPECT_EQ(WidthAfter(1), -1) << "buffers handed back by the stop are not measured";
}

}  // namespace
