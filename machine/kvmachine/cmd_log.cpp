// kvmachine log [-f] [--grep RE]: the machine's debug output, every process's
// lines in the order they were written ("<time> <pid> <program> <text>").
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <thread>

#include "machine/kvmachine/commands.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

constexpr auto kFollowPoll = std::chrono::milliseconds(100);

struct LogArgs {
  bool follow = false;
  std::optional<std::regex> grep;
};

void PrintMatching(const std::string& line, const LogArgs& args) {
  if (!args.grep || std::regex_search(line, *args.grep)) std::cout << line << '\n';
}

// Prints the lines that are complete from `offset` on; returns the new offset.
std::streamoff PrintFrom(const std::filesystem::path& log, std::streamoff offset, const LogArgs& args) {
  std::ifstream in(log, std::ios::binary);
  if (!in) return offset;
  in.seekg(0, std::ios::end);
  if (in.tellg() < offset) offset = 0;  // the log was started afresh
  in.seekg(offset);
  for (std::string line; std::getline(in, line);) {
    if (in.eof()) break;  // a line still being written: take it next time
    PrintMatching(line, args);
    offset = in.tellg();
  }
  std::cout.flush();
  return offset;
}

}  // namespace

int CmdLog(const Args& args) {
  LogArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-f" || args[i] == "--follow") {
      parsed.follow = true;
    } else if (args[i] == "--grep" && i + 1 < args.size()) {
      try {
        parsed.grep.emplace(args[++i]);
      } catch (const std::regex_error& error) {
        return Fail("log: bad --grep expression '" + args[i] + "': " + error.what());
      }
    } else {
      return Fail("log: usage: kvmachine log [-f] [--grep RE]");
    }
  }
  const std::filesystem::path log = platform::RequireMachine().DebugLog();
  std::streamoff offset = PrintFrom(log, 0, parsed);
  while (parsed.follow) {
    std::this_thread::sleep_for(kFollowPoll);
    offset = PrintFrom(log, offset, parsed);
  }
  return 0;
}

}  // namespace kvmachine
