// The sub-commands of kvmachine. Each gets the arguments after its own name
// and returns the process exit code; errors are one line on stderr.
#pragma once

#include <string>
#include <vector>

namespace kvmachine {

using Args = std::vector<std::string>;

int CmdNew(const Args& args);          // kvmachine new DIR [--os NAME] [--screen WxH] [--dpi N] [--force]
int CmdReg(const Args& args);          // kvmachine reg query|add|delete|export|import ...
int CmdIni(const Args& args);          // kvmachine ini get|set ...
int CmdRun(const Args& args);          // kvmachine run [--admin] 'C:\...\prog.exe' [ARGS...]
int CmdLog(const Args& args);          // kvmachine log [-f] [--grep RE]
int CmdReboot(const Args& args);       // kvmachine reboot
int CmdWindows(const Args& args);      // kvmachine windows
int CmdSendMessage(const Args& args);  // kvmachine send-message NAME [--timeout MS]

// Prints "kvmachine: <message>" to stderr and returns 1, for `return Fail(...)`.
int Fail(const std::string& message);

}  // namespace kvmachine
