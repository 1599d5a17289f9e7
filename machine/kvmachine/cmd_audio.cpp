// kvmachine mic-signal: what the machine's microphones hear from now on.
#include <filesystem>

#include "machine/kvmachine/commands.h"
#include "platform/daemon/audio_client.h"
#include "platform/machine.h"

namespace kvmachine {

int CmdMicSignal(const Args& args) {
  constexpr const char* kUsage = "mic-signal: usage: kvmachine mic-signal silence|tone HZ|noise|file WAV";
  if (args.empty()) return Fail(kUsage);
  const std::string& kind = args[0];
  uint32_t hz = 0;
  std::string path;
  const bool plain = (kind == "silence" || kind == "noise") && args.size() == 1;
  const bool tone = kind == "tone" && args.size() == 2 && !args[1].empty() && args[1].size() <= 5 &&
                    args[1].find_first_not_of("0123456789") == std::string::npos;
  const bool file = kind == "file" && args.size() == 2 && !args[1].empty();
  if (!plain && !tone && !file) return Fail(kUsage);
  if (tone) hz = static_cast<uint32_t>(std::stoul(args[1]));
  if (file) {
    std::error_code ec;
    path = std::filesystem::absolute(args[1], ec).string();
    if (ec) return Fail("mic-signal: " + args[1] + ": " + ec.message());
  }
  platform::RequireMachine();
  std::string error;
  if (platform::audio::SetMicSignal(kind, hz, path, &error) != ERROR_SUCCESS)
    return Fail("mic-signal: " + error);
  return 0;
}

}  // namespace kvmachine
