// Starting kvsweep, the small program that deletes the uninstall program and
// the install folder once the uninstall program has ended (a running
// program cannot delete its own file).
#pragma once

#include <string>

constexpr int kSweepStarted = 0;
constexpr int kSweepPayloadMissing = 0x80000201;
constexpr int kSweepNotWritten = 0x80000202;
// A path holding a double quote or ending in a backslash would break its
// quoted argument and let the rest of the command line name other paths for
// kvsweep to delete: not started.
constexpr int kSweepUnsafeCommandLine = 0x80000203;
// kvsweep.exe was written but could not be started.
constexpr int kSweepNotStarted = 0x80000204;

// Writes the running program's APP 101 resource to the all-users
// application-data folder as kvsweep.exe (creating the folder, overwriting
// an earlier copy) and starts it hidden with the command line
// "<uninstallProgram>" "<installFolder>", without waiting for it.
int Execute_kvsweep(const std::wstring& uninstallProgram, const std::wstring& installFolder);
