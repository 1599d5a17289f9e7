// The package installed on a machine and the control panel that the logon
// started after the setup's restart, used as a person uses it through
// kvmachine: read a control's or a menu's state, choose menu items, look at
// the screen, edit the installed files, start the panel again.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/packaged_machine.h"

namespace e2e {

class InstalledPanel {
 public:
  // Installs in English and restarts; the panel then sits in the tray.
  explicit InstalledPanel(const platform::MachineSpec& spec);

  PackagedMachine& Pc() { return pc_; }
  const PackagedMachine& Pc() const { return pc_; }

  // The install folder as the machine names it ("C:\...\KVN 72xx Audio\")
  // and as a host path.
  const std::string& Folder() const { return folder_; }
  fs::path HostFolder() const;
  // The per-user copy of the configuration, which keeps the user's choices.
  std::string UserConfig() const;

  // `kvmachine ui kvpanel state NAME` (a control, form, tray icon or menu item).
  std::string State(const std::string& name) const;
  // `kvmachine ui kvpanel menu ITEM`: the item clicked, by name or caption.
  void ChooseMenu(const std::string& item) const;
  // `kvmachine ui kvpanel ...`, expecting success; returns what it printed.
  std::string Ui(const std::vector<std::string>& args) const;

  // `kvmachine ini get|set` on a file of the machine.
  std::string IniGet(const std::string& file, const std::string& section, const std::string& key) const;
  void IniSet(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value) const;

  // Closes the panel from its menu and starts it as the desktop shortcut
  // does (through the service); it then shows its window.
  void Restart();

 private:
  PackagedMachine pc_;
  std::string folder_;
};

// The value of `key` in a state line: a quoted value without its quotes, a
// bracketed list as it stands, else the text up to the next space; empty
// when the key is missing.
std::string Field(const std::string& state, const std::string& key);
int IntField(const std::string& state, const std::string& key);

// The comma-separated items of an INI value (no quoting).
std::vector<std::string> Items(const std::string& value);
std::string JoinItems(const std::vector<std::string>& items);

}  // namespace e2e
