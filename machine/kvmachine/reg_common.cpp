#include "machine/kvmachine/reg_common.h"

#include <iostream>

#include "base/text.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

struct RootName {
  const wchar_t* shortName;
  const wchar_t* longName;
  HKEY key;
};

const RootName kRoots[] = {
    {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
};

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(base::AsciiLower(static_cast<unsigned char>(c)));
  return text;
}

// "/v", "-F", "/reg:32"; host paths such as /tmp/x.reg are arguments.
bool LooksLikeOption(const std::string& arg) {
  if (arg.size() < 2 || arg.size() > 7 || (arg[0] != '/' && arg[0] != '-')) return false;
  return arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:?", 1) ==
         std::string::npos;
}

}  // namespace

std::optional<RegKeyName> ParseKeyName(const std::wstring& text) {
  const size_t separator = text.find(L'\\');
  const std::wstring root = text.substr(0, separator);
  std::wstring subKey = separator == std::wstring::npos ? std::wstring() : text.substr(separator + 1);
  // reg.exe refuses empty parts ("A\\B", "A\\\\"), which would name another key than written;
  // one trailing '\' is allowed.
  if (!subKey.empty() && subKey.front() == L'\\') return std::nullopt;
  if (!subKey.empty() && subKey.back() == L'\\') subKey.pop_back();
  if (!subKey.empty() && (subKey.back() == L'\\' || subKey.find(L"\\\\") != std::wstring::npos)) {
    return std::nullopt;
  }
  for (const RootName& candidate : kRoots) {
    if (base::EqualsIgnoreAsciiCase(root, candidate.shortName) ||
        base::EqualsIgnoreAsciiCase(root, candidate.longName)) {
      const std::wstring longName = candidate.longName;
      return RegKeyName{candidate.key, subKey, subKey.empty() ? longName : longName + L"\\" + subKey};
    }
  }
  return std::nullopt;
}

RegKeyName SubKeyName(const RegKeyName& parent, const std::wstring& child) {
  return RegKeyName{parent.root, parent.subKey.empty() ? child : parent.subKey + L"\\" + child,
                    parent.fullName + L"\\" + child};
}

REGSAM RegArgs::View() const {
  if (Has("reg:32")) return KEY_WOW64_32KEY;
  if (Has("reg:64")) return KEY_WOW64_64KEY;
  return 0;
}

bool ParseRegArgs(const Args& args, std::initializer_list<RegOption> allowed, RegArgs* parsed,
                  std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!LooksLikeOption(arg)) {
      parsed->positional.push_back(Widen(arg));
      continue;
    }
    const std::string name = LowerAscii(arg.substr(1));
    const RegOption* option = nullptr;
    for (const RegOption& candidate : allowed) {
      if (name == candidate.name) option = &candidate;
    }
    if (!option) {
      *error = "Invalid syntax: unknown option " + arg + ".";
      return false;
    }
    if (parsed->Has(name)) {
      *error = "Invalid syntax: " + arg + " is given twice.";
      return false;
    }
    std::wstring value;
    if (option->takesValue) {
      if (i + 1 >= args.size()) {
        *error = "Invalid syntax: " + arg + " needs a value.";
        return false;
      }
      value = Widen(args[++i]);
    }
    parsed->options[name] = value;
  }
  if (parsed->Has("reg:32") && parsed->Has("reg:64")) {
    *error = "Invalid syntax: /reg:32 and /reg:64 exclude each other.";
    return false;
  }
  return true;
}

int RegError(const std::string& message) {
  std::cerr << "ERROR: " << message << std::endl;
  return 1;
}

std::string StatusMessage(LSTATUS status) {
  const platform::Machine* machine = platform::CurrentMachine();
  const std::string database = machine ? machine->RegistryDb().string() : std::string("registry.db");
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
      return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_LOCK_VIOLATION:
      return "The registry is locked by another process (" + database + "); try again.";
    case ERROR_BADDB:
      return "The registry database " + database + " is damaged or is not a registry.";
    case ERROR_CANTOPEN:
      return "Cannot open the registry database " + database + ".";
    case ERROR_CANTWRITE:
      return "Cannot write the registry database " + database + ".";
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return "Invalid key name.";
    case ERROR_KEY_DELETED:
      return "The key was deleted while in use.";
    default:
      return "The registry operation failed (error " + std::to_string(status) + ").";
  }
}

int RegFailure(LSTATUS status) { return RegError(StatusMessage(status)); }

void PrintSuccess() { std::cout << "The operation completed successfully." << std::endl; }

bool Confirm(const std::string& question) {
  for (;;) {
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      std::cout << std::endl;
      return false;
    }
    answer = LowerAscii(answer);
    if (answer == "y" || answer == "yes") return true;
    if (answer == "n" || answer == "no") return false;
  }
}

std::string Narrow(const std::wstring& text) { return base::WideToUtf8(text); }
std::wstring Widen(const std::string& text) { return base::Utf8ToWide(text); }

}  // namespace kvmachine
