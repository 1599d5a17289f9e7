// The image keys of SkinSetting.ini the panel loads, by section, with the
// page a key gets when its value names none.
#pragma once

#include <string>
#include <vector>

namespace test {

struct SkinSection {
  std::wstring name;
  int defaultPage;
  std::vector<std::wstring> keys;
};

const std::vector<SkinSection>& SkinImageKeys();

}  // namespace test
