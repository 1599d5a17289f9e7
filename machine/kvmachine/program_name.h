// Naming a running program on the command line: by its program file's name
// (with or without ".exe", any case) or by its process id.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace kvmachine {

std::string Lower(std::string text);

// The program file's name without ".exe", in lower case; empty when the
// process is gone.
std::string ProgramNameOf(DWORD pid);

// `program` as a name to compare with ProgramNameOf: ".exe" dropped, lower case.
std::string WantedProgramName(const std::string& program);

}  // namespace kvmachine
