// kvmachine device response [--png FILE]: what the headset's equalizer does
// to what the machine plays, as a table of gains at the third-octave
// frequencies from 20 Hz to 20 kHz, and drawn by kvplot.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "machine/chip/equalizer_model.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/device_request.h"
#include "machine/kvmachine/host_program.h"

namespace kvmachine {
namespace {

constexpr double kSampleRate = 48000;
constexpr double kThirdOctaves[] = {20,   25,   31.5, 40,   50,   63,    80,    100,   125,  160,  200,
                                    250,  315,  400,  500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                                    3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
constexpr int kPlotPoints = 200;

std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

double GainDb(bool on, const kvchip::BandCodes& codes, double hz) {
  return on ? kvchip::ResponseDb(codes, hz, kSampleRate) : 0.0;
}

int Plot(const std::string& file, bool on, const kvchip::BandCodes& codes, const std::string& title) {
  std::vector<std::string> args = {FindQtHelper(platform::RequireMachine(), "kvplot").string(),
                                   std::filesystem::absolute(file).string(), title};
  for (int i = 0; i < kPlotPoints; ++i) {
    const double hz = 20 * std::pow(1000.0, static_cast<double>(i) / (kPlotPoints - 1));
    args.push_back(Number("%.6g", hz));
    args.push_back(Number("%.4f", GainDb(on, codes, hz)));
  }
  const int drawn = RunHostProgram(args);
  if (drawn == -1) return Fail("device response: cannot run " + args[0]);
  return drawn == 0 ? 0 : 1;  // kvplot said why
}

}  // namespace

int EqualizerResponse(const Args& args, const std::string& serial) {
  std::string png;
  if (args.size() == 2 && args[0] == "--png") {
    png = args[1];
  } else if (!args.empty()) {
    return Fail("device response: usage: kvmachine device response [--png FILE] [--serial S]");
  }
  platform::daemon::Writer request;
  request.String(serial);
  std::string reply;
  if (const int code = Ask("device response", platform::daemon::Request::MachineEqualizer, request, &reply))
    return code;
  platform::daemon::Reader reader(reply);
  const bool on = reader.U32() != 0;
  kvchip::BandCodes codes;
  std::string bands;
  for (uint16_t& code : codes) {
    code = static_cast<uint16_t>(reader.U32());
    char text[8];
    std::snprintf(text, sizeof(text), " 0x%03X", code);
    bands += text;
  }
  const std::string title = std::string("equalizer ") + (on ? "on" : "off") + ", bands" + bands;
  std::cout << title << "\n";
  for (const double hz : kThirdOctaves)
    std::cout << Number("%7g Hz ", hz) << Number("%+6.2f dB", GainDb(on, codes, hz)) << "\n";
  return png.empty() ? 0 : Plot(png, on, codes, title);
}

}  // namespace kvmachine
