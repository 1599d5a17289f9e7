// kvmachine urls: the web addresses the machine's programs opened in its
// default browser, oldest first.
#include <fstream>
#include <iostream>
#include <string>

#include "machine/kvmachine/commands.h"
#include "platform/machine.h"
#include "platform/shell.h"

namespace kvmachine {

int CmdUrls(const Args& args) {
  if (!args.empty()) return Fail("urls: usage: kvmachine urls");
  std::ifstream in(platform::OpenedUrlsFile(platform::RequireMachine()));
  for (std::string line; std::getline(in, line);) std::cout << line << '\n';
  return 0;
}

}  // namespace kvmachine
