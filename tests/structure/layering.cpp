#include "tests/structure/layering.h"

#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace structure {
namespace {

constexpr char kQt[] = "<Q";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool Governs(const LayerRule& rule, const std::string& file) {
  for (const std::string& exception : rule.exceptions)
    if (StartsWith(file, exception)) return false;
  for (const std::string& folder : rule.folders)
    if (StartsWith(file, folder)) return true;
  return false;
}

// Folders the tree makes or keeps that are no source: build trees, the
// demo's output, git's and editors' own.
bool Skipped(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name.empty() || name[0] == '.' || StartsWith(name, "build") || name == "out";
}

bool IsSource(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".h" || extension == ".cpp" || extension == ".cc";
}

// `#include "x"` → "x", `#include <x>` → "<x>".
std::string Included(const std::smatch& match) {
  return match[1] == "<" ? "<" + match[2].str() : match[2].str();
}

void CheckFile(const fs::path& root, const fs::path& path, const std::vector<LayerRule>& rules,
               std::vector<Breach>& breaches) {
  const std::string file = fs::relative(path, root).generic_string();
  const bool source = IsSource(path);
  if (!source && path.filename() != "CMakeLists.txt") return;
  std::vector<const LayerRule*> governing;
  for (const LayerRule& rule : rules)
    if (Governs(rule, file)) governing.push_back(&rule);
  if (governing.empty()) return;

  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::regex qtModule(R"(Qt6::|find_package\s*\(\s*Qt6)");
  std::ifstream in(path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    const bool includes = source && std::regex_search(line, match, include);
    const bool linksQt = !source && std::regex_search(line, qtModule);
    if (!includes && !linksQt) continue;
    const std::string what = includes ? Included(match) : std::string(kQt);
    for (const LayerRule* rule : governing) {
      for (const std::string& forbidden : rule->forbidden) {
        if (StartsWith(what, forbidden)) breaches.push_back({file, number, line, rule->why});
      }
    }
  }
}

}  // namespace

const std::vector<LayerRule>& TreeRules() {
  static const std::vector<LayerRule> rules = {
      {"the programs and what they carry reach the machine only through platform/, as a Windows program "
       "reaches Windows only through its API",
       {"base/", "platform/", "ui/", "common/", "panel/", "setup/", "uninstall/", "payloads/", "devicewire/"},
       {"machine/"},
       {}},
      {"a payload is a program of its own: it does not compile the three programs' code",
       {"payloads/"},
       {"panel/", "setup/", "uninstall/"},
       {}},
      {"the machine plays the hardware and Windows; it shares only the wire formats with what it runs",
       {"machine/"},
       {"payloads/", "panel/", "setup/", "uninstall/", "common/", "ui/"},
       {}},
      {"base/ is plain C++ and POSIX",
       {"base/"},
       {"platform/", "ui/", "common/", "panel/", "setup/", "uninstall/", "payloads/", "devicewire/"},
       {}},
      {"the Windows stand-in knows no program built on it",
       {"platform/"},
       {"ui/", "common/", "panel/", "setup/", "uninstall/", "payloads/"},
       {}},
      {"the component library serves every program and knows none",
       {"ui/"},
       {"common/", "panel/", "setup/", "uninstall/", "payloads/"},
       {}},
      {"the shared foundation serves the three programs and knows none of them",
       {"common/"},
       {"panel/", "setup/", "uninstall/", "payloads/"},
       {}},
      {"Qt stays in the renderer and the tools that draw with it; the rest sees only the component library",
       {""},
       {kQt},
       {"ui/qt/", "tools/skingen/", "payloads/kveffects/", "tests/ui_qt/", "tests/ui_qt_xvfb/",
        "tests/package/",        // reads the pictures skingen draws
        "tests/CMakeLists.txt",  // links those tests
        "bench/"}},              // measures the renderer
  };
  return rules;
}

std::vector<Breach> FindBreaches(const fs::path& root, const std::vector<LayerRule>& rules) {
  std::vector<Breach> breaches;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
       ++entry) {
    if (entry->is_directory() && Skipped(entry->path())) {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file()) CheckFile(root, entry->path(), rules, breaches);
  }
  return breaches;
}

}  // namespace structure
