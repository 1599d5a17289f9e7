// The default profile's switches, read at start when the package uses the
// default profile; activation applies the first three.
#pragma once

#include <string>

namespace panel {

struct ProfileDefaults {
  bool eqEnable = false;   // [EQ] EQEN
  bool d3Enable = false;   // [3D] 3DEN
  bool v71Enable = false;  // [Virtual7ch1] 7ch1EN
  bool encEnable = false;  // [ENC] ENCEN
};

// An absent key, or one that is no number, gives off.
ProfileDefaults ReadProfileDefaults(const std::wstring& profile);

}  // namespace panel
