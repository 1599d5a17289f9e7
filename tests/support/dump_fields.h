// Reading a line of `kvmachine device dump`: "sdk led master 1 mode 4 speed
// 20 brightness 6 palette 0000FF,00FFFF,..." holds fields as a name and the
// word after it, a list word's items separated by commas.
#pragma once

#include <sstream>
#include <string>

namespace test {

// The word after `field` in `line`, or item `index` of that word's list;
// "?" when there is none.
inline std::string DumpField(const std::string& line, const std::string& field, int index = -1) {
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    if (word != field || !(in >> word)) continue;
    if (index < 0) return word;
    std::istringstream items(word);
    for (int i = 0; std::getline(items, word, ','); ++i) {
      if (i == index) return word;
    }
  }
  return "?";
}

}  // namespace test
