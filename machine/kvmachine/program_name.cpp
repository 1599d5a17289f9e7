#include "machine/kvmachine/program_name.h"

#include <cctype>
#include <filesystem>

namespace kvmachine {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ProgramNameOf(DWORD pid) {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? "" : Lower(exe.stem().string());
}

std::string WantedProgramName(const std::string& program) {
  const bool exe = program.size() > 4 && Lower(program.substr(program.size() - 4)) == ".exe";
  return Lower(exe ? program.substr(0, program.size() - 4) : program);
}

}  // namespace kvmachine
