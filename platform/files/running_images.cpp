// Whether a file is the program image of a running process: Windows keeps
// such a file from being deleted, and the uninstaller's clean-up relies on it.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

#include "platform/files/host_entry.h"

namespace platform::files {

bool IsRunningImage(const HostEntry& entry) {
  // Only an executable file can be a process image; most deletions stop here.
  if (!S_ISREG(entry.sx.stx_mode) || (entry.sx.stx_mode & 0111) == 0) return false;
  DIR* processes = ::opendir("/proc");
  if (!processes) return false;
  bool running = false;
  while (const dirent* process = ::readdir(processes)) {
    if (!std::isdigit(static_cast<unsigned char>(process->d_name[0]))) continue;
    const std::string image = std::string("/proc/") + process->d_name + "/exe";
    const std::optional<HostEntry> imageEntry = StatHost(image);
    if (imageEntry && imageEntry->SameAs(entry)) {
      running = true;
      break;
    }
  }
  ::closedir(processes);
  return running;
}

}  // namespace platform::files
