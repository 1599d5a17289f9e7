// kvsweep "<uninstall program>" "<install folder>"
// Started hidden by the uninstall program just before it ends; removes what a
// running program cannot remove itself.
#include "payloads/kvsweep/sweep.h"
#include "platform/process.h"
#include "platform/processes.h"

int main() { return kvsweep::Sweep(platform::SplitCommandLine(GetCommandLineW())); }
