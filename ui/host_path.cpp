#include "ui/host_path.h"

#include "base/text.h"
#include "platform/files.h"

namespace ui {

std::filesystem::path HostPathOf(const std::wstring& fileName) {
  if (!fileName.empty() && fileName[0] == L'/') return std::filesystem::path(base::WideToUtf8(fileName));
  return platform::HostPath(fileName).value_or(std::filesystem::path());
}

}  // namespace ui
