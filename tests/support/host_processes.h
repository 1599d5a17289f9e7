// The host processes of a machine, as a test looks for them in /proc: its
// daemons and the programs the machine runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>

namespace test {

// Every kvmachined whose command line names this machine; not the daemon's
// own children between their fork and exec, which still look like it.
std::set<pid_t> DaemonsOf(const std::filesystem::path& machine);

// Every live process that runs as a program of this machine (it carries the
// identity the machine's daemon gives the programs it starts) and whose
// command line holds `named`.
std::set<pid_t> ProgramsOf(const std::filesystem::path& machine, const std::string& named = "");

// True while `pid` exists and has not ended (a zombie has).
bool HostProcessRuns(pid_t pid);

}  // namespace test
