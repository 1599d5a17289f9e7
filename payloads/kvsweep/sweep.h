// Deleting the uninstall program and the install folder once the uninstall
// program has ended.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace kvsweep {

// Exit codes of kvsweep.
constexpr int kSwept = 0;           // both paths are gone
constexpr int kBadCommandLine = 1;  // not exactly two paths
constexpr int kRefusedPath = 2;     // a path failed CheckedSweepPath; nothing deleted
constexpr int kLeftOver = 3;        // something remained when the time ran out

// How long kvsweep keeps trying, in machine time.
constexpr DWORD kPollMilliseconds = 500;
constexpr DWORD kMaxWaitMilliseconds = 60000;

// Deletes a file or a folder tree, clearing read-only attributes first. True
// when nothing of it is left (a missing path counts as deleted).
bool DeletePathClearingAttributes(const std::wstring& path);

// The whole program: `args` as SplitCommandLine gives them (program name,
// uninstall program, install folder). Waits until the uninstall program's
// file can be deleted (Windows keeps a running image's file), then deletes
// the install folder, retrying both until kMaxWaitMilliseconds have passed.
int Sweep(const std::vector<std::wstring>& args);

}  // namespace kvsweep
