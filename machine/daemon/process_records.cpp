#include "machine/daemon/process_records.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace kvdaemon {
namespace {

constexpr char kMark[] = "kvmachined.running";
constexpr char kRecords[] = "processes";

fs::path RecordPath(const std::string& runFolder, pid_t pid) {
  return fs::path(runFolder) / kRecords / std::to_string(pid);
}

// Kills `pid` if it is still the process that started at `startTime`. The
// pidfd pins the process between the look and the kill, so a pid taken by
// another process meanwhile is left alone.
bool KillIfSame(pid_t pid, unsigned long long startTime) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  const bool same = startTime != 0 && ProcessStartTime(pid) == startTime;
  const bool killed = same && syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
  close(pidfd);
  return killed;
}

}  // namespace

bool MarkDaemonRunning(const std::string& runFolder) {
  const fs::path mark = fs::path(runFolder) / kMark;
  std::error_code ec;
  const bool left = fs::exists(mark, ec);
  std::ofstream(mark) << getpid() << "\n";
  return left;
}

void ClearDaemonMark(const std::string& runFolder) {
  std::error_code ec;
  fs::remove(fs::path(runFolder) / kMark, ec);
}

void RecordProcess(const std::string& runFolder, pid_t pid) {
  std::error_code ec;
  fs::create_directories(fs::path(runFolder) / kRecords, ec);
  std::ofstream(RecordPath(runFolder, pid)) << ProcessStartTime(pid) << "\n";
}

void ForgetProcess(const std::string& runFolder, pid_t pid) {
  std::error_code ec;
  fs::remove(RecordPath(runFolder, pid), ec);
}

int EndLeftoverProcesses(const std::string& runFolder) {
  int killed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(runFolder) / kRecords, ec)) {
    const std::string name = entry.path().filename().string();
    unsigned long long startTime = 0;
    std::ifstream(entry.path()) >> startTime;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10)
      killed += KillIfSame(static_cast<pid_t>(std::stol(name)), startTime) ? 1 : 0;
    fs::remove(entry.path(), ec);
  }
  return killed;
}

unsigned long long ProcessStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name in parentheses may hold spaces; the fields follow its last ')'.
  const size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  // State is field 3; the start time is field 22.
  for (int number = 3; number < 22 && fields >> field; ++number) {
  }
  unsigned long long startTime = 0;
  fields >> startTime;
  return startTime;
}

}  // namespace kvdaemon
