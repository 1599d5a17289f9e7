// The host programs kvmachine starts for what needs Qt (kvscreen, kvplot),
// so that kvmachine itself, started hundreds of times by the tests, stays
// free of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace kvmachine {

// Runs a host program and gives its exit code (-1 when it could not run).
int RunHostProgram(const std::vector<std::string>& args);

// The helper `name`, built beside kvmachine, or beside the tools that made the machine.
std::filesystem::path FindQtHelper(const platform::Machine& machine, const std::string& name);

}  // namespace kvmachine
