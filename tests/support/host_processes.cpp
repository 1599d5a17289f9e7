#include "tests/support/host_processes.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test {
namespace {

// A /proc file of a process, "" when it has gone. Not an
// istreambuf_iterator: a read of a process that just ended throws there,
// while a stream insertion only fails.
std::string ProcFile(const std::filesystem::path& process, const char* name) {
  std::ifstream in(process / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every numbered entry of /proc; processes come and go while we look.
template <typename Visit>
void EachProcess(Visit visit) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos) visit(entry->path(), std::stoi(name));
  }
}

}  // namespace

std::set<pid_t> DaemonsOf(const std::filesystem::path& machine) {
  std::map<pid_t, pid_t> parents;
  EachProcess([&](const std::filesystem::path& process, pid_t pid) {
    const std::string line = ProcFile(process, "cmdline");
    if (line.find("kvmachined") != 0 || line.find(machine.string()) == std::string::npos) return;
    std::istringstream stat(ProcFile(process, "stat"));
    pid_t self = 0, parent = 0;
    std::string name, state;
    if (stat >> self >> name >> state >> parent) parents[pid] = parent;
  });
  std::set<pid_t> pids;
  for (const auto& [pid, parent] : parents) {
    if (!parents.count(parent)) pids.insert(pid);
  }
  return pids;
}

std::set<pid_t> ProgramsOf(const std::filesystem::path& machine, const std::string& named) {
  const std::string root = "KV_MACHINE=" + machine.string() + '\0';
  std::set<pid_t> pids;
  EachProcess([&](const std::filesystem::path& process, pid_t pid) {
    const std::string environment = '\0' + ProcFile(process, "environ");
    if (environment.find('\0' + root) != std::string::npos &&
        environment.find(std::string(1, '\0') + "KV_IMAGE_PATH=") != std::string::npos &&
        ProcFile(process, "cmdline").find(named) != std::string::npos && HostProcessRuns(pid))
      pids.insert(pid);
  });
  return pids;
}

bool HostProcessRuns(pid_t pid) {
  const std::string stat = ProcFile("/proc/" + std::to_string(pid), "stat");
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z' && stat[end + 2] != 'X';
}

}  // namespace test
