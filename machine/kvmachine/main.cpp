// kvmachine: the command-line tool for a machine (what wine, regedit and
// devcon are for a Windows PC). Everything a test can do to a machine, a
// person can do with it.
#include <iostream>
#include <string>

#include "machine/kvmachine/commands.h"
#include "platform/daemon/client.h"
#include "platform/last_error.h"

namespace kvmachine {
namespace {

struct Command {
  const char* name;
  int (*run)(const Args&);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"new", CmdNew,
     "new DIR [--os NAME] [--screen WxH] [--dpi N] [--user NAME] [--time-scale X] [--force] [--no-headset]\n"
     "      create a machine in DIR (select it with KV_MACHINE=DIR), a headset plugged unless --no-headset"},
    {"reg", CmdReg,
     "reg query|add|delete|export|import ...\n"
     "      read and write the registry, with the arguments of reg.exe"},
    {"ini", CmdIni,
     "ini get FILE SECTION KEY [--default TEXT] [--size N] [--ret] [--null-key|--null-section]\n"
     "  ini set FILE SECTION KEY VALUE | --delete | --delete-section\n"
     "      read and write INI files the way the programs do"},
    {"run", CmdRun,
     "run [--admin] 'C:\\path\\prog.exe' [ARGS...]\n"
     "      run a program on the machine (elevated with --admin) and exit with its exit code"},
    {"log", CmdLog,
     "log [-f] [--grep RE]\n"
     "      the debug output of every program on the machine (-f: keep following it)"},
    {"reboot", CmdReboot,
     "reboot\n"
     "      restart the machine: end its programs, restart its services, run the Run entries"},
    {"shutdown", CmdShutdown,
     "shutdown\n"
     "      end every program and service of the machine (until the next reboot starts the services)"},
    {"windows", CmdWindows,
     "windows\n"
     "      list the top-level windows: handle, process id, class, title, hidden|shown|minimised|maximised,\n"
     "      owner"},
    {"send-message", CmdSendMessage,
     "send-message NAME [--timeout MS]\n"
     "      register the window message NAME and send it to every top-level window\n"
     "      (a window that does not answer within MS of machine time, default 5000, is skipped)"},
    {"tray", CmdTray,
     "tray  |  tray click|dblclick|rightclick PROGRAM [ID]\n"
     "      list the notification area's icons (process id, program, window, id, shown|hidden, hint),\n"
     "      or click one as a person would: its window gets the icon's callback messages"},
    {"click", CmdClick,
     "click PROGRAM CONTROL [--timeout SECONDS]\n"
     "      click a control of a running program (CONTROL: Name, Form.Name or #TAG); this and the\n"
     "      three commands below wait up to SECONDS (default 30) for PROGRAM's window and its answer"},
    {"drag", CmdDrag,
     "drag PROGRAM CONTROL DX DY [--timeout SECONDS]\n"
     "      press on a control (a track bar on its thumb), move the mouse by DX, DY pixels and release"},
    {"screenshot", CmdScreenshot,
     "screenshot PROGRAM FILE.png [--form FORM] [--timeout SECONDS]  |  screenshot --screen FILE.png\n"
     "      write a program's active (or named) window as a PNG picture, or the machine's whole screen:\n"
     "      every shown window of every program in its place and stacking order, framed and titled"},
    {"ui", CmdUi,
     "ui PROGRAM state CONTROL | forms | press|move|release|dblclick CONTROL [X Y] | select COMBOBOX ITEM |\n"
     "         set TRACKBAR POSITION | menu ITEM | tray [dblclick|rightclick] | dialog |\n"
     "         answer ok|cancel|yes|no|abort|retry|ignore [FILE|$BBGGRR]   [--timeout SECONDS]\n"
     "      read a control's state (pictures' files, fonts, colours, the form's region; a tray icon's by\n"
     "      its name or with tray; a menu item's captions and checks), send single mouse events, pick a\n"
     "      combo box item by its text, set a track bar's position as a person does (OnChange once),\n"
     "      choose a menu item, click the tray icon, see or answer the open dialog"},
    {"urls", CmdUrls,
     "urls\n"
     "      the web addresses programs opened in the machine's default browser, oldest first"},
    {"plug", CmdPlug,
     "plug [--vid HEX] [--pid HEX] [--serial S] [--report-length N]\n"
     "      plug in a headset (default 7A3C/721F, serial KV721F-0001, 65-byte HID reports)"},
    {"unplug", CmdUnplug,
     "unplug [--serial S]\n"
     "      unplug a device (default: the first plugged headset)"},
    {"press", CmdPress,
     "press enc [--serial S]  |  release enc [--serial S]\n"
     "      hold or let go of the headset's ENC button"},
    {"release", CmdRelease, nullptr},
    {"device", CmdDevice,
     "device dump | device fault KIND | device set-register ADDR VALUE | device eeprom BUS:REG BYTE... |\n"
     "       device response [--png FILE]   (each but dump takes [--serial S]; numbers are hexadecimal,\n"
     "       0x optional)\n"
     "      dump: the devices' state (nodes, filter, chip registers, equalizer and 3D, GPIO, EEPROM, LEDs)\n"
     "      fault: arm one failure, which then disarms: refuse-report (the next HID report),\n"
     "        unplug-mid-exchange, restart-needs-reboot, repeat-button-report, ignore-sdk eq-onoff|3d-onoff\n"
     "        (the next SDK on/off command of that kind is acknowledged but not carried out), answer-after "
     "N\n"
     "        (the next N SDK questions - SetActive_Device's ping, audio-command packets, I2C reads,\n"
     "        equalizer and 3D queries - are answered busy; armed while unplugged, from the next plug-in)\n"
     "      set-register: write one chip register (0-FFFF) as the panel's HID write does\n"
     "      eeprom: write bytes into the EEPROM as the SDK's I2C reads address it, bus 50 or 51 from\n"
     "        register REG on (e.g. device eeprom 0x51:0x07 0x7F)\n"
     "      response: the equalizer's frequency response (the simulator's model) at 1/3-octave points,\n"
     "        with --png also drawn"},
    {"mic-signal", CmdMicSignal,
     "mic-signal silence|tone HZ|noise|file WAV\n"
     "      what the machine's microphones hear from now on (a WAV file plays in a loop)"},
};

int Usage(std::ostream& out, int code) {
  out << "usage: kvmachine COMMAND [ARGS...]\n\n";
  for (const Command& command : kCommands)
    if (command.usage) out << "  " << command.usage << "\n";
  out << "\nThe machine is the folder named by KV_MACHINE (default: "
         "$XDG_DATA_HOME/kvmachine/default).\n";
  return code;
}

}  // namespace

int Fail(const std::string& message) {
  std::cerr << "kvmachine: " << message << std::endl;
  return 1;
}

int DaemonFail(const std::string& command) {
  const std::string daemon = platform::daemon::LastDaemonError();
  return Fail(command + ": " +
              (daemon.empty() ? "failed (error " + std::to_string(GetLastError()) + ")" : daemon));
}

}  // namespace kvmachine

int main(int argc, char** argv) {
  using namespace kvmachine;
  if (argc < 2) return Usage(std::cerr, 2);
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") return Usage(std::cout, 0);
  for (const Command& command : kCommands) {
    if (name == command.name) return command.run(Args(argv + 2, argv + argc));
  }
  std::cerr << "kvmachine: unknown command '" << name << "'\n";
  return Usage(std::cerr, 2);
}
