// Seeding the headset's chip and EEPROM from the command line, and reading
// its equalizer's frequency response, as a person types the commands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/devices/device_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

using ChipCliTest = DeviceTest;

// One command line that must be refused. `args` reach the tool as separate words, and `message` is
// only a fragment looked for in stderr, so the text around it may change. There is no exit code
// here because the loop expects 1 for every row.
struct ChipCliCase {
  std::vector<std::string> args;
  const char* message;  // expected in stderr
};

// All rows run against one machine with the headset plugged in, so a write let through by any row
// would still be there for the dump after the loop. The second half unplugs the headset and tries
// commands that are well formed, which leaves only the missing device as the reason to fail.
TEST_F(ChipCliTest, BadInputIsRefusedWithAReason) {
  // Numeric rows sit just past a limit: 0x10000 follows the last register 0xFFFF, and 0x100
  // follows the last byte 0xFF. Two bytes at 0x51:0xFF fail because the second would land on
  // 0x100. In the row ending in `x` the first byte is good, so it also checks that a command is
  // refused whole and not written up to the bad byte.
  const ChipCliCase cases[] = {
      {{"device", "set-register", "0x120"}, "usage"},
      {{"device", "set-register", "0x10000", "1"}, "0 to 0xFFFF"},
      {{"device", "set-register", "0x120", "0x100"}, "0 to 0xFF"},
      {{"device", "set-register", "12g", "1"}, "hexadecimal"},
      {{"device", "set-register", "-1", "1"}, "hexadecimal"},
      {{"device", "eeprom", "0x51:0x07"}, "usage"},
      {{"device", "eeprom", "0x51", "0x7F"}, "bad place"},
      {{"device", "eeprom", "0x52:0x00", "0x7F"}, "0x50 and 0x51 only"},
      {{"device", "eeprom", "0x51:0xFF", "1", "2"}, "past register 0xFF"},
      {{"device", "eeprom", "0x51:0x07", "0x7F", "x"}, "not a hexadecimal byte: x"},
      {{"device", "response", "--svg", "f"}, "usage"},
      {{"device", "set-register", "0x120", "1", "--serial", "NOPE"}, "no such device"},
      {{"device", "fault", "ignore-sdk", "v71-onoff"}, "invalid argument"},
  };
  for (const ChipCliCase& c : cases) {
    const ToolResult result = RunKvmachineOn(machine_.Root(), c.args);
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    EXPECT_EQ(result.exitCode, 1) << line;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << line << result.err;
  }
  // Nothing of it reached the chip.
  EXPECT_EQ(Dump().find("  register 0x"), std::string::npos) << Dump();
  EXPECT_NE(Dump().find("eeprom factory"), std::string::npos);

  ASSERT_EQ(Unplug(), ERROR_SUCCESS);
  // Only the first element spells out its type: the list takes its element type from it, and the
  // other braces convert to that.
  for (const auto& args : {std::vector<std::string>{"device", "set-register", "0x120", "1"},
                           {"device", "eeprom", "0x51:0x07", "0x7F"},
                           {"device", "response"}}) {
    const ToolResult result = RunKvmachineOn(machine_.Root(), args);
    EXPECT_EQ(result.exitCode, 1) << args[1];
    EXPECT_NE(result.err.find("not plugged"), std::string::npos) << args[1] << result.err;
  }
}

// Each command is a separate run of the tool, so what the dump shows at the end was kept by the
// machine between runs. The arguments mix forms on purpose: hexadecimal is accepted with or
// without 0x and in either case, as in `129`, `E6` and `8e`.
TEST_F(ChipCliTest, SeededRegistersAndEepromShowInTheDump) {
  for (const auto& args : {std::vector<std::string>{"device", "set-register", "0x128", "0x00"},
                           {"device", "set-register", "129", "E6"},  // 0x600 and the flags A, C, B
                           {"device", "set-register", "0x0100", "0x84"},
                           {"device", "eeprom", "0x51:0x07", "0x7F"},
                           {"device", "eeprom", "0x50:8e", "0x11", "0x00"}}) {
    const ToolResult result = RunKvmachineOn(machine_.Root(), args);
    EXPECT_EQ(result.exitCode, 0) << args[1] << " " << args[2] << result.err;
  }
  const std::string dump = Dump();
  // The fifth band is put together from two registers: 0x00 in 0x128 is its low byte, and the low
  // half of 0xE6 in 0x129 goes above it, giving 0x600. The upper half, 0xE, comes out as the
  // flags.
  EXPECT_NE(dump.find("  equalizer on, bands 0x400 0x400 0x400 0x400 0x600, flags 0xE\n"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find("  3d on, fbm 1"), std::string::npos) << dump;
  // Rows are matched with their neighbours to show that only the addressed bytes changed. In the
  // row from 00, 7F is at offset 7. In the row from 80, the bytes 11 and 00 fill 0x8E and 0x8F,
  // the last two of its sixteen.
  EXPECT_NE(dump.find("  eeprom 0x51:00 00 05 48 00 04 38 00 7F FF"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  eeprom 0x50:80 FF FF FF FF FF FF FF FF FF FF FF FF FF 01 11 00"), std::string::npos)
      << dump;
}

// The gain the response table gives at `hz`.
double TableGain(const std::string& table, const std::string& hz) {
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string frequency, unit;
    double gain = 0;
    // A row must read as number, unit, number. The heading drops out here, since its third word,
    // `bands`, is no number. The frequency is compared as text, so `hz` has to be written just as
    // the table prints it.
    if (fields >> frequency >> unit >> gain && frequency == hz) return gain;
  }
  // Without this failure a missing row would return 0 and pass for a flat response.
  ADD_FAILURE() << "no " << hz << " Hz in\n" << table;
  return 0;
}

TEST_F(ChipCliTest, ResponseFollowsTheBandsWhileTheEqualizerIsOn) {
  const auto response = [&] { return RunKvmachineOn(machine_.Root(), {"device", "response"}).out; };
  // Power-on: flat and off.
  std::string table = response();
  EXPECT_EQ(table.substr(0, table.find('\n')), "equalizer off, bands 0x400 0x400 0x400 0x400 0x400");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 32) << table;  // 31 third-octave points
  // The 60 Hz band at 0x9FF (+12 dB) while off: still flat.
  RunKvmachineOn(machine_.Root(), {"device", "set-register", "0x120", "0xFF"});
  // This is the upper byte of the band: 0x09 above the 0xFF just written to 0x120 makes 0x9FF.
  RunKvmachineOn(machine_.Root(), {"device", "set-register", "0x121", "0x09"});
  table = response();
  for (const char* hz : {"20", "63", "1000", "12500"}) EXPECT_EQ(TableGain(table, hz), 0.0) << hz;
  // The bands are not written again, so the next table also shows that they kept their values
  // while the equalizer was off.
  RunKvmachineOn(machine_.Root(), {"device", "set-register", "0x100", "0x04"});
  table = response();
  EXPECT_EQ(table.substr(0, table.find('\n')), "equalizer on, bands 0x9FF 0x400 0x400 0x400 0x400");
  // The band is centred on 60 Hz and the nearest point checked is 63 Hz, hence the wider
  // tolerance. 12500 Hz is far enough away to stay almost flat.
  EXPECT_NEAR(TableGain(table, "63"), 12.0, 0.5) << table;
  EXPECT_NEAR(TableGain(table, "12500"), 0.0, 0.05) << table;

  const auto png = std::filesystem::path(machine_.Root()) / "response.png";
  const ToolResult drawn = RunKvmachineOn(machine_.Root(), {"device", "response", "--png", png.string()});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  std::ifstream file(png, std::ios::binary);
  // Starts as eight zero bytes, so a file that is missing or too short fails the comparison.
  std::string signature(8, '\0');
  file.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1A\n");
}

}  // namespace
}  // namespace test
