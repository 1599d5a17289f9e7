#include "ui_test_support.h"

#include <unistd.h>

#include <fstream>

#include "base/text.h"

namespace uitest {

namespace {

// One folder per test process, removed when the process ends.
struct TempFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kv_ui_tests_" + std::to_string(getpid()));
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  static TempFolder temp;
  const std::filesystem::path& folder = temp.path;
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return file;
}

std::wstring TempPicture(const std::string& name, const std::vector<uint8_t>& bytes) {
  return base::Utf8ToWide(WriteTempFile(name, bytes).string());
}

}  // namespace uitest
