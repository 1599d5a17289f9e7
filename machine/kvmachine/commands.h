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
int CmdShutdown(const Args& args);     // kvmachine shutdown
int CmdWindows(const Args& args);      // kvmachine windows
int CmdSendMessage(const Args& args);  // kvmachine send-message NAME [--timeout MS]
int CmdTray(const Args& args);         // kvmachine tray [click|dblclick|rightclick PROGRAM [ID]]
int CmdPlug(const Args& args);         // kvmachine plug [--vid H] [--pid H] [--serial S] [--report-length N]
int CmdUnplug(const Args& args);       // kvmachine unplug [--serial S]
int CmdPress(const Args& args);        // kvmachine press enc [--serial S]
int CmdRelease(const Args& args);      // kvmachine release enc [--serial S]
int CmdDevice(const Args& args);       // kvmachine device dump|fault|set-register|eeprom|response ...
int CmdClick(const Args& args);        // kvmachine click PROGRAM CONTROL
int CmdDrag(const Args& args);         // kvmachine drag PROGRAM CONTROL DX DY
int CmdScreenshot(const Args& args);   // kvmachine screenshot PROGRAM FILE.png [--form FORM]
int CmdUi(const Args& args);           // kvmachine ui PROGRAM REQUEST [ARGS...]
int CmdUrls(const Args& args);         // kvmachine urls
int CmdMicSignal(const Args& args);    // kvmachine mic-signal silence|tone HZ|noise|file WAV

// kvmachine screenshot --screen FILE: the whole screen, each window's program
// given `timeoutSeconds` to draw it.
int ScreenShot(const std::string& file, double timeoutSeconds);

// kvmachine device response [--png FILE]: the headset equalizer's frequency
// response as the simulator models it, of the headset `serial` ("" the first
// plugged one).
int EqualizerResponse(const Args& args, const std::string& serial);

// Prints "kvmachine: <message>" to stderr and returns 1, for `return Fail(...)`.
int Fail(const std::string& message);
// Fail for a request the daemon did not do: why it could not be reached, or
// the last error.
int DaemonFail(const std::string& command);

}  // namespace kvmachine
