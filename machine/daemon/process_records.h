// What a daemon leaves in the machine's run/ folder so that the next one can
// tell that it crashed: a mark while it runs, and one record per program it
// started (run/processes/<pid>, holding the process's start time, which tells
// a program left running from a process that got its pid since).
#pragma once

#include <sys/types.h>

#include <string>

namespace kvdaemon {

// Marks the machine's daemon as running; true when the last one left its
// mark, having ended without ending cleanly (killed: the machine crashed).
bool MarkDaemonRunning(const std::string& runFolder);
// Removed as the daemon ends cleanly.
void ClearDaemonMark(const std::string& runFolder);

void RecordProcess(const std::string& runFolder, pid_t pid);
void ForgetProcess(const std::string& runFolder, pid_t pid);

// Kills every recorded process that still runs and clears the records;
// returns how many were killed.
int EndLeftoverProcesses(const std::string& runFolder);

// The process's start time in clock ticks since the host booted (field 22 of
// /proc/<pid>/stat); 0 when there is no such process.
unsigned long long ProcessStartTime(pid_t pid);

}  // namespace kvdaemon
