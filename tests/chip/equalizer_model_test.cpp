// The simulator's equalizer model: gains linear in the band codes, the
// response of the peaking filters, and samples filtered as it says.
#include "machine/chip/equalizer_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/chip/pcm16.h"

namespace {

using kvchip::BandCodes;
using kvchip::ResponseDb;

constexpr BandCodes kFlat = {0x400, 0x400, 0x400, 0x400, 0x400};
constexpr double kRate = 48000;

TEST(EqualizerModelTest, GainIsLinearInTheBandCode) {
  EXPECT_DOUBLE_EQ(kvchip::BandGainDb(0x400), 0.0);
  EXPECT_DOUBLE_EQ(kvchip::BandGainDb(0x200), -4.0);
  EXPECT_DOUBLE_EQ(kvchip::BandGainDb(0x600), 4.0);
  EXPECT_NEAR(kvchip::BandGainDb(0x9FF), 12.0, 0.01);
}

TEST(EqualizerModelTest, FlatCodesGiveZeroDecibelsEverywhere) {
  for (double hz = 20; hz <= 20000; hz *= 1.26) EXPECT_EQ(ResponseDb(kFlat, hz, kRate), 0.0) << hz;
}

struct BoostCase {
  const char* name;
  int band;
  uint16_t code;
  double centreDb;  // at the band's centre
};

TEST(EqualizerModelTest, ABandMovesTheResponseAtItsCentreOnly) {
  const BoostCase cases[] = {{"60 Hz up", 0, 0x9FF, 11.99},
                             {"60 Hz down", 0, 0x200, -4.0},
                             {"1200 Hz up", 2, 0x600, 4.0},
                             {"12 kHz up", 4, 0x800, 8.0}};
  for (const BoostCase& c : cases) {
    SCOPED_TRACE(c.name);
    BandCodes codes = kFlat;
    codes[c.band] = c.code;
    const double centre = kvchip::kBandCentresHz[c.band];
    EXPECT_NEAR(ResponseDb(codes, centre, kRate), c.centreDb, 0.1);
    // Two bands away the boost has faded.
    for (int other = 0; other < kvchip::kEqualizerBands; ++other) {
      if (std::abs(other - c.band) < 2) continue;
      EXPECT_NEAR(ResponseDb(codes, kvchip::kBandCentresHz[other], kRate), 0.0, 0.3) << other;
    }
  }
}

// The RMS of a tone of `hz` after the filter, past its first half second.
double FilteredRms(const BandCodes& codes, double hz) {
  const std::string pcm = test::Tone16(hz, kRate, 48000, 8000);
  // Two buffers: the state carries the filters across the boundary.
  std::vector<double> state;
  std::string first = pcm.substr(0, pcm.size() / 2), second = pcm.substr(pcm.size() / 2);
  kvchip::FilterPcm(codes, kRate, 16, 1, first, state);
  kvchip::FilterPcm(codes, kRate, 16, 1, second, state);
  return test::Rms16(second, 0);
}

TEST(EqualizerModelTest, FilteredToneChangesLevelAsTheResponseSays) {
  BandCodes codes = kFlat;
  codes[0] = 0x800;  // +8 dB at 60 Hz
  for (const double hz : {60.0, 300.0, 12000.0}) {
    const double gainDb = 20 * std::log10(FilteredRms(codes, hz) / FilteredRms(kFlat, hz));
    EXPECT_NEAR(gainDb, ResponseDb(codes, hz, kRate), 0.1) << hz;
  }
}

TEST(EqualizerModelTest, FlatEqualizerLeavesSamplesUntouched) {
  std::string pcm = "\x01\x80\xFF\x7F\x00\x00\x34\x12";
  const std::string before = pcm;
  std::vector<double> state;
  kvchip::FilterPcm(kFlat, 44100, 16, 2, pcm, state);
  EXPECT_EQ(pcm, before);
  EXPECT_TRUE(state.empty());
}

}  // namespace
