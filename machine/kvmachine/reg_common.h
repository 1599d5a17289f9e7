// What the `kvmachine reg` operations share: key names as reg.exe takes
// them, reg.exe-style options, messages and prompts.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/kvmachine/commands.h"
#include "platform/registry.h"

namespace kvmachine {

// A key named on the command line: "HKLM\SOFTWARE\X", "HKEY_CURRENT_USER\Software", ...
struct RegKeyName {
  HKEY root = nullptr;
  std::wstring subKey;    // below the root, without a trailing '\'
  std::wstring fullName;  // "HKEY_LOCAL_MACHINE\SOFTWARE\X", as reg.exe prints it
};
// nullopt for anything but HKLM and HKCU in their short or long form.
std::optional<RegKeyName> ParseKeyName(const std::wstring& text);
RegKeyName SubKeyName(const RegKeyName& parent, const std::wstring& child);

struct RegOption {
  const char* name;  // lower case, without the '/' ("v", "ve", "reg:32")
  bool takesValue;
};

// Arguments in reg.exe style: options are '/' or '-' and a short word
// ("/v", "-F", "/reg:32"), case-insensitive; everything else, host paths such
// as /tmp/x.reg included, is positional.
struct RegArgs {
  std::vector<std::wstring> positional;
  std::map<std::string, std::wstring> options;
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  const std::wstring& Value(const std::string& name) const { return options.at(name); }
  // KEY_WOW64_32KEY or KEY_WOW64_64KEY for /reg:32 or /reg:64, else 0.
  REGSAM View() const;
};
// False with `error` set for unknown, repeated or incomplete options.
bool ParseRegArgs(const Args& args, std::initializer_list<RegOption> allowed, RegArgs* parsed,
                  std::string* error);

// "ERROR: <message>" on stderr; returns the exit code 1.
int RegError(const std::string& message);
// The reg.exe message for a registry error code.
std::string StatusMessage(LSTATUS status);
int RegFailure(LSTATUS status);
void PrintSuccess();

// Asks on stdout; true for "y"/"yes". End of input means no.
bool Confirm(const std::string& question);

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

}  // namespace kvmachine
