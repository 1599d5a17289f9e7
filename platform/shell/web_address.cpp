// The machine has no real browser: opening a page writes its address where
// a person (`kvmachine urls`) and the tests can see which page came up.
#include "platform/shell/web_address.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/text.h"
#include "platform/debug_output.h"
#include "platform/machine.h"
#include "platform/shell.h"

namespace platform {
namespace {

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view start) {
  return text.size() >= start.size() && base::EqualsIgnoreCase(text.substr(0, start.size()), start);
}

}  // namespace

std::filesystem::path OpenedUrlsFile(const Machine& machine) { return machine.RunDir() / "opened-urls"; }

bool IsWebAddress(std::wstring_view file) {
  return StartsWithIgnoreCase(file, L"http://") || StartsWithIgnoreCase(file, L"https://");
}

DWORD OpenInDefaultBrowser(std::wstring_view address) {
  // One address is one line of the list.
  for (const wchar_t c : address) {
    if (c < 0x20 || c == 0x7F) return ERROR_INVALID_PARAMETER;
  }
  const Machine* machine = CurrentMachine();
  if (!machine) return ERROR_NO_ASSOCIATION;
  const std::string line = base::WideToUtf8(address) + "\n";
  const int fd = open(OpenedUrlsFile(*machine).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  // A single append keeps the lines of programs opening pages at once whole.
  const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  if (!written) return ERROR_ACCESS_DENIED;
  OutputDebugStringW(
      (L"ShellExecuteEx: opened " + std::wstring(address) + L" in the default browser").c_str());
  return 0;
}

}  // namespace platform
