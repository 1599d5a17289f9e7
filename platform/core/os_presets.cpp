// The Windows versions a machine can be made as.
#include <array>

#include "platform/machine.h"

namespace platform {
namespace {

struct Preset {
  const char* name;
  unsigned major, minor, build, servicePack;
  bool is64Bit;
};

// The array takes its size from the rows, so a new one needs no count. Go by the numbers and not
// the name: "win7-x86" is build 7601 with service pack 1, but "win7-x64" is 7600 without one.
constexpr std::array kPresets{
    Preset{"win10-x64", 10, 0, 19045, 0, true},  Preset{"win10-x86", 10, 0, 19045, 0, false},
    Preset{"win81-x64", 6, 3, 9600, 0, true},    Preset{"win8-x64", 6, 2, 9200, 0, true},
    Preset{"win7-x64-sp1", 6, 1, 7601, 1, true}, Preset{"win7-x64", 6, 1, 7600, 0, true},
    Preset{"win7-x86", 6, 1, 7601, 1, false},    Preset{"vista-x86", 6, 0, 6002, 2, false},
    Preset{"vista-x64", 6, 0, 6002, 2, true},    Preset{"win2003-x86", 5, 2, 3790, 2, false},
    Preset{"winxp-x86", 5, 1, 2600, 3, false},   Preset{"winxp-x86-sp1", 5, 1, 2600, 1, false},
    Preset{"win2000-x86", 5, 0, 2195, 4, false}, Preset{"nt4-x86", 4, 0, 1381, 6, false},
};

}  // namespace

// The name must match exactly, including case. Fields the table does not cover, such as the screen
// size, keep their MachineSpec defaults; an unknown name gives nullopt.
std::optional<MachineSpec> OsPreset(const std::string& name) {
  for (const Preset& p : kPresets) {
    if (name == p.name) {
      MachineSpec spec;
      spec.os = p.name;
      spec.major = p.major;
      spec.minor = p.minor;
      spec.build = p.build;
      spec.servicePack = p.servicePack;
      spec.is64Bit = p.is64Bit;
      return spec;
    }
  }
  return std::nullopt;
}

// Names come in table order, so a row's place decides where it is listed.
std::vector<std::string> OsPresetNames() {
  std::vector<std::string> names;
  for (const Preset& p : kPresets) names.emplace_back(p.name);
  return names;
}

}  // namespace platform
