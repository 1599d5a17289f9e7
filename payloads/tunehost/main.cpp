// Tunehost /Service   registers the service and exits
// Tunehost            the service itself, as the service manager starts it
#include <cwctype>
#include <string>

#include "common/trace.h"
#include "payloads/tunehost/tunehost.h"
#include "platform/process.h"
#include "platform/processes.h"

namespace {

bool IsServiceSwitch(const std::wstring& argument) {
  const std::wstring wanted = L"/service";
  if (argument.size() != wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (static_cast<wchar_t>(std::towlower(argument[i])) != wanted[i]) return false;
  }
  return true;
}

}  // namespace

int main() {
  const auto arguments = platform::SplitCommandLine(GetCommandLineW());
  if (arguments.size() <= 1) return tunehost::RunService();
  if (arguments.size() == 2 && IsServiceSwitch(arguments[1])) return tunehost::RegisterService();
  Trace(L"***** Tunehost: unknown command line %s *****\n", GetCommandLineW());
  return 2;
}
