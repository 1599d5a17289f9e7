#include "platform/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "base/text.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace {

std::mutex logMutex;
int logFd = -1;

void CloseLog() {
  std::lock_guard lock(logMutex);
  if (logFd >= 0) close(logFd);
  logFd = -1;
}

std::string ProgramName() {
  const std::wstring image = platform::ProcessImagePath();
  const size_t slash = image.find_last_of(L"\\/");
  return base::WideToUtf8(slash == std::wstring::npos ? image : image.substr(slash + 1));
}

std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// One call is one line: drop the caller's final line feed, show inner ones as "\n".
std::string LogText(const wchar_t* text) {
  std::wstring line(text);
  if (!line.empty() && line.back() == L'\n') line.pop_back();
  std::string out;
  for (char c : base::WideToUtf8(line)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  const platform::Machine* machine = platform::CurrentMachine();
  if (!machine || !text) return;
  static const bool hooked = (platform::OnMachineChange(&CloseLog), true);
  (void)hooked;
  const std::string line =
      Timestamp() + " " + std::to_string(getpid()) + " " + ProgramName() + " " + LogText(text) + "\n";
  std::lock_guard lock(logMutex);
  if (logFd < 0) logFd = open(machine->DebugLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (logFd < 0) return;
  // A single append keeps lines of concurrent processes whole.
  [[maybe_unused]] const ssize_t written = write(logFd, line.data(), line.size());
}
