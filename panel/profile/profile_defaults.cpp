#include "panel/profile/profile_defaults.h"

#include "panel/profile/profile_number.h"

namespace panel {
namespace {

bool On(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
  return ReadProfileNumber(profile, section, key).value_or(0) != 0;
}

}  // namespace

ProfileDefaults ReadProfileDefaults(const std::wstring& profile) {
  return {On(profile, L"EQ", L"EQEN"), On(profile, L"3D", L"3DEN"), On(profile, L"Virtual7ch1", L"7ch1EN"),
          On(profile, L"ENC", L"ENCEN")};
}

}  // namespace panel
