// The tree's layering, checked on its include lines and build files: which
// folders may reach which.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace structure {

// Files below any of `folders` (paths relative to the root; "" is the whole
// tree) but not below an exception must not include anything starting with a
// `forbidden` prefix: a folder of the tree ("machine/"), or "<Q" for Qt's
// headers, which also forbids linking a Qt module in their CMake files.
struct LayerRule {
  std::string why;
  std::vector<std::string> folders;
  std::vector<std::string> forbidden;
  std::vector<std::string> exceptions;
};

// The rules of this tree.
const std::vector<LayerRule>& TreeRules();

struct Breach {
  std::string file;  // relative to the root
  int line;
  std::string text;  // the include, or the CMake line
  std::string why;
};

// Every line of the tree below `root` that breaks one of `rules`. Build
// output, the repository's own folders and hidden folders are not read.
std::vector<Breach> FindBreaches(const std::filesystem::path& root, const std::vector<LayerRule>& rules);

}  // namespace structure
