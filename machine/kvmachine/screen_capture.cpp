// kvmachine screenshot --screen FILE: the machine's whole screen. Each
// program draws its own windows (the automation request "render"); kvscreen
// lays them on the desktop, bottom first, since kvmachine itself stays free
// of Qt.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/host_program.h"
#include "machine/kvmachine/program_link.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/session.h"

namespace kvmachine {
namespace {

// The window drawn to `picture` by its own program; empty, or why not.
std::string RenderWindow(const platform::WindowInfo& window, const std::string& handle,
                         const std::string& picture, double timeoutSeconds) {
  std::string why;
  const int socket = ConnectToProcess(window.processId, &why);
  // An empty return means success, so each failure has to come back as a non-empty reason.
  if (socket < 0) return why;
  const ProgramAnswer answer = Exchange(
      socket, "render\t" + handle + "\t" + picture + (window.foreground ? "\tactive" : ""), timeoutSeconds);
  if (answer.text.rfind("ok\n", 0) == 0) return "";
  if (answer.timedOut) return "its program did not answer within " + SecondsText(timeoutSeconds);
  // Only the first line of a refusal is kept, because it goes into a one-line message.
  return answer.text.empty() ? "its program ended" : answer.text.substr(0, answer.text.find('\n'));
}

}  // namespace

int ScreenShot(const std::string& file, double timeoutSeconds) {
  const platform::Machine& machine = platform::RequireMachine();
  // The window list carries no status of its own, so an error is told from an empty desktop by the
  // last error. Clearing it first keeps an older error from being taken for a failure here.
  SetLastError(ERROR_SUCCESS);
  std::vector<platform::WindowInfo> windows = platform::TopLevelWindows();
  if (GetLastError() != ERROR_SUCCESS) return Fail("screenshot: the machine's session cannot be reached");
  std::erase_if(windows, [](const platform::WindowInfo& window) {
    return !window.visible || window.minimized || window.rect.right <= window.rect.left ||
           window.rect.bottom <= window.rect.top;
  });
  // Highest zOrder first, which is the bottom window; later pictures are laid over earlier ones.
  std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.zOrder > b.zOrder; });
  // The process id keeps the pictures of two captures running at once apart.
  const std::filesystem::path folder = machine.RunDir() / ("screen-" + std::to_string(getpid()));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // kvscreen's command line: output file, width and height, then left, top and picture for each
  // window. The output path is made absolute so that it does not depend on the helper's working
  // directory.
  std::vector<std::string> compose = {
      FindQtHelper(machine, "kvscreen").string(), std::filesystem::absolute(file).string(),
      std::to_string(machine.Spec().screenWidth), std::to_string(machine.Spec().screenHeight)};
  for (const platform::WindowInfo& window : windows) {
    // Room for "0x", eight hex digits and the closing NUL.
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(window.window)));
    const std::string picture = (folder / (std::string(handle) + ".png")).string();
    // A window that cannot be drawn is reported and skipped; the others are still composed, and
    // the exit code does not change for it.
    const std::string why = RenderWindow(window, handle, picture, timeoutSeconds);
    if (why.empty()) {
      compose.insert(compose.end(),
                     {std::to_string(window.rect.left), std::to_string(window.rect.top), picture});
      continue;
    }
    std::fprintf(stderr, "kvmachine: screenshot: window %s (%s) is left out: %s\n", handle,
                 base::WideToUtf8(window.className).c_str(), why.c_str());
  }
  const int composed = RunHostProgram(compose);
  // Removed whether or not the composition worked, and only after kvscreen has returned, since it
  // reads the pictures from there.
  std::filesystem::remove_all(folder, error);
  if (composed == -1) return Fail("screenshot: cannot run " + compose[0]);
  return composed == 0 ? 0 : 1;  // kvscreen said why
}

}  // namespace kvmachine
